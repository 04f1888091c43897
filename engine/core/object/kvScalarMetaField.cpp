#include "engine/core/object/kvScalarMetaField.h"

#include <cstdio>
#include <cstring>

#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvRefMetaField.h"

namespace Zuz::Core {

// clang-format off
#define KV_SCALAR_REGISTRATION(X)         \
  KV_IMPLEMENT_FIELD_KIND(X, kvMetaField) \
  KV_NO_FIELDS(X)
// clang-format on

KV_SCALAR_REGISTRATION(kvBoolMetaField)
KV_SCALAR_REGISTRATION(kvCharMetaField)
KV_SCALAR_REGISTRATION(kvUnsignedCharMetaField)
KV_SCALAR_REGISTRATION(kvShortMetaField)
KV_SCALAR_REGISTRATION(kvUnsignedShortMetaField)
KV_SCALAR_REGISTRATION(kvIntMetaField)
KV_SCALAR_REGISTRATION(kvUnsignedIntMetaField)
KV_SCALAR_REGISTRATION(kvLongMetaField)
KV_SCALAR_REGISTRATION(kvUnsignedLongMetaField)
KV_SCALAR_REGISTRATION(kvFloatMetaField)
KV_SCALAR_REGISTRATION(kvDoubleMetaField)

#undef KV_SCALAR_REGISTRATION

KV_IMPLEMENT_FIELD_KIND(kvEnumMetaField, kvMetaField)

KV_FIELDS(kvEnumMetaField)
KV_FIELD(_getMetaEnumFunction, kvRawRefMetaField)->_persistent = false;
KV_FIELDS_END

int kvEnumMetaField::setMemoryByString(void* value, const char* text, kvFieldDirectory*) {
    if (!text)
        return 0;
    int n = 0;
    int used = 0;
    if (std::sscanf(text, "%d%n", &n, &used) >= 1 && used > 0) {
        std::memcpy(value, &n, 4);
        return used;
    }
    kvMetaEnum* metaEnum = _getMetaEnumFunction ? _getMetaEnumFunction() : nullptr;
    int found = 0;
    if (metaEnum && metaEnum->getEnumValue(text, found) == kSuccess) {
        std::memcpy(value, &found, 4);
        return int(std::strlen(text));
    }
    return 0;
}

kvStringRef kvEnumMetaField::getStringFromMemory(const void* value, kvFieldDirectory*) {
    kvMetaEnum* metaEnum = _getMetaEnumFunction ? _getMetaEnumFunction() : nullptr;
    if (!metaEnum)
        return kvStringRef();
    int v;
    std::memcpy(&v, value, 4);
    return metaEnum->getEnumName(v);
}

} // namespace Zuz::Core
