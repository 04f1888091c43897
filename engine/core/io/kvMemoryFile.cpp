#include "engine/core/io/kvMemoryFile.h"

#include <cstring>

#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvPlatformClass.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"

namespace Zuz::Core {

KV_IMPLEMENT_CLASS(kvMemoryFileEntry, kvNamedObject)
KV_FIELDS(kvMemoryFileEntry)
KV_FIELD(_buffer, kvRawRefMetaField);
KV_FIELD(_size, kvUnsignedIntMetaField);
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvMemoryFileEntryList, kvObjectList, kvMemoryFileEntry)

KV_IMPLEMENT_CLASS_EX(kvMemoryFile, kvFile, false, &kvMemoryFile::userRegister, nullptr)
KV_FIELDS(kvMemoryFile)
KV_FIELD(_bIsOpen, kvBoolMetaField);
KV_FIELD(_buffer, kvRawRefMetaField);
KV_FIELD(_iBufferSize, kvIntMetaField);
KV_FIELD(_iSeekPosition, kvIntMetaField);
KV_FIELDS_END

kvMemoryFileEntryList* kvMemoryFile::_entryList = nullptr;

void kvMemoryFile::userRegister() {
    kvSetWriteProxy(_Meta, &kvFile::getClassTypeSafe);
    if (!_entryList)
        _entryList =
            kvMemoryFileEntryList::_instantiateFromPool(kvCoreHeap::poolByHandle(kKVMemoryPoolSystem));
    kvMetaObject::registerClassDestructor(&kvMemoryFile::userUnregister);
}

void kvMemoryFile::userUnregister() {
    if (_entryList)
        _entryList->release();
    _entryList = nullptr;
}

namespace {

kvMemoryFileEntry* findByName(const char* name) {
    kvMemoryFileEntryList* list = kvMemoryFile::_entryList;
    if (!name || !list)
        return nullptr;
    for (int i = 0; i < list->getCount(); ++i)
        if (kvMemoryFileEntry* e = list->get(i); e && std::strcmp(e->_name.c_str(), name) == 0)
            return e;
    return nullptr;
}

int indexOf(bool (*match)(const kvMemoryFileEntry*, const void*), const void* key) {
    kvMemoryFileEntryList* list = kvMemoryFile::_entryList;
    for (int i = 0; list && i < list->getCount(); ++i)
        if (const kvMemoryFileEntry* e = list->get(i); e && match(e, key))
            return i;
    return -1;
}

bool sameName(const kvMemoryFileEntry* e, const void* name) {
    return std::strcmp(e->_name.c_str(), static_cast<const char*>(name)) == 0;
}
bool sameBuffer(const kvMemoryFileEntry* e, const void* buffer) {
    return e->_buffer == buffer;
}

void removeAt(int index) {
    if (index >= 0)
        kvMemoryFile::_entryList->kvObjectList::remove(index, 1);
}

} // namespace

void kvMemoryFile::setMemoryFile(const char* name, const void* buffer, unsigned int size) {
    if (!buffer)
        return;
    arkRegister();
    if (!_entryList)
        return;
    kvMemoryFileEntry* entry = kvMemoryFileEntry::_instantiateFromPool(_entryList->getMemoryPool());
    if (!entry)
        return;
    entry->setName(name);
    entry->_buffer = buffer;
    entry->_size = size;
    _entryList->append(entry);
    entry->release();
}

const void* kvMemoryFile::getMemoryFile(const char* name, unsigned int* size) {
    const kvMemoryFileEntry* entry = findByName(name);
    if (size)
        *size = entry ? entry->_size : 0;
    return entry ? entry->_buffer : nullptr;
}

const char* kvMemoryFile::getMemoryFilename(const void* buffer) {
    const int i = indexOf(&sameBuffer, buffer);
    return i < 0 ? nullptr : _entryList->get(i)->_name.c_str();
}

void kvMemoryFile::removeMemoryFile(const char* name) {
    if (name)
        removeAt(indexOf(&sameName, name));
}

void kvMemoryFile::removeMemoryFile(const void* buffer) {
    removeAt(indexOf(&sameBuffer, buffer));
}

void kvMemoryFile::removeAllMemoryFiles() {
    if (_entryList)
        _entryList->setCount(0);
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
