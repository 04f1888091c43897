#include "engine/core/kvMemoryFile.h"

#include <cstring>
#include <vector>

namespace Zuz::Core {

namespace {

std::vector<kvSysRef<kvMemoryFileEntry>>& entries() {
    static std::vector<kvSysRef<kvMemoryFileEntry>> list;
    return list;
}

kvMemoryFileEntry* findByName(const char* name) {
    if (!name)
        return nullptr;
    for (auto& e : entries())
        if (std::strcmp(e->getName(), name) == 0)
            return e.get();
    return nullptr;
}

} // namespace

void kvMemoryFile::setMemoryFile(const char* name, const void* buffer, unsigned int size) {
    if (!buffer)
        return;
    auto* entry = new kvMemoryFileEntry;
    entry->setName(name);
    entry->_buffer = buffer;
    entry->_size = size;
    entries().emplace_back(entry);
}

const void* kvMemoryFile::getMemoryFile(const char* name, unsigned int* size) {
    const kvMemoryFileEntry* entry = findByName(name);
    if (size)
        *size = entry ? entry->_size : 0;
    return entry ? entry->_buffer : nullptr;
}

const char* kvMemoryFile::getMemoryFilename(const void* buffer) {
    for (auto& e : entries())
        if (e->_buffer == buffer)
            return e->getName();
    return nullptr;
}

void kvMemoryFile::removeMemoryFile(const char* name) {
    auto& list = entries();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (name && std::strcmp((*it)->getName(), name) == 0) {
            list.erase(it);
            return;
        }
}

void kvMemoryFile::removeMemoryFile(const void* buffer) {
    auto& list = entries();
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)->_buffer == buffer) {
            list.erase(it);
            return;
        }
}

void kvMemoryFile::removeAllMemoryFiles() {
    entries().clear();
}

int kvMemoryFile::open(int mode) {
    if (_bIsOpen)
        return kSuccess;
    if (mode == kDefaultOpenMode)
        mode = _openMode;
    if (mode != kRead && mode != kReadBinary)
        return kFailure;
    const kvMemoryFileEntry* entry = findByName(_fileName.c_str());
    // Positions are signed 32-bit; a larger buffer cannot be served whole.
    if (!entry || entry->_size > 0x7fffffffu)
        return kFailure;
    _buffer = static_cast<const unsigned char*>(entry->_buffer);
    _fileHandle = const_cast<void*>(entry->_buffer);
    _iBufferSize = int(entry->_size);
    _iSeekPosition = 0;
    _bIsOpen = true;
    return kSuccess;
}

void kvMemoryFile::close() {
    _bIsOpen = false;
}

int kvMemoryFile::fclose() {
    close();
    return 0;
}

kvFile* kvMemoryFile::fopen(const char* name, const char* mode) {
    if (!name || !mode)
        return nullptr;
    setFileName(name);
    generateFilename(name);
    int openMode;
    if (std::strcmp(mode, "r") == 0)
        openMode = kRead;
    else if (std::strcmp(mode, "rb") == 0)
        openMode = kReadBinary;
    else
        return nullptr;
    return open(openMode) == kSuccess ? this : nullptr;
}

int kvMemoryFile::fread(void* buffer, int size, int count) {
    if (!_bIsOpen)
        return -1;
    if (size <= 0 || count <= 0)
        return 0;
    long long bytes = (long long)size * count;
    const long long left = (long long)_iBufferSize - _iSeekPosition;
    if (bytes > left)
        bytes = left;
    if (bytes <= 0)
        return 0;
    std::memcpy(buffer, _buffer + _iSeekPosition, size_t(bytes));
    _iSeekPosition += int(bytes);
    return int(bytes / size);
}

int kvMemoryFile::fgetc() {
    if (!_bIsOpen || _iSeekPosition < 0 || _iSeekPosition >= _iBufferSize)
        return -1;
    return _buffer[_iSeekPosition++];
}

int kvMemoryFile::fseek(int offset, int whence) {
    long long target;
    switch (whence) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = (long long)_iSeekPosition + offset;
        break;
    case SEEK_END:
        target = (long long)_iBufferSize + offset;
        break;
    default:
        return (_iSeekPosition >= 0 && _iSeekPosition <= _iBufferSize) ? 0 : -1;
    }
    if (target < 0)
        return -1;
    if (target > _iBufferSize) {
        _iSeekPosition = target > 0x7fffffff ? 0x7fffffff : int(target);
        return -1;
    }
    _iSeekPosition = int(target);
    return 0;
}

int kvMemoryFile::ftell() {
    return _iSeekPosition;
}
int kvMemoryFile::fflush() {
    return 0;
}
int kvMemoryFile::fwrite(const void*, int, int) {
    return -1;
}
int kvMemoryFile::fscanf(const char*, ...) {
    return -1;
}
int kvMemoryFile::fprintf(const char*, ...) {
    return -1;
}
int kvMemoryFile::ungetc(int) {
    return -1;
}
int kvMemoryFile::fputc(int) {
    return -1;
}
char* kvMemoryFile::fgets(char*, int) {
    return nullptr;
}
int kvMemoryFile::fputs(const char*) {
    return -1;
}

} // namespace Zuz::Core
