#include "engine/core/diag/kvProgramFile.h"

#include <cstring>
#include <string>

#include "engine/core/io/kvFile.h"
#include "engine/core/io/kvOutput.h"
#include "engine/core/object/kvFieldDeclarer.h"

namespace Zuz::Core {

KV_IMPLEMENT_CLASS(kvProgramFile, kvObject)
KV_NO_FIELDS(kvProgramFile)

void kvProgramFile::userDestruct() {
    kvProgramFile::reset();
}

void kvProgramFile::reset() {
    _fileName.set(nullptr);
    if (_file) {
        _file->close();
        _file->decrementRefCount();
        _file = nullptr;
    }
}

int kvProgramFile::failWith(const char* format, unsigned value) {
    const std::string name = _fileName.c_str();
    if (std::strstr(format, "0x%x"))
        kvOutput::toStandardOut(format, value, name.c_str());
    else
        kvOutput::toStandardOut(format, name.c_str());
    kvOutput::flushStandardOut();
    close();
    return kFailure;
}

int kvProgramFile::open(const char* name) {
    reset();
    _fileName.set(name);
    _file = kvFile::_instantiateFromPool(getMemoryPool());
    if (!_file || !name) {
        kvOutput::toStandardOut("Unable to open: %s\n", name ? name : "");
        kvOutput::flushStandardOut();
        reset();
        return kFailure;
    }
    _file->setFileName(name);
    if (_file->open(kvFile::kReadBinary) != kSuccess) {
        kvOutput::toStandardOut("Unable to open: %s\n", name);
        kvOutput::flushStandardOut();
        reset();
        return kFailure;
    }
    return kSuccess;
}

int kvProgramFile::close() {
    reset();
    return kSuccess;
}

long long kvProgramFile::fileSize() {
    return _file ? _file->getSize() : -1;
}

int kvProgramFile::readBlock(unsigned offset, unsigned length, void** buffer) {
    if (!_file || !buffer)
        return kFailure;
    if (offset > 0x7FFFFFFFu || _file->fseek(int(offset), SEEK_SET) != 0)
        return failWith("Error seeking to offset 0x%x in: %s\n", offset);
    // Lengths come from the file: a block that cannot lie inside it is a
    // read error, found before anything is allocated for it.
    const long long size = fileSize();
    _file->fseek(int(offset), SEEK_SET);
    const bool fits = size >= 0 && (long long)offset + (long long)length <= size;
    bool allocated = false;
    if (!*buffer) {
        if (!fits)
            return failWith("Error reading: %s\n");
        *buffer = malloc(length ? length : 1);
        if (!*buffer)
            return failWith("Error allocating buffer size 0x%x in: %s\n", length);
        allocated = true;
    }
    std::memset(*buffer, 0, length);
    if (length == 0)
        return kSuccess;
    if (!fits || _file->fread(*buffer, int(length), 1) != 1) {
        if (allocated) {
            free(*buffer);
            *buffer = nullptr;
        }
        return failWith("Error reading: %s\n");
    }
    return kSuccess;
}

} // namespace Zuz::Core
