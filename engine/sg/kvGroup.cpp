#include "engine/sg/kvGroup.h"

#include "engine/core/kvFieldDeclarer.h"
#include "engine/core/kvRefMetaField.h"

namespace Zuz::Sg {

using namespace Core;

KV_IMPLEMENT_CLASS(kvGroup, kvNode)
KV_FIELDS(kvGroup)
KV_OBJECT_FIELD(_childList, kvObjectList)->_construct = true;
KV_FIELDS_END

} // namespace Zuz::Sg
