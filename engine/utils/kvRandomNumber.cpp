#include "engine/utils/kvRandomNumber.h"

#include "engine/core/object/kvArrayMetaField.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/utils/kvUtilsLibrary.h"

namespace Zuz::Utils {

KV_IMPLEMENT_CLASS_EX(kvRandomNumber, ::Zuz::Core::kvObject, true, &kvRandomNumber::userRegister, nullptr)
KV_FIELDS(kvRandomNumber)
KV_UTILS_LIBRARY_START;
KV_FIELDS_END

void kvRandomNumber::userRegister() {
    if (_Meta)
        _Meta->_abstractProxy = &kvMersenneTwisterRandomNumber::getClassTypeSafe;
}

KV_IMPLEMENT_CLASS(kvMersenneTwisterRandomNumber, kvRandomNumber)
KV_FIELDS(kvMersenneTwisterRandomNumber)
KV_UTILS_LIBRARY_START;
KV_FIELD(_mti, ::Zuz::Core::kvIntMetaField);
KV_FIELD(_mt, ::Zuz::Core::kvUnsignedIntArrayMetaField)->setCount(N);
KV_FIELDS_END

Core::kvMetaEnum* kvMersenneTwisterRandomNumber::constants_Meta = nullptr;
Core::kvMetaEnum* kvMersenneTwisterRandomNumber::getconstantsMetaEnum() {
    static const char* const names[] = {"N", "M"};
    static const int values[] = {N, M};
    return Core::kvLazyMetaEnum(&constants_Meta, "constants", names, values, 2);
}

void kvMersenneTwisterRandomNumber::userResetFields(bool full) {
    kvRandomNumber::userResetFields(full);
    seed(kDefaultSeed);
}

} // namespace Zuz::Utils
