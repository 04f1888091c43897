#include "engine/sg/kvVertexArrayHelper.h"

#include "engine/core/object/kvMetaObject.h"

namespace Zuz::Sg {

KV_IMPLEMENT_CLASS(kvVertexArrayHelper, Core::kvObject)
KV_NO_FIELDS(kvVertexArrayHelper)

} // namespace Zuz::Sg
