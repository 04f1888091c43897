#include "engine/utils/kvValueObjects.h"

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/math/kvMathMetaField.h"
#include "engine/utils/kvUtilsLibrary.h"

namespace Zuz::Utils {

#define KV_VALUE_OBJECT_REGISTRATION(Name, Field, Kind)                                                      \
    KV_IMPLEMENT_CLASS(Name, ::Zuz::Core::kvObject)                                                          \
    KV_FIELDS(Name)                                                                                          \
    KV_UTILS_LIBRARY_START;                                                                                  \
    KV_FIELD(Field, Kind);                                                                                   \
    KV_FIELDS_END

KV_VALUE_OBJECT_REGISTRATION(kvIntObject, _value, ::Zuz::Core::kvIntMetaField)
KV_VALUE_OBJECT_REGISTRATION(kvFloatObject, _value, ::Zuz::Core::kvFloatMetaField)
KV_VALUE_OBJECT_REGISTRATION(kvBoolObject, _value, ::Zuz::Core::kvBoolMetaField)
KV_VALUE_OBJECT_REGISTRATION(kvVec3fObject, _value, ::Zuz::Math::kvVec3fMetaField)
KV_VALUE_OBJECT_REGISTRATION(kvVec4fObject, _value, ::Zuz::Math::kvVec4fMetaField)
KV_VALUE_OBJECT_REGISTRATION(kvMatrixObject, _m, ::Zuz::Math::kvMatrix44fMetaField)

#define KV_UTILS_OBJECT_LIST(Name, Parent, Element)                                                          \
    KV_IMPLEMENT_CLASS(Name, Parent)                                                                         \
    KV_FIELDS(Name)                                                                                          \
    KV_UTILS_LIBRARY_START;                                                                                  \
    KV_DEFER(Element);                                                                                       \
    KV_FIELDS_END

KV_UTILS_OBJECT_LIST(kvIntObjectList, ::Zuz::Core::kvObjectList, kvIntObject)
KV_UTILS_OBJECT_LIST(kvNonRefCountedIntObjectList, ::Zuz::Core::kvNonRefCountedObjectList, kvIntObject)
KV_UTILS_OBJECT_LIST(kvFloatObjectList, ::Zuz::Core::kvObjectList, kvFloatObject)
KV_UTILS_OBJECT_LIST(kvNonRefCountedFloatObjectList, ::Zuz::Core::kvNonRefCountedObjectList, kvFloatObject)
KV_UTILS_OBJECT_LIST(kvBoolObjectList, ::Zuz::Core::kvObjectList, kvBoolObject)
KV_UTILS_OBJECT_LIST(kvNonRefCountedBoolObjectList, ::Zuz::Core::kvNonRefCountedObjectList, kvBoolObject)
KV_UTILS_OBJECT_LIST(kvVec3fObjectList, ::Zuz::Core::kvObjectList, kvVec3fObject)
KV_UTILS_OBJECT_LIST(kvNonRefCountedVec3fObjectList, ::Zuz::Core::kvNonRefCountedObjectList, kvVec3fObject)
KV_UTILS_OBJECT_LIST(kvVec4fObjectList, ::Zuz::Core::kvObjectList, kvVec4fObject)
KV_UTILS_OBJECT_LIST(kvNonRefCountedVec4fObjectList, ::Zuz::Core::kvNonRefCountedObjectList, kvVec4fObject)
KV_UTILS_OBJECT_LIST(kvMatrixObjectList, ::Zuz::Core::kvObjectList, kvMatrixObject)
KV_UTILS_OBJECT_LIST(kvNonRefCountedMatrixObjectList, ::Zuz::Core::kvNonRefCountedObjectList, kvMatrixObject)

} // namespace Zuz::Utils
