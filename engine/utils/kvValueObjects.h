#pragma once

// Engine objects that wrap one value, and their object lists.

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/math/kvMatrix44f.h"

namespace Zuz::Utils {

#define KV_VALUE_OBJECT(Name, T, Field)                                                                      \
    class Name : public Core::kvObject {                                                                     \
        KV_DECLARE_CLASS(Name)                                                                               \
    public:                                                                                                  \
        T Field{};                                                                                           \
        KV_FIELD_HANDLES(Field)                                                                              \
    };

KV_VALUE_OBJECT(kvIntObject, int, _value)
KV_VALUE_OBJECT(kvFloatObject, float, _value)
KV_VALUE_OBJECT(kvBoolObject, bool, _value)
KV_VALUE_OBJECT(kvVec3fObject, Math::kvVec3f, _value)
KV_VALUE_OBJECT(kvVec4fObject, Math::kvVec4f, _value)
KV_VALUE_OBJECT(kvMatrixObject, Math::kvMatrix44f, _m)
#undef KV_VALUE_OBJECT

KV_OBJECT_LIST_CLASS(kvIntObjectList, kvIntObject)
KV_NON_REF_COUNTED_OBJECT_LIST_CLASS(kvNonRefCountedIntObjectList, kvIntObject)
KV_OBJECT_LIST_CLASS(kvFloatObjectList, kvFloatObject)
KV_NON_REF_COUNTED_OBJECT_LIST_CLASS(kvNonRefCountedFloatObjectList, kvFloatObject)
KV_OBJECT_LIST_CLASS(kvBoolObjectList, kvBoolObject)
KV_NON_REF_COUNTED_OBJECT_LIST_CLASS(kvNonRefCountedBoolObjectList, kvBoolObject)
KV_OBJECT_LIST_CLASS(kvVec3fObjectList, kvVec3fObject)
KV_NON_REF_COUNTED_OBJECT_LIST_CLASS(kvNonRefCountedVec3fObjectList, kvVec3fObject)
KV_OBJECT_LIST_CLASS(kvVec4fObjectList, kvVec4fObject)
KV_NON_REF_COUNTED_OBJECT_LIST_CLASS(kvNonRefCountedVec4fObjectList, kvVec4fObject)
KV_OBJECT_LIST_CLASS(kvMatrixObjectList, kvMatrixObject)
KV_NON_REF_COUNTED_OBJECT_LIST_CLASS(kvNonRefCountedMatrixObjectList, kvMatrixObject)

} // namespace Zuz::Utils
