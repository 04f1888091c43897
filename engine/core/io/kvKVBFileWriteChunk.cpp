// The scene-file writer's buffer: the header and every section stream through one buffer taken
// from the temporary pool and go to the file each time it is full.

#include <algorithm>
#include <cstring>

#include "engine/core/io/kvDirEntry.h"
#include "engine/core/io/kvFile.h"
#include "engine/core/io/kvKVBFileWrite.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvMetaField.h"

namespace Zuz::Core {

bool kvKVBFile::allocateWriteChunkBuffer(long long fileSize) {
    releaseWriteChunkBuffer();
    long long size = _forceChunkSize >= 0 ? _forceChunkSize : (_file ? _file->_optimalWriteChunkSize : 0);
    if (size <= 0)
        size = kDefaultChunkSize;
    // Never more than the file needs: a small file takes a small buffer.
    size = std::min(size, std::max(fileSize, 4ll));
    size = (size + 3) & ~3ll;
    if (size > INT32_MAX - 3)
        return false;
    kvMemoryPool* pool = getTemporaryMemoryPoolInternal();
    if (!pool)
        return false;
    _chunk = reinterpret_cast<char*>(pool->mallocAligned(size_t(size), chunkBufferAlignment(_file)));
    if (!_chunk)
        return false;
    _chunkSize = int32_t(size);
    _memoryBufferPlace = 0;
    _bytesRemainingInChunk = _chunkSize;
    return true;
}

void kvKVBFile::releaseWriteChunkBuffer() {
    if (_chunk)
        if (kvMemoryPool* pool = getTemporaryMemoryPoolInternal())
            pool->free(_chunk);
    // _chunkSize keeps the size the buffer last had: the largest of the write.
    _chunk = nullptr;
    _memoryBufferPlace = 0;
    _bytesRemainingInChunk = 0;
}

long long kvKVBFile::writePosition() const {
    return (_write ? _write->flushed : 0) + _memoryBufferPlace;
}

bool kvKVBFile::writeChunkFlush() {
    if (!_write || !_chunk)
        return false;
    const int n = _memoryBufferPlace;
    if (n > 0) {
        const bool written = _write->replacement.active() ? _write->replacement.write(_chunk, size_t(n))
                                                          : _file && _file->fwrite(_chunk, n, 1) == 1;
        if (!written)
            return false;
        _write->flushed += n;
    }
    _memoryBufferPlace = 0;
    _bytesRemainingInChunk = _chunkSize;
    return true;
}

bool kvKVBFile::writeChunkPut(const void* bytes, size_t size) {
    if (!_chunk)
        return false;
    const char* from = static_cast<const char*>(bytes);
    while (size > 0) {
        if (_bytesRemainingInChunk == 0 && !writeChunkFlush())
            return false;
        const size_t n = std::min(size, size_t(_bytesRemainingInChunk));
        if (from) {
            std::memcpy(_chunk + _memoryBufferPlace, from, n);
            from += n;
        } else {
            std::memset(_chunk + _memoryBufferPlace, 0, n);
        }
        _memoryBufferPlace += int32_t(n);
        _bytesRemainingInChunk -= int32_t(n);
        size -= n;
    }
    return true;
}

char* kvKVBFile::writeChunkReserve(int size) {
    if (!_chunk || size < 0)
        return nullptr;
    if (size > _bytesRemainingInChunk) {
        if (!writeChunkFlush())
            return nullptr;
        if (size > _chunkSize) {
            // A record longer than the buffer: the (empty) buffer grows to hold it.
            kvMemoryPool* pool = getTemporaryMemoryPoolInternal();
            const int grown = (size + 3) & ~3;
            auto* fresh =
                reinterpret_cast<char*>(pool->mallocAligned(size_t(grown), chunkBufferAlignment(_file)));
            if (!fresh)
                return nullptr;
            pool->free(_chunk);
            _chunk = fresh;
            _chunkSize = grown;
            _bytesRemainingInChunk = grown;
        }
    }
    char* at = _chunk + _memoryBufferPlace;
    std::memset(at, 0, size_t(size));
    _memoryBufferPlace += size;
    _bytesRemainingInChunk -= size;
    return at;
}

bool kvKVBFile::writeMemoryBlock(kvMemoryDirEntry* entry) {
    const size_t stored = entry->_memSize > 0 ? size_t(entry->_memSize) : 0;
    const size_t padding = kvbWrite::roundUp4(stored) - stored;
    const void* block = entry->getRef();
    kvMetaField* kind = entry->_memType;
    const bool swap = _endianSwap;
    if (!block || stored == 0 || !kind)
        return writeChunkPut(nullptr, stored + padding);
    if (entry->elementsAreReferences()) {
        // In memory a reference element is pointer-sized, on disk a word: the slot index.
        const size_t count = stored / 4;
        for (size_t e = 0; e < count; ++e) {
            char* at = writeChunkReserve(4);
            if (!at)
                return false;
            kind->writeRawFieldMemory(static_cast<void* const*>(block) + e, at, this, swap);
        }
        return writeChunkPut(nullptr, stored - 4 * count + padding);
    }
    const char* from = static_cast<const char*>(block);
    const int elementSize = kind->computeSize();
    if (!swap || elementSize <= 0)
        return writeChunkPut(from, stored) && writeChunkPut(nullptr, padding);
    // Swapped element by element in the buffer, so whole elements go in at a time; the block
    // itself is left as it is.
    const size_t element = size_t(elementSize);
    size_t left = stored / element;
    while (left > 0) {
        size_t n = std::min(left, size_t(_bytesRemainingInChunk) / element);
        if (n == 0)
            n = 1;
        char* at = writeChunkReserve(int(n * element));
        if (!at)
            return false;
        std::memcpy(at, from, n * element);
        kind->endianSwapMemory(at, int(n));
        from += n * element;
        left -= n;
    }
    return writeChunkPut(from, stored % element) && writeChunkPut(nullptr, padding);
}

} // namespace Zuz::Core
