#pragma once
// Writing a file so that a power cut leaves the old or the new content: a
// temporary file in the same folder, flushed to disk, renamed over the old
// name, then the folder itself flushed.
#include <string>
#include <string_view>

namespace nsAtomicFile {

// False (with errno set) when any step failed; the old file is then unchanged
// and no temporary file is left behind.
bool write(const std::string& path, std::string_view bytes);

// The temporary name `write` uses for `path`.
std::string temporaryFor(const std::string& path);

// Flushes the folder that holds `path` (after a rename into it).
bool syncFolderOf(const std::string& path);

} // namespace nsAtomicFile
