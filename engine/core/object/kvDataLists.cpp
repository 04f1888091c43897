#include "engine/core/object/kvDataLists.h"

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"

namespace Zuz::Core {

void kvSetUpListBlockField(kvMemoryRefMetaField* field, kvMetaField* elementKind) {
    if (!field)
        return;
    field->_destruct = true;
    field->_releaseOnCopy = true;
    field->_releaseOnReset = true;
    field->_memSize = 0;
    field->_memType = elementKind;
}

KV_IMPLEMENT_DATA_LIST(kvBoolList, kvDataList, kvBoolMetaField)
KV_IMPLEMENT_DATA_LIST(kvCharList, kvDataList, kvCharMetaField)
KV_IMPLEMENT_DATA_LIST(kvUnsignedCharList, kvDataList, kvUnsignedCharMetaField)
KV_IMPLEMENT_DATA_LIST(kvShortList, kvDataList, kvShortMetaField)
KV_IMPLEMENT_DATA_LIST(kvUnsignedShortList, kvDataList, kvUnsignedShortMetaField)
KV_IMPLEMENT_DATA_LIST(kvIntList, kvDataList, kvIntMetaField)
KV_IMPLEMENT_DATA_LIST(kvUnsignedIntList, kvDataList, kvUnsignedIntMetaField)
KV_IMPLEMENT_DATA_LIST(kvLongList, kvDataList, kvLongMetaField)
KV_IMPLEMENT_DATA_LIST(kvUnsignedLongList, kvDataList, kvUnsignedLongMetaField)
KV_IMPLEMENT_DATA_LIST(kvFloatList, kvDataList, kvFloatMetaField)
KV_IMPLEMENT_DATA_LIST(kvDoubleList, kvDataList, kvDoubleMetaField)
KV_IMPLEMENT_DATA_LIST(kvPointerList, kvDataList, kvRawRefMetaField)

KV_IMPLEMENT_CLASS(kvCharListNoClean, kvCharList)
KV_NO_FIELDS(kvCharListNoClean)
KV_IMPLEMENT_CLASS(kvIntListNoClean, kvIntList)
KV_NO_FIELDS(kvIntListNoClean)
KV_IMPLEMENT_CLASS(kvUnsignedIntListNoClean, kvUnsignedIntList)
KV_NO_FIELDS(kvUnsignedIntListNoClean)

} // namespace Zuz::Core
