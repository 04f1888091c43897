#pragma once

// A small class tree whose fields cover every kind a scene file carries.

#include <cstdint>

#include "engine/core/io/kvDirectory.h"
#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvObject.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/core/object/kvStringRef.h"

namespace kvbtest {

using namespace Zuz::Core;

class tstNode : public kvObject {
    KV_DECLARE_CLASS(tstNode)

public:
    bool _flag;
    char _c;
    int16_t _s;
    int32_t _i;
    uint32_t _u;
    int64_t _l;
    float _f;
    double _d;
    int32_t _ints[3];
    kvStringRef _name;
    const char* _names[2];
    tstNode* _child;   // counted
    tstNode* _back;    // not counted
    tstNode* _pair[2]; // counted
    void* _raw;        // raw pointer into the directory
    void* _block;      // memory block of ints
    void* _objects;    // memory block of counted node references
    void* _texts;      // memory block of strings
    kvIntList* _list;
    kvObjectList* _children;
    KV_FIELD_HANDLES(_flag, _c, _s, _i, _u, _l, _f, _d, _ints, _name, _names, _child, _back, _pair, _raw,
                     _block, _objects, _texts, _list, _children)
};

// A leaf with one field of each of the two kinds the old-format files use.
class tstLeaf : public kvObject {
    KV_DECLARE_CLASS(tstLeaf)

public:
    int32_t _value;
    kvStringRef _label;
    KV_FIELD_HANDLES(_value, _label)
};

// Counts the post-read hooks the reader runs.
class tstCounted : public kvObject {
    KV_DECLARE_CLASS(tstCounted)

public:
    void postFileRead() override { ++postFileReads; }
    static inline int postFileReads = 0;
    int32_t _value;
    KV_FIELD_HANDLES(_value)
};

// A leaf with one more field, and a list and a holder that name the leaf class.
class tstBigLeaf : public tstLeaf {
    KV_DECLARE_CLASS(tstBigLeaf)

public:
    int32_t _more;
    KV_FIELD_HANDLES(_more)
};

KV_OBJECT_LIST_CLASS(tstLeafList, tstLeaf)
KV_NON_REF_COUNTED_OBJECT_LIST_CLASS(tstWeakLeafList, tstLeaf)

class tstLeafHolder : public kvObject {
    KV_DECLARE_CLASS(tstLeafHolder)

public:
    tstLeaf* _leaf;
    tstLeafList* _leaves;
    kvObject* _other;
    tstWeakLeafList* _weak;
    KV_FIELD_HANDLES(_leaf, _leaves, _other, _weak)
};

class tstSceneInfo : public kvInfo {
    KV_DECLARE_CLASS(tstSceneInfo)

public:
    kvObject* _root;
    KV_FIELD_HANDLES(_root)
};

void registerTestClasses();

} // namespace kvbtest
