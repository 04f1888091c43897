#include "engine/core/object/kvMemory.h"

#include "engine/core/base/kvMemoryReport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace Zuz::Core {

kvMemory* kvMemory::kvMalloc(size_t size) {
    return kvMemoryPool::getCurrentMemoryPool()->malloc(size);
}
kvMemory* kvMemory::kvMallocFromPool(size_t size, kvMemoryPool* pool) {
    return pool->malloc(size);
}
kvMemory* kvMemory::kvMallocAligned(size_t size, unsigned short alignment) {
    return kvMemoryPool::getCurrentMemoryPool()->mallocAligned(size, alignment);
}
kvMemory* kvMemory::kvMallocAlignedFromPool(size_t size, unsigned short alignment, kvMemoryPool* pool) {
    return pool->mallocAligned(size, alignment);
}
kvMemory* kvMemory::kvCalloc(size_t count, size_t size) {
    return kvMemoryPool::getCurrentMemoryPool()->calloc(count, size);
}
kvMemory* kvMemory::kvCallocAligned(size_t count, size_t size, unsigned short alignment) {
    return kvMemoryPool::getCurrentMemoryPool()->callocAligned(count, size, alignment);
}

kvMemory* kvMemory::kvRealloc(void* block, size_t size) {
    if (!block)
        return kvMemoryPool::getCurrentMemoryPool()->malloc(size);
    auto* b = static_cast<kvMemory*>(block);
    kvMemoryPool* pool = kvMemoryPool::getContainingMemoryPool(b);
    return pool ? pool->realloc(b, size) : nullptr;
}

kvMemory* kvMemory::kvReallocAligned(void* block, size_t size, unsigned short alignment) {
    if (!block)
        return kvMemoryPool::getCurrentMemoryPool()->mallocAligned(size, alignment);
    auto* b = static_cast<kvMemory*>(block);
    kvMemoryPool* pool = kvMemoryPool::getContainingMemoryPool(b);
    return pool ? pool->reallocAligned(b, size, alignment) : nullptr;
}

void kvMemory::kvFree(void* block) {
    if (!block)
        return;
    auto* b = static_cast<kvMemory*>(block);
    if (kvMemoryPool* pool = kvMemoryPool::getContainingMemoryPool(b))
        pool->free(b);
}

void kvMemory::kvFreeToPool(void* block, kvMemoryPool* pool) {
    pool->free(static_cast<kvMemory*>(block));
}

namespace {
char* copyInto(kvMemory* block, const char* text, size_t n) {
    if (block)
        std::memcpy(block, text, n);
    return reinterpret_cast<char*>(block);
}
} // namespace

char* kvMemory::kvStrdup(const char* text) {
    const size_t n = std::strlen(text) + 1;
    return copyInto(kvMemoryPool::getCurrentMemoryPool()->malloc(n), text, n);
}
char* kvMemory::kvStrdupFromPool(const char* text, kvMemoryPool* pool) {
    return pool->strdup(text);
}
char* kvMemory::kvStrdupAligned(const char* text, unsigned short alignment) {
    const size_t n = std::strlen(text) + 1;
    return copyInto(kvMemoryPool::getCurrentMemoryPool()->mallocAligned(n, alignment), text, n);
}

size_t kvMemory::getSize() const {
    kvMemoryPool* pool = getMemoryPool();
    return pool ? pool->getMemorySize(this) : 0;
}

void kvMemory::release() {
    if (kvMemoryPool* pool = getMemoryPool())
        pool->free(this);
}

void kvMemory::release(kvMemoryPool* pool) {
    pool->free(this);
}

kvMemory* kvMemory::createCopy() const {
    kvMemoryPool* pool = getMemoryPool();
    return pool ? createCopy(pool) : nullptr;
}

kvMemory* kvMemory::createCopy(kvMemoryPool* pool) const {
    const size_t size = getSize();
    kvMemory* copy = pool->malloc(size);
    if (copy)
        std::memcpy(copy, this, size);
    return copy;
}

void* kvMemory::operator new(size_t, size_t size) {
    return kvMalloc(size);
}
void* kvMemory::operator new(size_t, size_t size, kvMemoryPool* pool) {
    return pool->malloc(size);
}
void kvMemory::operator delete(void* block) {
    kvFree(block);
}

void kvMemory::dump(unsigned kind, unsigned count, unsigned width, const void* address,
                    unsigned long long length, const char* fileName) {
    FILE* file = nullptr;
    if (fileName) {
        file = std::fopen(fileName, "w");
        if (!file)
            return;
    }
    auto emit = [file](const std::string& text) {
        if (file)
            std::fputs(text.c_str(), file);
        else
            kvMemoryOutput("%s", text.c_str());
    };
    const unsigned w = kind == 0 ? 1 : std::min(kind, 8u);
    const auto* p = static_cast<const uint8_t*>(address);
    const auto* end = p + length;
    if (count == 0)
        count = 1;
    char buf[64];
    while (p < end) {
        std::string line;
        if (width) {
            const auto a = reinterpret_cast<uintptr_t>(p);
            if (width >= 8)
                std::snprintf(buf, sizeof buf, "0x%08lx: ", (unsigned long)a);
            else
                std::snprintf(buf, sizeof buf, "0x%0*lx: ", int(width),
                              (unsigned long)(a & ((uintptr_t(1) << (width * 4)) - 1)));
            line += buf;
        }
        for (unsigned i = 0; i < count && p < end; ++i) {
            // The last element never reads past the range.
            const unsigned n = unsigned(std::min<uintptr_t>(w, uintptr_t(end - p)));
            unsigned long long v = 0;
            for (unsigned b = 0; b < n; ++b)
                v |= (unsigned long long)p[b] << (8 * b);
            static const char* const formats[] = {"",        "%02llx ", "%04llx ", "%06llx ", "%08llx ",
                                                  "%010llx", "%012llx", "%014llx", "%016llx"};
            std::snprintf(buf, sizeof buf, formats[w], v);
            line += buf;
            p += w;
        }
        line += "\n";
        emit(line);
    }
    if (file)
        std::fclose(file);
}

} // namespace Zuz::Core
