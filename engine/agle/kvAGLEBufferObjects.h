#pragma once

// Where vertex data lives for the GPU: buffer objects (one or two per vertex
// array, every component packed one after the other) and vertex-array ranges
// (large blocks managed as engine memory pools). Both keep their records in
// ArrayList, a growable array of slots whose slot numbers are the handles.

#include <cstdint>
#include <cstring>

#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvStringRef.h"

namespace Zuz::Core {
class kvMemoryPool;
class kvBlockMemoryPool;
} // namespace Zuz::Core

namespace Zuz::Gfx {

class kvAGLEVertexArray1_1;

// Fixed-size slots with a stack of free slot numbers. The list's blocks come
// from the pool given at construction.
template <class T> class ArrayList {
public:
    ArrayList(unsigned count, const char* listName, Core::kvMemoryPool* pool = nullptr) : _pool(pool) {
        if (count == 0)
            count = 1;
        (void)listName; // lists here are never named
        elements = static_cast<T*>(Core::kvCoreHeap::allocateAligned(_pool, sizeof(T) * count, 16));
        freeIndices = static_cast<uint16_t*>(Core::kvCoreHeap::allocate(_pool, sizeof(uint16_t) * count));
        if (!elements || !freeIndices) {
            release();
            return;
        }
        std::memset(static_cast<void*>(elements), 0, sizeof(T) * count);
        slotCount = freeCapacity = freeCount = uint16_t(count);
        // Bottom to top 0 .. count-1: the highest slot comes out first.
        for (unsigned i = 0; i < count; ++i)
            freeIndices[i] = uint16_t(i);
    }
    ~ArrayList() { release(); }
    ArrayList(const ArrayList&) = delete;
    ArrayList& operator=(const ArrayList&) = delete;

    // A free slot; the list grows by growBy slots when none is free. -1 when
    // memory runs out or the slot numbers would pass 65535.
    int getFreeElement(unsigned growBy) {
        if (freeCount == 0) {
            if (growBy == 0)
                growBy = 1;
            const unsigned grown = unsigned(slotCount) + growBy;
            if (grown > 0xFFFFu)
                return -1;
            T* data = static_cast<T*>(Core::kvCoreHeap::allocateAligned(_pool, sizeof(T) * grown, 16));
            if (!data)
                return -1;
            std::memset(static_cast<void*>(data), 0, sizeof(T) * grown);
            if (elements)
                std::memcpy(static_cast<void*>(data), elements, sizeof(T) * slotCount);
            Core::kvCoreHeap::release(elements);
            elements = data;
            if (freeCapacity < growBy && !growStack(growBy))
                return -1;
            for (unsigned i = 0; i < growBy; ++i)
                freeIndices[i] = uint16_t(slotCount + i);
            freeCount = uint16_t(growBy);
            slotCount = uint16_t(grown);
        }
        return freeIndices[--freeCount];
    }

    void freeElement(int slot) {
        if (slot < 0 || slot >= int(slotCount))
            return;
        if (freeCount == freeCapacity && !growStack(unsigned(freeCapacity) + 8))
            return;
        freeIndices[freeCount++] = uint16_t(slot);
    }

    bool isIndexAllocated(int slot) const {
        if (slot < 0 || slot >= int(slotCount))
            return false;
        if (freeCount == 0)
            return true;
        for (unsigned i = 0; i < freeCount; ++i)
            if (freeIndices[i] == slot)
                return false;
        return true;
    }

    T& operator[](int slot) { return elements[slot]; }
    const T& operator[](int slot) const { return elements[slot]; }
    unsigned getElementCount() const { return slotCount; }
    unsigned getFreeCount() const { return freeCount; }
    bool valid() const { return elements != nullptr; }

private:
    bool growStack(unsigned capacity) {
        auto* stack = static_cast<uint16_t*>(Core::kvCoreHeap::allocate(_pool, sizeof(uint16_t) * capacity));
        if (!stack)
            return false;
        if (freeIndices)
            std::memcpy(stack, freeIndices, sizeof(uint16_t) * freeCount);
        Core::kvCoreHeap::release(freeIndices);
        freeIndices = stack;
        freeCapacity = uint16_t(capacity);
        return true;
    }
    void release() {
        Core::kvCoreHeap::release(freeIndices);
        Core::kvCoreHeap::release(elements);
        freeIndices = nullptr;
        elements = nullptr;
        slotCount = freeCapacity = freeCount = 0;
    }

public:
    // Slots 0 .. slotCount-1 are either handed out or on the free-index stack
    // (its top is freeIndices[freeCount - 1]); read-only outside the list.
    uint16_t slotCount = 0;
    uint16_t freeCapacity = 0;
    uint16_t freeCount = 0;
    Core::kvStringRef name;
    uint16_t* freeIndices = nullptr;
    T* elements = nullptr;

private:
    Core::kvMemoryPool* _pool = nullptr;
};

// Bumped by everything that binds, fills or deletes an array or index buffer
// outside a draw's own binding: a context then sets its draw state afresh.
extern uint32_t gAGLEBufferBindingGeneration;

// One buffer object: its name, the blocks it was filled from with their
// sizes, and where each component starts in it (positions at 0).
struct vboObject {
    uint32_t name;
    const void* positionSource;
    uint32_t positionSize;
    const void* normalSource;
    uint32_t normalSize;
    const void* colorSource;
    uint32_t colorSize;
    const void* texCoordSource[8];
    uint32_t texCoordSize[8];
    const void* binormalSource;
    uint32_t binormalSize;
    const void* tangentSource;
    uint32_t tangentSize;
    uint32_t normalOffset;
    uint32_t colorOffset;
    uint32_t texCoordOffset[8];
    uint32_t binormalOffset;
    uint32_t tangentOffset;
};

class VBOInterface {
public:
    explicit VBOInterface(Core::kvMemoryPool* listPool) : _list(4, "", listPool) {}

