#include "main/util/store/nsStoreFolders.h"

#include "main/util/system/nsSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace nsStoreFolders {

namespace {

void addLine(std::string* why, const std::string& line) {
    if (!why)
        return;
    if (!why->empty())
        *why += '\n';
    *why += line;
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes `path` and its missing parents.
bool makeOne(const std::string& path, std::string* why) {
    if (isFolder(path))
        return true;
    std::size_t at = 0;
    while (at <= path.size()) {
        const std::size_t slash = path.find('/', at);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        const std::string part = path.substr(0, end);
        at = end + 1;
        if (part.empty() || isFolder(part))
            continue;
        if (::mkdir(part.c_str(), 0700) != 0 && !(errno == EEXIST && isFolder(part))) {
            const int error = errno;
            addLine(why, "cannot create the store folder " + part + ": " +
                             (error == EEXIST ? std::string("a file of that name is in the way")
                                              : std::string(std::strerror(error))));
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<std::string> folders() {
    std::string root = nsSettings::storeRoot();
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return {root, nsSettings::storePath("card"), nsSettings::storePath("target"),
            nsSettings::storePath("ranking"), nsSettings::storePath("private")};
}

bool make(std::string* why) {
    bool ok = true;
    for (const std::string& folder : folders())
        ok = makeOne(folder, why) && ok;
    return ok;
}

bool checkWritable(std::string* why) {
    bool ok = true;
    for (const std::string& folder : folders()) {
        if (!isFolder(folder)) {
            addLine(why, folder + ": missing (\"opstore init\" makes it)");
            ok = false;
            continue;
        }
        std::string probe = folder + "/.write-check-XXXXXX";
        const int fd = ::mkstemp(probe.data());
        if (fd < 0) {
            addLine(why, folder + ": cannot be written: " + std::strerror(errno));
            ok = false;
            continue;
        }
        const char byte = 0;
        const bool written = ::write(fd, &byte, 1) == 1 && ::fsync(fd) == 0;
        const int error = errno;
        ::close(fd);
        ::unlink(probe.c_str());
        if (!written) {
            addLine(why, folder + ": cannot be written: " + std::strerror(error));
            ok = false;
        }
    }
    return ok;
}

} // namespace nsStoreFolders
