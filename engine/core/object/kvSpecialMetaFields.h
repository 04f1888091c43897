#pragma once

// The special field kinds of the engine core: a virtual-function pointer and
// three fixed compound records.

#include <cstdint>

#include "engine/core/object/kvCompoundMetaField.h"

namespace Zuz::Core {

// A pointer to a virtual function of the object's own class; its default is
// a byte offset into the virtual table.
class kvVirtualCFuncMetaField : public kvMetaField {
    KV_DECLARE_FIELD_KIND(kvVirtualCFuncMetaField)

public:
    int computeSize() const override { return int(sizeof(void*)); }
    int computeRequiredAlignment() const override { return int(alignof(void*)); }
    void resetByValue(kvObject* o) override;
    void resetByReference(kvObject* o) override { resetByValue(o); }
    int setMemoryByString(void* value, const char* text, kvFieldDirectory* directory) override;
    kvStringRef getStringFromMemory(const void* value, kvFieldDirectory* directory) override;
    void setDefault(int tableOffset);

private:
    int _tableOffset = 0;
};

struct kvDependency {
    void* _before;
    void* _after;
    bool operator==(const kvDependency& o) const { return _before == o._before && _after == o._after; }
    bool operator<(const kvDependency& o) const {
        return _before != o._before ? _before < o._before : _after < o._after;
    }
};

struct kvStatisticData {
    int64_t _initValue;
    int64_t* _value;
    int32_t _group;
    int32_t _enum;
    bool _bPerFrame;
    bool _bMsecs;
    bool _bAdditive;
};

struct kvMemoryDescriptor {
    uint32_t _sizeAndStatus;
    bool operator==(const kvMemoryDescriptor& o) const { return _sizeAndStatus == o._sizeAndStatus; }
    bool operator<(const kvMemoryDescriptor& o) const { return _sizeAndStatus < o._sizeAndStatus; }
};

#define KV_COMPOUND_FIELD_KIND(Name, Record)                                                                 \
    class Name : public kvCompoundMetaField {                                                                \
        KV_DECLARE_FIELD_KIND(Name)                                                                          \
                                                                                                             \
    public:                                                                                                  \
        int computeSize() const override { return int(sizeof(Record)); }                                     \
        void arkRegisterCompoundFields(kvMetaFieldList* list) override;                                      \
    };

KV_COMPOUND_FIELD_KIND(kvDependencyMetaField, kvDependency)
KV_COMPOUND_FIELD_KIND(kvStatisticDataMetaField, kvStatisticData)
KV_COMPOUND_FIELD_KIND(kvMemoryDescriptorMetaField, kvMemoryDescriptor)

#undef KV_COMPOUND_FIELD_KIND

} // namespace Zuz::Core
