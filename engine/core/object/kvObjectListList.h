#pragma once

// Object lists whose elements are themselves lists, and the list of meta
// objects; registering one registers its element class first.

#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/core/object/kvStringRefList.h"

namespace Zuz::Core {

KV_OBJECT_LIST_CLASS(kvObjectListList, kvObjectList)
KV_OBJECT_LIST_CLASS(kvBoolListList, kvBoolList)
KV_OBJECT_LIST_CLASS(kvShortListList, kvShortList)
KV_OBJECT_LIST_CLASS(kvUnsignedShortListList, kvUnsignedShortList)
KV_OBJECT_LIST_CLASS(kvIntListList, kvIntList)
KV_OBJECT_LIST_CLASS(kvUnsignedIntListList, kvUnsignedIntList)
KV_OBJECT_LIST_CLASS(kvFloatListList, kvFloatList)
KV_OBJECT_LIST_CLASS(kvPointerListList, kvPointerList)
KV_OBJECT_LIST_CLASS(kvStringRefListList, kvStringRefList)
KV_OBJECT_LIST_CLASS(kvMetaObjectList, kvMetaObject)
KV_OBJECT_LIST_CLASS(kvMetaObjectListList, kvMetaObjectList)

} // namespace Zuz::Core
