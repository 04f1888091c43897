#pragma once
// Replacing a file on disk as a whole: the new bytes are written beside it,
// flushed, renamed over it, and the folder entry is flushed too, so a failed
// or interrupted store leaves the old file as it was.

#include <cstddef>
#include <string>

namespace Zuz::Core {

// Writes size bytes of data as the file path. The file keeps the permission
// bits of the file it replaces (0644 for a new one). False, with the old file
// untouched and no temporary file left, when any step fails.
bool kvReplaceFile(const std::string& path, const void* data, size_t size);

} // namespace Zuz::Core
