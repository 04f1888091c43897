#include "engine/sg/kvNode.h"

#include "engine/core/kvFieldDeclarer.h"
#include "engine/core/kvRefMetaField.h"

namespace Zuz::Sg {

using namespace Core;

KV_IMPLEMENT_CLASS(kvNode, kvObject)
KV_FIELDS(kvNode)
KV_OBJECT_FIELD(_parentList, kvNonRefCountedObjectList)->_construct = true;
KV_FIELDS_END

} // namespace Zuz::Sg
