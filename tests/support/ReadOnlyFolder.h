#pragma once

// A folder made read-only for one process and its children only: a read-only bind mount of the folder
// over itself, in a mount namespace of the process's own (and a user namespace of its own when it is not
// root). Root writes through permission bits, so only a read-only mount shows what a read-only or failed
// disk does to a store. The folder stays writable for every other process; nothing is left behind.
//
// Call it in a process with one thread (a fresh child after fork()): namespaces cannot be changed in a
// process whose threads share its file system context.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace zz::test {

namespace detail {

inline bool writeProcFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

} // namespace detail

// True when `folder` is read-only for this process from now on; else false with the reason in `why`.
inline bool makeFolderReadOnlyHere(const std::string& folder, std::string* why) {
    auto fail = [why](const std::string& step) {
        if (why)
            *why = step + ": " + std::strerror(errno);
        return false;
    };
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return fail("unshare(user, mount)");
        if (!detail::writeProcFile("/proc/self/setgroups", "deny") ||
            !detail::writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !detail::writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return fail("user namespace maps");
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return fail("unshare(mount)");
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return fail("private mounts");
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
        return fail("bind " + folder);
    if (::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return fail("read-only " + folder);
    return true;
}

} // namespace zz::test
