#pragma once

#include "engine/core/object/kvRefMetaField.h"

namespace Zuz::Core {

// A pooled string: the object holds one counted reference on its text;
// scene files hold the text's index in the file's string table.
class kvStringMetaField : public kvRefMetaField {
    KV_DECLARE_FIELD_KIND(kvStringMetaField)

public:
    kvStringMetaField() {
        _shallowCopyMethod = kCopyByValueShallow;
        _destruct = true;
    }

    void userConstruct() override { initDefaultMemory(); }
    void userDestruct() override;

    void setFromMemory(kvObject* o, const void* source) override;
    void construct(kvObject*) override {}
    void destruct(kvObject* o) override;
    void resetByValue(kvObject* o) override;
    void resetByReference(kvObject* o) override { resetByValue(o); }
    void copyByValue(kvObject* dst, const kvObject* src) override { share(dst, src); }
    void copyByValueShallow(kvObject* dst, const kvObject* src) override { share(dst, src); }
    void copyByReference(kvObject* dst, const kvObject* src) override { share(dst, src); }
    int compare(const kvObject* a, const kvObject* b) const override;
    bool isAlikeCompareExactly(const kvObject* a, const kvObject* b) const override;
    bool isAlikeCompareDeep(const kvObject* a, const kvObject* b) const override {
        return isAlikeCompareExactly(a, b);
    }
    bool isAlikeCompareShallow(const kvObject* a, const kvObject* b) const override {
        return isAlikeCompareExactly(a, b);
    }
    int setMemoryByString(void* value, const char* text, kvFieldDirectory* directory) override;
    kvStringRef getStringFromMemory(const void* value, kvFieldDirectory* directory) override;
    kvStringRef convertMemoryToString(const void* memory, int count, kvFieldDirectory* directory, const char*,
                                      int) override {
        return count > 0 ? getStringFromMemory(memory, directory) : kvStringRef();
    }
    int getIoSize(const kvObject* o) const override;
    int addToDirectory(const kvObject* o, kvFieldDirectory* directory) override;
    int writeRawFieldMemory(const void* value, void* buffer, kvFieldDirectory* directory, bool swap) override;
    int readRawFieldMemory(void* value, const void* buffer, kvFieldDirectory* directory, bool swap) override;
    void endianSwapMemory(void*, int) override {}
    void endianSwap(kvObject*) override {}
    void refRef(kvObject* o) override;
    void releaseRef(kvObject* o) override;
    virtual int readRawFieldMemoryCompat(void* value, const void* buffer, kvFieldDirectory* directory,
                                         bool swap);

    void setDefault(const char* text, int index = 0);
    const char* getDefault(int index = 0) const;
    const char* get(const kvObject* o, int index = 0) const {
        return static_cast<const char*>(pointerAt(o, index));
    }
    // Replaces element index with pooled (taking a new reference on it).
    void assign(kvObject* o, const char* pooled, int index = 0) const;

private:
    void share(kvObject* dst, const kvObject* src) const { assign(dst, get(src)); }
};

class kvStringArrayMetaField : public kvStringMetaField, public kvArrayFieldKind {
    KV_DECLARE_FIELD_KIND(kvStringArrayMetaField)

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
