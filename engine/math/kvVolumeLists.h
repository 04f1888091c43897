#pragma once

#include "engine/core/object/kvObjectList.h"
#include "engine/math/kvAABox.h"
#include "engine/math/kvRay.h"
#include "engine/math/kvVolume.h"

namespace Zuz::Math {

KV_OBJECT_LIST_CLASS(kvVolumeList, kvVolume)
KV_OBJECT_LIST_CLASS(kvRayList, kvRay)
KV_OBJECT_LIST_CLASS(kvAABoxList, kvAABox)
KV_NON_REF_COUNTED_OBJECT_LIST_CLASS(kvNonRefCountedAABoxList, kvAABox)

} // namespace Zuz::Math
