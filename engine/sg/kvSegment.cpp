#include "engine/sg/kvSegment.h"

#include "engine/core/object/kvMetaObject.h"

namespace Zuz::Sg {

KV_IMPLEMENT_CLASS(kvSegment, kvGroup)
KV_NO_FIELDS(kvSegment)

} // namespace Zuz::Sg
