#pragma once

#include "engine/core/object/kvRefMetaField.h"

namespace Zuz::Core {

// A pointer to a raw memory block of elements described by another field
// descriptor (the element type). A block of object references can hold a
// counted reference on each object.
class kvMemoryRefMetaField : public kvRefMetaField {
    KV_DECLARE_FIELD_KIND(kvMemoryRefMetaField)

public:
    kvMemoryRefMetaField() {
        _shallowCopyMethod = kCopyByValueShallow;
        _resetMethod = kResetByNoReset;
    }

    void construct(kvObject* o) override;
    void destruct(kvObject* o) override;
    void resetByValue(kvObject* o) override;
    void resetByReference(kvObject* o) override { resetByValue(o); }
    void copyByValue(kvObject* dst, const kvObject* src) override;
    void copyByValueShallow(kvObject* dst, const kvObject* src) override;
    bool isAlikeCompareExactly(const kvObject* a, const kvObject* b) const override;
    bool isAlikeCompareDeep(const kvObject* a, const kvObject* b) const override;
    bool isAlikeCompareShallow(const kvObject* a, const kvObject* b) const override;
    void print(const kvObject* o, int depth, const char* indent) override;
    int traverse(kvObject* o, kvFieldVisitor visitor, void* data) override;
    int readRawFieldMemory(void* value, const void* buffer, kvFieldDirectory* directory, bool swap) override;
    int addToDirectory(const kvObject* o, kvFieldDirectory* directory) override;

    // The descriptor keeps the default block and frees it when it goes.
    void setDefault(void* block);
    void userDestruct() override;
    int setAlignmentType(const char* name);
    const char* getAlignmentType() const;

    // The named alignment types are the resource manager's, which sits above
    // the object model: the engine core installs its answers at the start.
    // Without them no name is known. The table stays the caller's; null
    // removes it.
    struct AlignmentNames {
        int (*count)() = nullptr;
        const char* (*name)(int index) = nullptr;
    };
    static void setAlignmentNames(const AlignmentNames* names);
    void setPool(const char* name) { _poolName.set(name); }
    const char* getPool() const { return _poolName.get(); }

    int allocateFieldMemory(kvObject* o, unsigned count, kvMemoryPool* pool);
    int allocateFieldMemoryAnnotated(kvObject* o, unsigned count, kvMemoryPool* pool, const char*) {
        return allocateFieldMemory(o, count, pool);
    }
    int reallocateFieldMemory(kvObject* o, unsigned count, kvMemoryPool* pool);
    int reallocateFieldMemoryAnnotated(kvObject* o, unsigned count, kvMemoryPool* pool, const char*) {
        return reallocateFieldMemory(o, count, pool);
    }
    int resetFieldMemory(kvObject* o, unsigned count);
    void refObjects(kvObject* o);
    void releaseObjects(kvObject* o);

    void* getBlock(const kvObject* o) const { return pointerAt(o); }
    void setBlock(kvObject* o, void* block) const { setPointerAt(o, 0, block); }
    int elementSize() const;
    size_t elementAlignment() const;
    bool elementsAreReferences() const;
    bool elementsAreObjects() const;
    bool elementsAreBlocks() const;
    bool elementsAreStrings() const;
    kvMemoryPool* choosePool(const kvObject* owner) const;

    int _memSize = 0;
    kvMetaField* _memType = nullptr;
    bool _releaseOnCopy = true;
    bool _releaseOnReset = true;
    bool _refCounted = true;
    int _alignmentType = -1;
    kvMetaField* _memTypeRef = nullptr;
    kvStringRef _poolName;
    KV_FIELD_HANDLES(_memSize, _memType, _releaseOnCopy, _releaseOnReset, _refCounted, _alignmentType,
                     _memTypeRef, _poolName)

private:
    void* copyBlock(const void* block, kvMemoryPool* pool) const;
    bool blocksEqual(const void* x, const void* y) const;
};

class kvMemoryRefArrayMetaField : public kvMemoryRefMetaField {
    KV_DECLARE_FIELD_KIND(kvMemoryRefArrayMetaField)

public:
    int elementCount() const override { return _num; }

    int _num = 1;
    KV_FIELD_HANDLES(_num)
};

} // namespace Zuz::Core
