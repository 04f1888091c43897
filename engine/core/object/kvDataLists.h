#pragma once

// The typed data lists of the engine core, one class per element type.

#include <cstdint>

#include "engine/core/object/kvTDataList.h"

namespace Zuz::Core {

class kvMemoryRefMetaField;
class kvMetaField;
// Gives a list class's own block field the element kind of its list.
void kvSetUpListBlockField(kvMemoryRefMetaField* field, kvMetaField* elementKind);

#define KV_DATA_LIST_CLASS(Name, T)                                                                          \
    class Name : public kvTDataList<T> {                                                                     \
        KV_DECLARE_CLASS(Name)                                                                               \
        KV_FIELD_HANDLES(_data)                                                                              \
    };

#define KV_NO_CLEAN_LIST_CLASS(Name, Parent)                                                                 \
    class Name : public Parent {                                                                             \
        KV_DECLARE_CLASS(Name)                                                                               \
    public:                                                                                                  \
        void clean() override {}                                                                             \
    };

KV_DATA_LIST_CLASS(kvBoolList, bool)
KV_DATA_LIST_CLASS(kvCharList, char)
KV_DATA_LIST_CLASS(kvUnsignedCharList, unsigned char)
KV_DATA_LIST_CLASS(kvShortList, int16_t)
KV_DATA_LIST_CLASS(kvUnsignedShortList, uint16_t)
KV_DATA_LIST_CLASS(kvIntList, int32_t)
KV_DATA_LIST_CLASS(kvUnsignedIntList, uint32_t)
KV_DATA_LIST_CLASS(kvLongList, int64_t)
KV_DATA_LIST_CLASS(kvUnsignedLongList, uint64_t)
KV_DATA_LIST_CLASS(kvFloatList, float)
KV_DATA_LIST_CLASS(kvDoubleList, double)
KV_DATA_LIST_CLASS(kvPointerList, void*)
KV_NO_CLEAN_LIST_CLASS(kvCharListNoClean, kvCharList)
KV_NO_CLEAN_LIST_CLASS(kvIntListNoClean, kvIntList)
KV_NO_CLEAN_LIST_CLASS(kvUnsignedIntListNoClean, kvUnsignedIntList)

} // namespace Zuz::Core

// Registration of a list class whose block holds elements of ElementKind.
#define KV_IMPLEMENT_DATA_LIST(Name, Parent, ElementKind)                                                    \
    KV_IMPLEMENT_CLASS(Name, Parent)                                                                         \
    KV_FIELDS(Name)                                                                                          \
    ::Zuz::Core::kvSetUpListBlockField(KV_REDECLARE_FIELD(_data, ::Zuz::Core::kvMemoryRefMetaField),         \
                                       ElementKind::getMetaField());                                         \
    KV_FIELDS_END
