#pragma once
// File helpers of the persistent stores: replace a file by a rename, remove a
// file, list the files of a folder, split a path or an extension, compare a
// prefix, gzip and gunzip a stream; and the scoped lock of the link and target
// services. None keeps state; failures show in the result.
#include <boost/array.hpp>
#include <boost/thread/mutex.hpp>

#include <cstddef>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

// rename(2); true when it succeeded. Atomic within one folder.
bool Rename(std::string from, std::string to);

// Removes a file or an empty folder; true also when there was nothing to
// remove. A file-system error writes "error what <text>" to std::clog and
// gives false.
bool Remove(std::string path);

// One listed path: NUL-terminated, at most 4095 characters.
using tdFilePath = boost::array<char, 4097>;

// The regular files below `folder` (recursively; symbolic links are not
// followed), as "<folder>/<relative path>", in byte order of the whole path.
// A non-empty `pattern` (shell wildcards, e.g. "*.target.gz") must match the
// leaf name. Listed in-process: no program, no scratch file. A missing folder
// gives an empty list; the list ends before a path longer than 4095
// characters.
std::vector<tdFilePath> GetFileLists(std::string folder, std::string pattern);

// The folder part (everything before the last separator) and the leaf.
std::pair<std::string, std::string> SplitPath(std::string path);

// The extension after the last "." of `name`, at most six characters, into
// `ext` (seven characters, NUL-padded); empty when there is no dot.
const char* splitExt(const char* name, char* ext);

// True when `front` is a prefix of (or equal to) `text`.
bool strfmatch(const char* front, const char* text);

// One gzip member (zlib defaults, no name, time 0) of all of `in`, to `out`.
// False (after "error what <text>" on std::clog) when `in` cannot be read or
// `out` does not take every byte (a file that failed to open, a full disk).
bool Gzip(std::istream& in, std::ostream& out);

// The plain bytes of gzip data, at most `maxBytes` of them. Every member's CRC
// and length are checked. As gzip does, members that follow are decompressed
// too, zero bytes after the last member are ignored, and other trailing bytes
// are ignored with a warning. A damaged or truncated input, plain data larger
// than `maxBytes`, or an output that refuses bytes gives false (after
// "error what <text>" on std::clog) and whatever was written so far.
inline constexpr std::size_t kUngzipMaxBytes = std::size_t(64) << 20;
bool Ungzip(std::istream& in, std::ostream& out, std::size_t maxBytes = kUngzipMaxBytes);

// Scoped lock over a boost mutex.
class clMutexLock {
public:
    explicit clMutexLock(boost::mutex& mutex) : mutex_(&mutex), locked_(false) {
        mutex_->lock();
        locked_ = true;
    }
    ~clMutexLock() {
        if (locked_)
            mutex_->unlock();
    }
    clMutexLock(const clMutexLock&) = delete;
    clMutexLock& operator=(const clMutexLock&) = delete;

private:
    boost::mutex* mutex_;
    bool locked_;
};
