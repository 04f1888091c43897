#include "engine/sg/kvBoundingBoxesMaker.h"

#include "engine/sg/kvAnimFields.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Math;
using namespace AnimFields;

KV_IMPLEMENT_CLASS(kvBoundingBoxesMaker, kvObject)
KV_FIELDS(kvBoundingBoxesMaker)
KV_FIELD(_time, kvLongMetaField)->setDefault(int64_t(-1));
withDefault(KV_FIELD(_useWholeAnimation, kvBoolMetaField), true);
withDefault(KV_FIELD(_setBoundingBoxes, kvBoolMetaField), true);
constructed(KV_OBJECT_FIELD(_skinnedBox, kvAABox));
KV_OBJECT_FIELD(_bboxList, kvObjectStringMap);
withDefault(KV_FIELD(_preserveActorBoxes, kvBoolMetaField), true);
KV_OBJECT_FIELD(_exclusionList, kvStringObj);
KV_OBJECT_FIELD(_metaObjectList, kvMetaObjectList);
KV_OBJECT_FIELD(_actorInfoList, kvActorInfoList);
KV_FIELDS_END

bool kvBoundingBoxesMaker::computeBound(Attrs::kvGeometryAttr* geometry, kvVec3f* min, kvVec3f* max) {
    if (!geometry || !min || !max)
        return false;
    kvVec3f lo, hi;
    geometry->computeBound(&lo, &hi);
    if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z)
        return false;
    *min = lo;
    *max = hi;
    return true;
}

} // namespace Zuz::Sg
