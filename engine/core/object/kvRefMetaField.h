#pragma once

// Reference field kinds: a pointer in memory, a 4-byte directory index in
// scene files.

#include "engine/core/base/kvReportOnce.h"
#include "engine/core/object/kvArrayFieldKind.h"
#include "engine/core/object/kvMetaField.h"

namespace Zuz::Core {

class kvMetaObject;

class kvRefMetaField : public kvMetaField {
    KV_DECLARE_FIELD_KIND(kvRefMetaField)

public:
    int computeSize() const override { return int(sizeof(void*)) * elementCount(); }
    int computeRequiredAlignment() const override { return int(alignof(void*)); }
    void commission(kvObject* o) override;
    void decommission(kvObject* o) override;
    bool constructPerformsReset() const override { return _construct; }
    int compare(const kvObject* a, const kvObject* b) const override;
    int setMemoryByString(void*, const char*, kvFieldDirectory*) override { return 0; }
    kvStringRef getStringFromMemory(const void*, kvFieldDirectory*) override { return kvStringRef(); }
    kvStringRef convertMemoryToString(const void* memory, int count, kvFieldDirectory* directory,
                                      const char* header, int width) override;
    int convertStringToMemory(const char* text, void* memory, int count,
                              kvFieldDirectory* directory) override;
    int getIoSize(const kvObject* o) const override;
    int writeRawFieldMemory(const void* value, void* buffer, kvFieldDirectory* directory, bool swap) override;
    int readRawFieldMemory(void* value, const void* buffer, kvFieldDirectory* directory, bool swap) override;
    // Pointers are not swapped in memory; their file indices are swapped
    // when written and read.
    void endianSwapMemory(void*, int) override {}

    virtual void refRef(kvObject*) {}
    virtual void releaseRef(kvObject*) {}
    // Pointers side by side in the value (1 but in arrays).
    virtual int elementCount() const { return 1; }

    void* pointerAt(const kvObject* o, int index = 0) const { return static_cast<void**>(valueOf(o))[index]; }
    void setPointerAt(kvObject* o, int index, void* p) const { static_cast<void**>(valueOf(o))[index] = p; }

    // One pointer in a file: its directory index as a 32-bit int.
    int writeOneReference(const void* pointer, void* buffer, kvFieldDirectory* directory, bool swap);
    static void* readOneReference(const void* buffer, kvFieldDirectory* directory, bool swap);

    bool _construct = false;
    bool _destruct = false;
    KV_FIELD_HANDLES(_construct, _destruct)

private:
    kvReportOnce _reportedOwned;
    kvReportOnce _reportedPlain;
};

const char* ReadPastChar(const char* text, char ch);

class kvRawRefMetaField : public kvRefMetaField {
    KV_DECLARE_FIELD_KIND(kvRawRefMetaField)

public:
    void print(const kvObject* o, int depth, const char* indent) override;
    int addToDirectory(const kvObject* o, kvFieldDirectory* directory) override;
    void setDefault(void* pointer) { setDefaultMemory(&pointer); }
};

class kvObjectRefMetaField : public kvRefMetaField {
    KV_DECLARE_FIELD_KIND(kvObjectRefMetaField)

public:
    void userConstruct() override { initDefaultMemory(); }
    void userDestruct() override;

    void setFromMemory(kvObject* o, const void* source) override;
    void construct(kvObject* o) override;
    void destruct(kvObject* o) override;
    void decommission(kvObject* o) override;
    void resetByValue(kvObject* o) override;
    void resetByReference(kvObject* o) override;
    void copyByReference(kvObject* dst, const kvObject* src) override;
    void copyByValue(kvObject* dst, const kvObject* src) override;
    void copyByValueShallow(kvObject* dst, const kvObject* src) override;
    void copyByReset(kvObject* dst, const kvObject* src) override;
    bool isAlikeCompareExactly(const kvObject* a, const kvObject* b) const override;
    bool isAlikeCompareDeep(const kvObject* a, const kvObject* b) const override;
    bool isAlikeCompareShallow(const kvObject* a, const kvObject* b) const override;
    void print(const kvObject* o, int depth, const char* indent) override;
    int traverse(kvObject* o, kvFieldVisitor visitor, void* data) override;
    int readRawFieldMemory(void* value, const void* buffer, kvFieldDirectory* directory, bool swap) override;
    void refRef(kvObject* o) override;
    void releaseRef(kvObject* o) override;

    void set(kvObject* o, kvObject* target, int index = 0) const;
    kvObject* get(const kvObject* o, int index = 0) const {
        return static_cast<kvObject*>(pointerAt(o, index));
    }
    void setDefault(kvObject* target, int index = 0);
    kvObject* getDefault(int index = 0) const;
    void setPool(const char* name) { _poolName.set(name); }
    const char* getPool() const { return _poolName.get(); }
    kvObjectRefMetaField* setTarget(kvMetaObject* meta) {
        _metaObject = meta;
        return this;
    }
    kvMemoryPool* choosePool(const kvObject* owner) const;
    // Whether the field holds a counted reference on each target.
    bool counts() const { return elementCount() == 1 ? (_refCounted || _destruct) : _refCounted; }

    kvMetaObject* _metaObject = nullptr;
    bool _refCounted = true;
    kvStringRef _poolName;
    KV_FIELD_HANDLES(_metaObject, _refCounted, _poolName)

private:
    enum class Compare { Exactly, Deep, Shallow };
    bool alike(const kvObject* a, const kvObject* b, Compare how) const;
    void copyElements(kvObject* dst, const kvObject* src, bool deep);
};

class kvRawRefArrayMetaField : public kvRawRefMetaField, public kvArrayFieldKind {
    KV_DECLARE_FIELD_KIND(kvRawRefArrayMetaField)

public:
    int elementCount() const override { return _num; }
    int getArrayElementSize() const override { return int(sizeof(void*)); }
    void setArrayElementCount(int count) override {
        _num = count;
        initDefaultMemory();
    }
    void setDefault(unsigned index, void* pointer);

    int _num = 1;
    KV_FIELD_HANDLES(_num)
};

class kvObjectRefArrayMetaField : public kvObjectRefMetaField, public kvArrayFieldKind {
    KV_DECLARE_FIELD_KIND(kvObjectRefArrayMetaField)

public:
    int elementCount() const override { return _num; }
    int getArrayElementSize() const override { return int(sizeof(void*)); }
    void setArrayElementCount(int count) override {
        _num = count;
        initDefaultMemory();
    }

    int _num = 1;
    KV_FIELD_HANDLES(_num)
};

} // namespace Zuz::Core
