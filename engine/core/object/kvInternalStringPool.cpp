#include "engine/core/object/kvInternalStringPool.h"

#include <cstring>
#include <mutex>
#include <new>

#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvStringRef.h"

namespace Zuz::Core {

namespace {

std::mutex* gStringPoolLock = nullptr;

struct LockGuard {
    LockGuard() {
        if (gStringPoolLock)
            gStringPoolLock->lock();
    }
    ~LockGuard() {
        if (gStringPoolLock)
            gStringPoolLock->unlock();
    }
};

uint16_t readWord(const char* at) {
    uint16_t v;
    std::memcpy(&v, at, 2);
    return v;
}
void writeWord(char* at, uint16_t v) {
    std::memcpy(at, &v, 2);
}

// Trailer of a free block, in its last 4 bytes.
uint16_t distanceOf(char* end) {
    return readWord(end - 4);
}
uint16_t unitsOf(char* end) {
    return readWord(end - 2);
}
void setDistance(char* end, size_t units) {
    writeWord(end - 4, uint16_t(units));
}
void setUnits(char* end, size_t units) {
    writeWord(end - 2, uint16_t(units));
}
char* nextFree(char* end) {
    const uint16_t d = distanceOf(end);
    return d ? end + size_t(d) * 4 : nullptr;
}

size_t roundUp4(size_t n) {
    return (n + 3) & ~size_t(3);
}

char* itemOf(const char* text) {
    return const_cast<char*>(text) - kvInternalStringPool::kItemHeader;
}
const char* textOf(const char* item) {
    return item + kvInternalStringPool::kItemHeader;
}

} // namespace

class kvStringPoolContainer;

class kvStringPoolAlgorithm {
public:
    kvStringPoolAlgorithm(kvInternalStringPool* pool, uint32_t capacity) : _pool(pool), _capacity(capacity) {
        _index = static_cast<char**>(
            kvCoreHeap::allocate(pool->_memoryPool, sizeof(char*) * (capacity ? capacity : 1)));
    }
    ~kvStringPoolAlgorithm() { kvCoreHeap::release(_index); }

    bool searchForString(const char* text, const char*& found, uint32_t& position) const {
        uint32_t lo = 0;
        for (uint32_t step = _step; step >= 1; step /= 2) {
            const uint32_t i = lo + step;
            if (i <= _count) {
                const int c = std::strcmp(text, textOf(_index[i - 1]));
                if (c == 0) {
                    found = textOf(_index[i - 1]);
                    position = i - 1;
                    return true;
                }
                if (c > 0)
                    lo = i;
            }
        }
        found = nullptr;
        position = lo;
        return false;
    }

    void insert(char* item, uint32_t position) {
        if (_count == _capacity) {
            const uint32_t grown = _count ? _count * 2 : 1;
            _index = static_cast<char**>(
                kvCoreHeap::reallocate(_pool->_memoryPool, _index, sizeof(char*) * grown));
            _capacity = grown;
        }
        std::memmove(_index + position + 1, _index + position, sizeof(char*) * (_count - position));
        _index[position] = item;
        ++_count;
        if (_count >= 2 * _step)
            _step = _step ? _step * 2 : 1;
    }

    void remove(uint32_t position) {
        if (position >= _count)
            return;
        std::memmove(_index + position, _index + position + 1, sizeof(char*) * (_count - position - 1));
        --_count;
        if (_count < _step)
            _step /= 2;
    }

    void destruct(const char* text) {
        const char* found;
        uint32_t position;
        if (searchForString(text, found, position) && found == text)
            remove(position);
    }

    kvInternalStringPool* _pool;
    uint32_t _count = 0;
    uint32_t _step = 0;
    uint32_t _capacity;
    char** _index = nullptr;
    int32_t _keptEmptyContainers = 0;
};

class kvStringPoolContainer {
public:
    kvStringPoolContainer(kvStringPoolContainer* previous, kvStringPoolAlgorithm* algorithm, uint32_t size)
        : _algorithm(algorithm), _previous(previous), _size(size) {
        _blockStart = static_cast<char*>(kvCoreHeap::allocate(algorithm->_pool->_memoryPool, size));
        _blockEnd = _blockStart + size;
        _freeList = _blockEnd;
        setDistance(_freeList, 0);
        setUnits(_freeList, size / 4);
    }
    ~kvStringPoolContainer() { kvCoreHeap::release(_blockStart); }

