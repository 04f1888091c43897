#include "engine/core/object/kvStructMetaField.h"

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"

namespace Zuz::Core {

KV_IMPLEMENT_FIELD_KIND(kvStructMetaField, kvMetaField)

KV_FIELDS(kvStructMetaField)
if (kvUnsignedShortMetaField* size = KV_REDECLARE_FIELD(_size, kvUnsignedShortMetaField)) {
    size->setDefault(uint16_t(1));
    size->_persistent = false;
}
KV_FIELD(_alignment, kvIntMetaField)->setDefault(1);
kvStructMetaField::k_alignment->_persistent = false;
KV_FIELD(_cppConstructor, kvRawRefMetaField);
KV_FIELD(_cppDestructor, kvRawRefMetaField);
KV_FIELDS_END

kvStructMetaField* kvStructMetaField::setRecord(uint16_t size, int alignment, InPlace constructor,
                                                InPlace destructor) {
    _size = size;
    _alignment = alignment;
    _cppConstructor = constructor;
    _cppDestructor = destructor;
    initDefaultMemory();
    return this;
}

void kvStructMetaField::construct(kvObject* o) {
    if (_cppConstructor)
        _cppConstructor(valueOf(o));
}

void kvStructMetaField::destruct(kvObject* o) {
    if (_cppDestructor)
        _cppDestructor(valueOf(o));
}

void kvStructMetaField::resetByValue(kvObject* o) {
    if (_cppConstructor) {
        if (_cppDestructor)
            _cppDestructor(valueOf(o));
        _cppConstructor(valueOf(o));
        return;
    }
    kvMetaField::resetByValue(o);
}

} // namespace Zuz::Core
