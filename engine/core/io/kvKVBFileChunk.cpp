// The scene-file reader's buffer: sections stream through one buffer taken from the temporary
// pool, so a read never holds more of the file than the largest table or record plus the buffer.

#include <algorithm>
#include <cstring>

#include "engine/core/io/kvFile.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/object/kvMemoryPool.h"

namespace Zuz::Core {

unsigned short kvKVBFile::chunkBufferAlignment(const kvFile* file) {
    const unsigned alignment = file ? unsigned(file->_pageSize) & 0xFFFFu : 16u;
    // A page size that is no power of two cannot align a block; the buffer then takes 16.
    if (alignment < 16 || (alignment & (alignment - 1)) != 0)
        return 16;
    return static_cast<unsigned short>(alignment);
}

bool kvKVBFile::fetch(void* destination, size_t size) {
    if (size == 0)
        return true;
    if (_sourceLeft >= 0 && (long long)size > _sourceLeft)
        return false;
    if (_sourceBytes) {
        if (size > _sourceSize - _sourceAt)
            return false;
        std::memcpy(destination, _sourceBytes + _sourceAt, size);
        _sourceAt += size;
    } else {
        if (!_file || size > size_t(INT32_MAX))
            return false;
        if (_file->fread(destination, 1, int(size)) != int(size))
            return false;
    }
    if (_sourceLeft >= 0)
        _sourceLeft -= (long long)size;
    return true;
}

bool kvKVBFile::allocateReadChunkBuffer(int minimum) {
    if (minimum < 0)
        return false;
    if (_chunk && _chunkSize >= minimum)
        return true;
    long long size = _forceChunkSize >= 0 ? _forceChunkSize : (_file ? _file->_optimalReadChunkSize : 0);
    if (size <= 0)
        size = kDefaultChunkSize;
    const int unread = _chunk ? chunkAvailable() : 0;
    // Never more than the rest of the file needs: a small file takes a small buffer.
    if (_sourceLeft >= 0)
        size = std::min<long long>(size, _sourceLeft + unread);
    size = std::max<long long>(size, minimum);
    size = (size + 3) & ~3ll;
    if (size > INT32_MAX - 3)
        return false;
    kvMemoryPool* pool = getTemporaryMemoryPoolInternal();
    if (!pool)
        return false;
    auto* fresh = reinterpret_cast<char*>(pool->mallocAligned(size_t(size), chunkBufferAlignment(_file)));
    if (!fresh)
        return false;
    if (unread > 0)
        std::memcpy(fresh, _chunk + _chunkPlace, size_t(unread));
    if (_chunk)
        pool->free(_chunk);
    _chunk = fresh;
    _chunkSize = int32_t(size);
    _chunkPlace = 0;
    _chunkEnd = unread;
    return true;
}

void kvKVBFile::releaseReadChunkBuffer() {
    if (_chunk)
        if (kvMemoryPool* pool = getTemporaryMemoryPoolInternal())
            pool->free(_chunk);
    // _chunkSize keeps the size the buffer last had: the largest of the read, as it only grows.
    _chunk = nullptr;
    _chunkPlace = 0;
    _chunkEnd = 0;
    _bufferPlace = 0;
    _bufferSize = -1;
    _bytesRemainingInChunk = 0;
}

bool kvKVBFile::chunkStartRecords(int size) {
    if (size < 0 || !_chunk || chunkAvailable() != 0)
        return false;
    // A section the file cannot hold is refused before anything is made for it.
    if (_sourceLeft >= 0 && size > _sourceLeft)
        return false;
    _bufferSize = size;
    _bufferPlace = 0;
    _chunkPlace = 0;
    _chunkEnd = 0;
    return true;
}

bool kvKVBFile::chunkReset(int size) {
    if (!chunkStartRecords(size))
        return false;
    return size == 0 || readNextObjectChunk();
}

bool kvKVBFile::readNextObjectChunk() {
    const int unread = chunkAvailable();
    if (unread > 0 && _chunkPlace > 0)
        std::memmove(_chunk, _chunk + _chunkPlace, size_t(unread));
    _chunkPlace = 0;
    _chunkEnd = unread;
    // The buffer holds bytes of this section only: what is in it now was counted in _bufferSize.
    const int inFile = _bufferSize - unread;
    const int more = std::min(inFile, _chunkSize - unread);
    if (more <= 0)
        return unread > 0;
    if (!fetch(_chunk + unread, size_t(more)))
        return false;
    _chunkEnd += more;
    _bytesRemainingInChunk = chunkAvailable();
    return true;
}

bool kvKVBFile::chunkValidate(int size) {
    if (size < 0)
        return false;
    if (size <= chunkAvailable())
        return true;
    if (size > _bufferSize)
        return false;
    if (size > _chunkSize && !allocateReadChunkBuffer(size))
        return false;
    return readNextObjectChunk() && size <= chunkAvailable();
}

const char* kvKVBFile::chunk(int size) {
    if (!chunkValidate(size))
        return nullptr;
    const char* at = _chunk + _chunkPlace;
    _chunkPlace += size;
    _bufferPlace += size;
    _bufferSize -= size;
    return at;
}

char* kvKVBFile::getObjectBufferPlace() const {
    if (_file && _file->getOpenMode() != kvFile::kReadBinary && !_sourceBytes)
        return nullptr;
    return _chunk ? _chunk + _chunkPlace : nullptr;
}

void kvKVBFile::setObjectBufferPlace(char* p) {
    const long long distance = p - (_chunk + _chunkPlace);
    if (!_chunk || distance < 0 || distance > chunkAvailable())
        return;
    _chunkPlace += int32_t(distance);
    _bufferPlace += int32_t(distance);
    _bufferSize -= int32_t(distance);
}

bool kvKVBFile::chunkFinishSection() {
    while (_bufferSize > 0) {
        const int drop = chunkAvailable();
        if (drop > 0) {
            _chunkPlace = _chunkEnd;
            _bufferPlace += drop;
            _bufferSize -= drop;
            continue;
        }
        if (!readNextObjectChunk())
            return false;
    }
    _chunkPlace = _chunkEnd = 0;
    return _bufferSize == 0;
}

bool kvKVBFile::readDirect(void* destination, int size) {
    if (size < 0 || (_chunk && chunkAvailable() != 0))
        return false;
    return fetch(destination, size_t(size));
}

} // namespace Zuz::Core
