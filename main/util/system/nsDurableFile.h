#pragma once
// Files that survive a power cut: a new content is written to a temporary file
// in the same folder and flushed to the disk, the current file is kept under a
// second name, the temporary file is renamed into place and the folder is
// flushed. At every moment the file holds the old or the new content (on a
// file system without hard links it may, between two renames, be missing while
// the kept copy holds the old one).
#include <cstddef>
#include <string>
#include <string_view>

namespace nsDurableFile {

struct stPaths {
    std::string file; // the file itself
    std::string temp; // the temporary name, in the same folder
    std::string kept; // the previous good content, in the same folder
};

// Replaces the file by `bytes`. With keepCurrent the current file (when there
// is one) becomes the kept copy (an empty kept name keeps nothing); without it
// the kept copy stays as it is. False, with the failing step in `why` and its
// error in errno, when a step fails; the file then holds its old content (or
// is missing, with the kept copy holding it) and no temporary file is left.
bool replace(const stPaths& paths, std::string_view bytes, bool keepCurrent, std::string* why = nullptr);

// The bytes of a file of at most maxBytes. False when it cannot be opened or
// read, or is longer.
bool read(const std::string& path, std::string& bytes, std::size_t maxBytes);

// Whether the file exists (as anything).
bool exists(const std::string& path);

// The folder part of a path ("." when it has none).
std::string folderOf(const std::string& path);

// Flushes the folder that holds `path` (after a rename into it).
bool syncFolderOf(const std::string& path);

} // namespace nsDurableFile
