#pragma once

// A small class tree with a field of every kind.

#include <cstdint>

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvObject.h"
#include "engine/core/object/kvSpecialMetaFields.h"
#include "engine/core/object/kvStringRef.h"

namespace tst {

using namespace Zuz::Core;

struct Pair {
    int32_t a;
    int32_t b;
};

class tstLeaf : public kvObject {
    KV_DECLARE_CLASS(tstLeaf)

public:
    int32_t _value;
    kvStringRef _label;
    KV_FIELD_HANDLES(_value, _label)
};

class tstScalars : public kvObject {
    KV_DECLARE_CLASS(tstScalars)

public:
    bool _flag;
    char _c;
    unsigned char _uc;
    int16_t _s;
    uint16_t _us;
    int32_t _i;
    uint32_t _ui;
    int64_t _l;
    uint64_t _ul;
    float _f;
    double _d;
    int32_t _e;
    KV_FIELD_HANDLES(_flag, _c, _uc, _s, _us, _i, _ui, _l, _ul, _f, _d, _e)
};

class tstEveryKind : public tstScalars {
    KV_DECLARE_CLASS(tstEveryKind)

public:
    int32_t _ints[3];
    float _floats[2];
    tstLeaf* _owned;
    kvObject* _shared;
    void* _raw;
    tstLeaf* _pair[2];
    kvIntList* _list;
    void* _block;
    kvStringRef _name;
    const char* _names[2];
    Pair _record;
    kvDependency _dependency;
    void* _function;
    KV_FIELD_HANDLES(_ints, _floats, _owned, _shared, _raw, _pair, _list, _block, _name, _names, _record,
                     _dependency, _function)
};

} // namespace tst
