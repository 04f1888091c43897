#include "engine/core/object/kvArrayMetaField.h"

#include "engine/core/object/kvFieldDeclarer.h"

namespace Zuz::Core {

#define KV_ARRAY_REGISTRATION(Name, Element)                                                                 \
    KV_IMPLEMENT_FIELD_KIND(Name, Element)                                                                   \
    KV_FIELDS(Name)                                                                                          \
    KV_FIELD(_num, kvIntMetaField)->setDefault(1);                                                           \
    KV_FIELDS_END

KV_ARRAY_REGISTRATION(kvBoolArrayMetaField, kvBoolMetaField)
KV_ARRAY_REGISTRATION(kvCharArrayMetaField, kvCharMetaField)
KV_ARRAY_REGISTRATION(kvUnsignedCharArrayMetaField, kvUnsignedCharMetaField)
KV_ARRAY_REGISTRATION(kvShortArrayMetaField, kvShortMetaField)
KV_ARRAY_REGISTRATION(kvUnsignedShortArrayMetaField, kvUnsignedShortMetaField)
KV_ARRAY_REGISTRATION(kvIntArrayMetaField, kvIntMetaField)
KV_ARRAY_REGISTRATION(kvUnsignedIntArrayMetaField, kvUnsignedIntMetaField)
KV_ARRAY_REGISTRATION(kvLongArrayMetaField, kvLongMetaField)
KV_ARRAY_REGISTRATION(kvUnsignedLongArrayMetaField, kvUnsignedLongMetaField)
KV_ARRAY_REGISTRATION(kvFloatArrayMetaField, kvFloatMetaField)
KV_ARRAY_REGISTRATION(kvDoubleArrayMetaField, kvDoubleMetaField)
KV_ARRAY_REGISTRATION(kvEnumArrayMetaField, kvEnumMetaField)

} // namespace Zuz::Core
