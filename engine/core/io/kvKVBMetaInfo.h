#pragma once

// What the scene-file reader keeps per class of a file to read its objects by the fast path: the
// class's fields in the order the read handles them, and how many of each group there are.

#include <cstdint>

#include "engine/core/object/kvCompoundMetaField.h"
#include "engine/core/object/kvTDataList.h"

namespace Zuz::Core {

struct kvKVBMetaInfoStruct {
    // The first _persistentCount fields of _mfList are stored in the file, in file order; the next
    // _constructCount are reference fields that construct their target; the next _resetCount take
    // their defaults.
    int32_t _persistentCount;
    int32_t _constructCount;
    int32_t _resetCount;
    kvMetaFieldList* _mfList;
};

class kvKVBMetaInfoStructMetaField : public kvCompoundMetaField {
    KV_DECLARE_FIELD_KIND(kvKVBMetaInfoStructMetaField)

public:
    int computeSize() const override { return int(sizeof(kvKVBMetaInfoStruct)); }
    void arkRegisterCompoundFields(kvMetaFieldList* list) override;
};

// One element per class of a file's meta-object table. The list does not own the field lists:
// whoever fills it releases them (releaseFieldLists).
class kvKVBMetaInfoList : public kvTDataNoOperatorList<kvKVBMetaInfoStruct> {
    KV_DECLARE_CLASS(kvKVBMetaInfoList)

public:
    void releaseFieldLists();
    KV_FIELD_HANDLES(_data)
};

} // namespace Zuz::Core
