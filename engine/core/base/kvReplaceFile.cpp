#include "engine/core/base/kvReplaceFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zuz::Core {

namespace {

bool writeAll(int fd, const char* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

bool kvFileReplacement::begin(const std::string& path) {
    if (_fd >= 0 || path.empty())
        return false;
    struct stat old;
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    if (::fchmod(fd, mode) != 0) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    _path = path;
    _temporary = std::move(temporary);
    _fd = fd;
    _failed = false;
    return true;
}

bool kvFileReplacement::write(const void* data, size_t size) {
    if (_fd < 0 || _failed)
        return false;
    if (!writeAll(_fd, static_cast<const char*>(data), size))
        _failed = true;
    return !_failed;
}

bool kvFileReplacement::commit() {
    if (_fd < 0)
        return false;
    bool ok = !_failed && ::fsync(_fd) == 0;
    ok = ::close(_fd) == 0 && ok;
    _fd = -1;
    if (ok)
        ok = ::rename(_temporary.c_str(), _path.c_str()) == 0;
    if (!ok) {
        ::unlink(_temporary.c_str());
        return false;
    }
    const size_t slash = _path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : _path.substr(0, slash);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    const bool synced = ::fsync(dir) == 0;
    ::close(dir);
    return synced;
}

void kvFileReplacement::abandon() {
    if (_fd < 0)
        return;
    ::close(_fd);
    _fd = -1;
    ::unlink(_temporary.c_str());
}

bool kvReplaceFile(const std::string& path, const void* data, size_t size) {
    kvFileReplacement replacement;
    return replacement.begin(path) && replacement.write(data, size) && replacement.commit();
}

} // namespace Zuz::Core