    char* reserveMemory(size_t bytes) {
        char* previous = nullptr;
        size_t largest = 0;
        for (char* end = _freeList; end; previous = end, end = nextFree(end)) {
            const size_t blockBytes = size_t(unitsOf(end)) * 4;
            if (blockBytes == bytes) {
                char* next = nextFree(end);
                if (previous)
                    setDistance(previous, next ? size_t(next - previous) / 4 : 0);
                else
                    _freeList = next;
                _largestFree = -1;
                return end - blockBytes;
            }
            if (blockBytes > bytes) {
                setUnits(end, (blockBytes - bytes) / 4);
                _largestFree = -1;
                return end - blockBytes;
            }
            if (blockBytes > largest)
                largest = blockBytes;
        }
        _largestFree = int32_t(largest);
        return nullptr;
    }

    void freeMemory(char* address, size_t bytes) {
        bytes = roundUp4(bytes);
        char* rangeEnd = address + bytes;
        char* beforePred = nullptr;
        char* pred = nullptr;
        char* succ = _freeList;
        while (succ && succ <= rangeEnd) {
            beforePred = pred;
            pred = succ;
            succ = nextFree(succ);
        }
        setUnits(rangeEnd, bytes / 4);
        setDistance(rangeEnd, succ ? size_t(succ - rangeEnd) / 4 : 0);
        if (pred)
            setDistance(pred, size_t(rangeEnd - pred) / 4);
        else
            _freeList = rangeEnd;

        char* merged = rangeEnd;
        char* beforeMerged = pred;
        if (pred && pred == address) {
            collapse(beforePred, pred, rangeEnd);
            beforeMerged = beforePred;
        }
        if (succ && succ - size_t(unitsOf(succ)) * 4 == rangeEnd) {
            collapse(beforeMerged, rangeEnd, succ);
            merged = succ;
        }
        const int32_t mergedBytes = int32_t(unitsOf(merged)) * 4;
        if (_largestFree >= 0 && _largestFree < mergedBytes)
            _largestFree = mergedBytes;
        if (uint32_t(mergedBytes) == _size)
            _empty = 1;
    }

    int getContainerCount() const {
        int n = 0;
        for (const kvStringPoolContainer* c = this; c; c = c->_next)
            ++n;
        return n;
    }