    // Makes the array's buffer objects and fills them from its blocks.
    void create(kvAGLEVertexArray1_1* array);
    // Uploads the components named by the dirty bits into the current buffer.
    void update(kvAGLEVertexArray1_1* array, uint32_t dirtyBits);
    void release(int slot);
    // The record of a slot; null for a slot not handed out.
    const vboObject* get(int slot) const { return _list.isIndexAllocated(slot) ? &_list[slot] : nullptr; }

    // The interface of the first live render context, or null. Contexts
    // enter and leave the directory as they start and stop buffer objects.
    static VBOInterface* ofFirstContext();
    static void enter(const void* context, VBOInterface* vbo);
    static void leave(const void* context);

    ArrayList<vboObject> _list;
};

// One vertex-array range: a block of memory and the pool that manages it.
struct vertexArrayRange {
    void* memory;
    uint32_t size;
    float readFrequency;
    float writeFrequency;
    float priority;
    Core::kvBlockMemoryPool* pool;
    uint8_t systemMemory;
};

class VARAllocInterface {
public:
    bool init(void*) { return true; }
};

class VARInterface : public VARAllocInterface {
public:
    explicit VARInterface(Core::kvMemoryPool* listPool) : _rangeList(1, "", listPool) {}
    ~VARInterface();

    bool init(void* windowInfo);
    int findVertexArrayRange(uint32_t size, bool readable, bool dynamic);
    void setCurrentVAR(int index);
    Core::kvMemoryPool* getMemoryPool(int index);
    void checkMemoryPoolAndDeleteIfEmpty(int index);
    void unlockVAR();
    void flushVAR(int) {}
    bool isVARValid() const;

    bool _fastMemoryDisabled = false;
    ArrayList<vertexArrayRange> _rangeList;
    int _currentRange = -1;
    bool _rangeEnabled = false;
    int32_t _allocationSize = 8388608;
    void* _currentAddress = nullptr;
    uint32_t _currentSize = 0;
};

} // namespace Zuz::Gfx
