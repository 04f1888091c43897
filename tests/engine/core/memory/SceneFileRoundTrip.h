#pragma once

#include "engine/core/kvKVBFile.h"

#include <string>

// Writes one object to a scene file of its own and reads the file back. The directory read holds
// what came back under the same entry name; null when the write or the read failed.
inline Zuz::Core::kvKVBFile* writeAndReadBack(Zuz::Core::kvObject* object, const char* entry,
                                              const std::string& file) {
    Zuz::Core::kvKVBFile* out = Zuz::Core::kvKVBFile::_instantiate();
    out->addObject(object, entry);
    const int written = out->writeFile(file.c_str());
    out->decrementRefCount();
    if (written <= 0)
        return nullptr;
    Zuz::Core::kvKVBFile* in = Zuz::Core::kvKVBFile::_instantiate();
    if (in->readFile(file.c_str()) <= 0) {
        in->decrementRefCount();
        return nullptr;
    }
    return in;
}
