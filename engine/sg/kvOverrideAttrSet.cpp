#include "engine/sg/kvOverrideAttrSet.h"

#include "engine/core/object/kvMetaObject.h"

namespace Zuz::Sg {

KV_IMPLEMENT_CLASS(kvOverrideAttrSet, kvAttrSet)
KV_NO_FIELDS(kvOverrideAttrSet)

} // namespace Zuz::Sg
