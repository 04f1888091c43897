#pragma once

// Scene files written and read back by tests. Header only: every engine test links the core already.

#include "engine/core/io/kvKVBFile.h"

#include <string>
#include <utility>
#include <vector>

namespace zz::test {

// Writes the objects under their entry names to `file`; false when the write fails.
inline bool writeSceneFile(const std::string& file,
                           const std::vector<std::pair<Zuz::Core::kvObject*, std::string>>& entries) {
    Zuz::Core::kvKVBFile* out = Zuz::Core::kvKVBFile::_instantiate();
    for (const auto& [object, name] : entries)
        out->addObject(object, name.c_str());
    const bool written = out->writeFile(file.c_str()) > 0;
    out->release();
    return written;
}

// Writes the objects each under its position as entry name ("0", "1", ...), without shared entries
// (a shared write keeps only the first name of entries that differ in nothing else); false when the
// write fails.
inline bool writeNamedByPosition(const std::string& file, const std::vector<Zuz::Core::kvObject*>& objects) {
    Zuz::Core::kvKVBFile* out = Zuz::Core::kvKVBFile::_instantiate();
    out->_sharingState = false;
    for (std::size_t i = 0; i < objects.size(); ++i)
        out->addObject(objects[i], std::to_string(i).c_str());
    const bool written = out->writeFile(file.c_str()) > 0;
    out->release();
    return written;
}

// Writes one object to a scene file of its own and reads the file back. The file object read holds
// what came back under the same entry name (the caller releases it); null when the write or the read
// failed.
inline Zuz::Core::kvKVBFile* writeAndReadBack(Zuz::Core::kvObject* object, const char* entry,
                                              const std::string& file) {
    if (!writeSceneFile(file, {{object, entry}}))
        return nullptr;
    Zuz::Core::kvKVBFile* in = Zuz::Core::kvKVBFile::_instantiate();
    if (in->readFile(file.c_str()) <= 0) {
        in->release();
        return nullptr;
    }
    return in;
}

} // namespace zz::test
