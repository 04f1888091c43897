#include "engine/core/object/kvObjectListList.h"

#include "engine/core/object/kvFieldDeclarer.h"

namespace Zuz::Core {

KV_IMPLEMENT_OBJECT_LIST(kvObjectListList, kvObjectList, kvObjectList)
KV_IMPLEMENT_OBJECT_LIST(kvBoolListList, kvObjectList, kvBoolList)
KV_IMPLEMENT_OBJECT_LIST(kvShortListList, kvObjectList, kvShortList)
KV_IMPLEMENT_OBJECT_LIST(kvUnsignedShortListList, kvObjectList, kvUnsignedShortList)
KV_IMPLEMENT_OBJECT_LIST(kvIntListList, kvObjectList, kvIntList)
KV_IMPLEMENT_OBJECT_LIST(kvUnsignedIntListList, kvObjectList, kvUnsignedIntList)
KV_IMPLEMENT_OBJECT_LIST(kvFloatListList, kvObjectList, kvFloatList)
KV_IMPLEMENT_OBJECT_LIST(kvPointerListList, kvObjectList, kvPointerList)
KV_IMPLEMENT_OBJECT_LIST(kvStringRefListList, kvObjectList, kvStringRefList)
KV_IMPLEMENT_OBJECT_LIST(kvMetaObjectList, kvObjectList, kvMetaObject)
KV_IMPLEMENT_OBJECT_LIST(kvMetaObjectListList, kvObjectList, kvMetaObjectList)

} // namespace Zuz::Core