    kvStringPoolAlgorithm* _algorithm;
    kvStringPoolContainer* _next = nullptr;
    kvStringPoolContainer* _previous;
    uint32_t _size;
    char* _blockStart = nullptr;
    char* _blockEnd = nullptr;
    char* _freeList = nullptr;
    int32_t _largestFree = -1;
    uint8_t _empty = 1;

private:
    // Joins the free block ending at earlier into the one ending at later.
    void collapse(char* beforeEarlier, char* earlier, char* later) {
        setUnits(later, size_t(unitsOf(later)) + unitsOf(earlier));
        if (beforeEarlier)
            setDistance(beforeEarlier, size_t(later - beforeEarlier) / 4);
        else
            _freeList = later;
    }
};

kvInternalStringPool* kvInternalStringPool::_defaultStringPool = nullptr;

kvInternalStringPool::kvInternalStringPool()
    : kvInternalStringPool(kDefaultContainerSize, kDefaultIndexCapacity) {}

kvInternalStringPool::kvInternalStringPool(uint32_t containerSize, uint32_t initialCapacity)
    : _containerSize(containerSize > kMaxContainerSize ? uint32_t(kMaxContainerSize)
                                                       : uint32_t(roundUp4(containerSize))) {
    if (_containerSize < 16)
        _containerSize = 16;
    _memoryPool = kvCoreHeap::currentPool();
    _algorithm = new kvStringPoolAlgorithm(this, initialCapacity);
    _firstContainer = new kvStringPoolContainer(nullptr, _algorithm, _containerSize);
}

kvInternalStringPool::~kvInternalStringPool() {
    removeStringPool();
    delete _algorithm;
}

void kvInternalStringPool::removeStringPool() {
    kvStringPoolContainer* c = _firstContainer;
    while (c) {
        kvStringPoolContainer* next = c->_next;
        delete c;
        c = next;
    }
    _firstContainer = nullptr;
    if (_algorithm)
        _algorithm->_count = _algorithm->_step = 0;
}

const char* kvInternalStringPool::setString(const char* text) {
    if (!text || !_algorithm)
        return nullptr;
    LockGuard lock;
    const char* found;
    uint32_t position;
    if (_algorithm->searchForString(text, found, position)) {
        kvStringRef::addRef(found);
        return found;
    }
    const size_t length = std::strlen(text);
    const size_t request = roundUp4(length + 1) + kItemHeader;
    if (request > kMaxContainerSize)
        return nullptr;
    kvStringPoolContainer* serving = nullptr;
    char* item = nullptr;
    kvStringPoolContainer* last = nullptr;
    for (kvStringPoolContainer* c = _firstContainer; c; c = c->_next) {
        last = c;
        if (c->_largestFree < 0 || size_t(c->_largestFree) >= request) {
            item = c->reserveMemory(request);
            if (item) {
                serving = c;
                break;
            }
        }
    }
    if (!item) {
        const uint32_t size = uint32_t(request > _containerSize ? request : _containerSize);
        serving = new kvStringPoolContainer(last, _algorithm, size);
        if (last)
            last->_next = serving;
        else
            _firstContainer = serving;
        item = serving->reserveMemory(request);
    }
    serving->_empty = 0;
    std::memcpy(item, &serving, sizeof serving);
    const int32_t one = 1;
    std::memcpy(item + 8, &one, 4);
    std::memcpy(item + kItemHeader, text, length + 1);
    _algorithm->insert(item, position);
    return textOf(item);
}

const char* kvInternalStringPool::containsString(const char* text) {
    if (!text || !_algorithm)
        return nullptr;
    LockGuard lock;
    const char* found;
    uint32_t position;
    if (!_algorithm->searchForString(text, found, position))
        return nullptr;
    kvStringRef::addRef(found);
    return found;
}

uint32_t kvInternalStringPool::getIndexCount() const {
    return _algorithm ? _algorithm->_count : 0;
}
uint32_t kvInternalStringPool::getIndexStep() const {
    return _algorithm ? _algorithm->_step : 0;
}
int kvInternalStringPool::getContainerCount() const {
    return _firstContainer ? _firstContainer->getContainerCount() : 0;
}

int32_t kvInternalStringPool::findIndexPosition(const char* text) const {
    const char* found;
    uint32_t position;
    if (!_algorithm)
        return 0;
    _algorithm->searchForString(text, found, position);
    return int32_t(position);
}

kvInternalStringPool* kvInternalStringPool::getDefault() {
    if (!_defaultStringPool)
        _defaultStringPool = new kvInternalStringPool();
    return _defaultStringPool;
}

void kvInternalStringPool::destroyDefault() {
    delete _defaultStringPool;
    _defaultStringPool = nullptr;
}

void kvInternalStringPool::enableLock(bool on) {
    if (on && !gStringPoolLock)
        gStringPoolLock = new std::mutex;
    else if (!on) {
        delete gStringPoolLock;
        gStringPoolLock = nullptr;
    }
}

void kvInternalStringPool::releaseItem(const char* pooled) {
    LockGuard lock;
    // The last count goes under the lock that lookups take new counts under,
    // so a text another thread has just found is not freed.
    if (__atomic_sub_fetch(reinterpret_cast<int32_t*>(const_cast<char*>(pooled) - 4), 1, __ATOMIC_ACQ_REL) !=
        0)
        return;
    char* item = itemOf(pooled);
    kvStringPoolContainer* container;
    std::memcpy(&container, item, sizeof container);
    kvStringPoolAlgorithm* algorithm = container->_algorithm;
    kvInternalStringPool* pool = algorithm->_pool;
    algorithm->destruct(pooled);
    container->freeMemory(item, std::strlen(pooled) + 1 + kItemHeader);
    if (!container->_empty)
        return;
    if (!container->_previous && !container->_next)
        return;
    if (algorithm->_keptEmptyContainers == 0) {
        algorithm->_keptEmptyContainers = 1;
        return;
    }
    if (container->_previous)
        container->_previous->_next = container->_next;
    else
        pool->_firstContainer = container->_next;
    if (container->_next)
        container->_next->_previous = container->_previous;
    delete container;
}

// kvStringRef's pool side.

// Counts change from more than one thread once a loading thread runs.
void kvStringRef::releaseRef(const char* pooled) {
    if (!pooled)
        return;
    int32_t* count = countOf(pooled);
    int32_t seen = __atomic_load_n(count, __ATOMIC_RELAXED);
    while (seen > 1)
        if (__atomic_compare_exchange_n(count, &seen, seen - 1, true, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED))
            return;
    kvInternalStringPool::releaseItem(pooled);
}

} // namespace Zuz::Core
