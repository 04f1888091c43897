#pragma once

#include <cstddef>
#include <cstdint>

namespace Zuz::Core {

class kvMemoryPool;
class kvStringPoolAlgorithm;
class kvStringPoolContainer;

// A pool of interned texts: items live in containers managed by free lists
// and are found through one sorted index. Item layout: container pointer
// (8 bytes), count (4 bytes), the characters.
class kvInternalStringPool {
public:
    static constexpr uint32_t kDefaultContainerSize = 16384;
    static constexpr uint32_t kDefaultIndexCapacity = 1024;
    static constexpr size_t kItemHeader = 12;
    // Free-list words count 4-byte units in 16 bits.
    static constexpr size_t kMaxContainerSize = 262140;

    kvInternalStringPool();
    kvInternalStringPool(uint32_t containerSize, uint32_t initialCapacity);
    ~kvInternalStringPool();
    kvInternalStringPool(const kvInternalStringPool&) = delete;
    kvInternalStringPool& operator=(const kvInternalStringPool&) = delete;

    // The pooled text with one more reference; null for a null text and for a
    // text too long for any container.
    const char* setString(const char* text);
    // The pooled text with one more reference, or null when not pooled.
    const char* containsString(const char* text);
    void removeStringPool();
    void dumpStatistics(int) {}

    uint32_t getIndexCount() const;
    uint32_t getIndexStep() const;
    int getContainerCount() const;
    int32_t findIndexPosition(const char* text) const;

    static kvInternalStringPool* getDefault();
    static void destroyDefault();
    static void enableLock(bool on);
    // Called when an item's count has reached zero.
    static void releaseItem(const char* pooled);

    kvStringPoolAlgorithm* _algorithm = nullptr;
    kvStringPoolContainer* _firstContainer = nullptr;
    uint32_t _containerSize = kDefaultContainerSize;
    kvMemoryPool* _memoryPool = nullptr;

    static kvInternalStringPool* _defaultStringPool;
};

} // namespace Zuz::Core
