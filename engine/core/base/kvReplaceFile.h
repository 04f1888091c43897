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

// The same in pieces, for writers that never hold the whole file: begin, then
// write as often as needed, then commit. Until commit succeeds the old file is
// untouched; a replacement dropped without commit (or whose commit fails)
// removes its temporary file.
class kvFileReplacement {
public:
    kvFileReplacement() = default;
    kvFileReplacement(const kvFileReplacement&) = delete;
    kvFileReplacement& operator=(const kvFileReplacement&) = delete;
    ~kvFileReplacement() { abandon(); }

    // Makes the temporary file beside path; false when it cannot be made (or
    // a replacement is already under way).
    bool begin(const std::string& path);
    // False once any write has failed; later writes then do nothing.
    bool write(const void* data, size_t size);
    // Flushes, renames over the file and flushes the folder.
    bool commit();
    // Removes the temporary file; the old file stays as it was.
    void abandon();
    bool active() const { return _fd >= 0; }

private:
    std::string _path;
    std::string _temporary;
    int _fd = -1;
    bool _failed = false;
};

} // namespace Zuz::Core
