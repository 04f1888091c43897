#include "TestClasses.h"

#include "engine/core/object/kvArrayMetaField.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvStringMetaField.h"
#include "engine/core/object/kvStructMetaField.h"

namespace tst {

KV_IMPLEMENT_CLASS(tstLeaf, kvObject)
KV_FIELDS(tstLeaf)
KV_FIELD(_value, kvIntMetaField)->setDefault(5);
KV_FIELD(_label, kvStringMetaField)->setDefault("leaf");
KV_FIELDS_END

KV_IMPLEMENT_CLASS(tstScalars, kvObject)
KV_FIELDS(tstScalars)
KV_FIELD(_flag, kvBoolMetaField)->setDefault(true);
KV_FIELD(_c, kvCharMetaField)->setDefault(char(-3));
KV_FIELD(_uc, kvUnsignedCharMetaField)->setDefault((unsigned char)(200));
KV_FIELD(_s, kvShortMetaField)->setDefault(int16_t(-300));
KV_FIELD(_us, kvUnsignedShortMetaField)->setDefault(uint16_t(40000));
KV_FIELD(_i, kvIntMetaField)->setDefault(42);
KV_FIELD(_ui, kvUnsignedIntMetaField)->setDefault(5u);
KV_FIELD(_l, kvLongMetaField)->setDefault(int64_t(-9000000000));
KV_FIELD(_ul, kvUnsignedLongMetaField)->setDefault(uint64_t(9000000000));
KV_FIELD(_f, kvFloatMetaField)->setDefault(1.5f);
KV_FIELD(_d, kvDoubleMetaField)->setDefault(0.25);
{
    kvEnumMetaField* e = KV_FIELD(_e, kvEnumMetaField);
    e->_getMetaEnumFunction = &kvMetaObject::getValidityMetaEnum;
    e->setDefault(int(kvMetaObject::kFields));
}
KV_FIELDS_END

void* const kRawDefault = reinterpret_cast<void*>(uintptr_t(0x1234));

KV_IMPLEMENT_CLASS(tstEveryKind, tstScalars)
KV_FIELDS(tstEveryKind) {
    kvIntArrayMetaField* ints = KV_FIELD(_ints, kvIntArrayMetaField);
    ints->setCount(3);
    ints->setDefault(7);
    ints->setDefault(2u, 9);
    kvFloatArrayMetaField* floats = KV_FIELD(_floats, kvFloatArrayMetaField);
    floats->setCount(2);
    floats->setDefault(0u, 2.5f);
}
KV_OBJECT_FIELD(_owned, tstLeaf)->_construct = true;
KV_OBJECT_FIELD(_shared, kvObject);
KV_FIELD(_raw, kvRawRefMetaField)->setDefault(kRawDefault);
{
    kvObjectRefArrayMetaField* pair = KV_FIELD(_pair, kvObjectRefArrayMetaField);
    pair->_metaObject = tstLeaf::getClassTypeLazy();
    pair->_num = 2;
    pair->initDefaultMemory();
}
KV_OBJECT_FIELD(_list, kvIntList)->_construct = true;
{
    kvMemoryRefMetaField* block = KV_FIELD(_block, kvMemoryRefMetaField);
    block->_memType = kvIntMetaField::getMetaField();
    block->_construct = true;
    block->_destruct = true;
    block->_memSize = 12;
}
KV_FIELD(_name, kvStringMetaField)->setDefault("start");
{
    kvStringArrayMetaField* names = KV_FIELD(_names, kvStringArrayMetaField);
    names->_num = 2;
    names->setDefault("first", 0);
    names->setDefault("second", 1);
}
{
    const Pair initial{1, 2};
    kvStructMetaField* record = KV_FIELD(_record, kvStructMetaField);
    record->setRecord(sizeof(Pair), alignof(Pair));
    record->setDefaultMemory(&initial);
}
KV_FIELD(_dependency, kvDependencyMetaField);
KV_FIELD(_function, kvVirtualCFuncMetaField)->setDefault(0);
KV_FIELDS_END

} // namespace tst
