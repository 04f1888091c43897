#include "engine/sg/kvBlendMatrixSelect.h"

#include "engine/sg/kvAnimFields.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Math;
using namespace AnimFields;

KV_IMPLEMENT_CLASS(kvBlendMatrixSelect, kvAttrSet)
KV_FIELDS(kvBlendMatrixSelect)
constructed(KV_OBJECT_FIELD(_blendMatrixIndices, kvIntList));
KV_FIELD(_skeletonTransform, kvMatrix44fMetaField);
KV_FIELD(_skeletonInverseTransform, kvMatrix44fMetaField);
KV_FIELDS_END

} // namespace Zuz::Sg
