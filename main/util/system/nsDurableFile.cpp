#include "main/util/system/nsDurableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace nsDurableFile {

namespace {

// Reports a failed step; errno keeps the step's error for the caller.
bool fail(std::string* why, const std::string& step, const std::string& path, int error) {
    if (why)
        *why = step + " " + path + ": " + std::strerror(error);
    errno = error;
    return false;
}

bool writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The current file becomes the kept copy. As a second name of the same file
// where the file system allows it, so that the file itself never goes
// missing; else by a rename.
bool keep(const stPaths& paths) {
    if (::unlink(paths.kept.c_str()) != 0 && errno != ENOENT)
        return false;
    if (::link(paths.file.c_str(), paths.kept.c_str()) == 0)
        return true;
    return ::rename(paths.file.c_str(), paths.kept.c_str()) == 0;
}

} // namespace

bool syncFolderOf(const std::string& path) {
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool replace(const stPaths& paths, std::string_view bytes, bool keepCurrent, std::string* why) {
    // The temporary file is made afresh and never through a link: a name
    // planted beforehand (in a shared folder such as /tmp) is removed when it
    // may be, and otherwise makes the write fail instead of being followed.
    ::unlink(paths.temp.c_str());
    const int fd = ::open(paths.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail(why, "cannot create", paths.temp, errno);
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(paths.temp.c_str());
        return fail(why, "cannot write", paths.temp, error);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(paths.temp.c_str());
        return fail(why, "cannot write", paths.temp, error);
    }
    if (keepCurrent && !paths.kept.empty() && exists(paths.file) && !keep(paths)) {
        const int error = errno;
        ::unlink(paths.temp.c_str());
        return fail(why, "cannot keep", paths.file, error);
    }
    if (::rename(paths.temp.c_str(), paths.file.c_str()) != 0) {
        const int error = errno;
        ::unlink(paths.temp.c_str());
        return fail(why, "cannot replace", paths.file, error);
    }
    // The new file is in place; a folder that cannot be flushed leaves only
    // the rename's survival of a power cut in doubt.
    syncFolderOf(paths.file);
    return true;
}

bool read(const std::string& path, std::string& bytes, std::size_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bytes.clear();
    char block[16384];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            ok = false;
            break;
        }
        bytes.append(block, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ok;
}

} // namespace nsDurableFile
