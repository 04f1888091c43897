#include "engine/core/io/kvKVBMetaInfo.h"

#include <cstddef>

#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"

namespace Zuz::Core {

KV_IMPLEMENT_FIELD_KIND(kvKVBMetaInfoStructMetaField, kvCompoundMetaField)
KV_NO_FIELDS(kvKVBMetaInfoStructMetaField)

void kvKVBMetaInfoStructMetaField::arkRegisterCompoundFields(kvMetaFieldList* list) {
    addSubField<kvIntMetaField>(list, "_persistentCount",
                                int(offsetof(kvKVBMetaInfoStruct, _persistentCount)));
    addSubField<kvIntMetaField>(list, "_constructCount", int(offsetof(kvKVBMetaInfoStruct, _constructCount)));
    addSubField<kvIntMetaField>(list, "_resetCount", int(offsetof(kvKVBMetaInfoStruct, _resetCount)));
    if (auto* fields =
            addSubField<kvObjectRefMetaField>(list, "_mfList", int(offsetof(kvKVBMetaInfoStruct, _mfList)))) {
        fields->setTarget(kvMetaFieldList::getClassTypeLazy());
        fields->_refCounted = false;
    }
}

KV_IMPLEMENT_DATA_LIST(kvKVBMetaInfoList, kvDataList, kvKVBMetaInfoStructMetaField)

void kvKVBMetaInfoList::releaseFieldLists() {
    for (int i = 0; i < getCount(); ++i) {
        kvKVBMetaInfoStruct& info = data()[i];
        if (info._mfList)
            info._mfList->decrementRefCount();
        info._mfList = nullptr;
    }
}

} // namespace Zuz::Core
