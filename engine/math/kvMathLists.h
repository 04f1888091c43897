#pragma once

// Data lists of math values.

#include "engine/core/object/kvTDataList.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvQuaternionf.h"
#include "engine/math/kvVec2f.h"
#include "engine/math/kvVec3uc.h"
#include "engine/math/kvVec4uc.h"

namespace Zuz::Math {

#define KV_MATH_DATA_LIST(Name, T)                                                                           \
    class Name : public Core::kvTDataNoOperatorList<T> {                                                     \
        KV_DECLARE_CLASS(Name)                                                                               \
        KV_FIELD_HANDLES(_data)                                                                              \
    };

KV_MATH_DATA_LIST(kvVec2fList, kvVec2f)
KV_MATH_DATA_LIST(kvVec3fList, kvVec3f)
KV_MATH_DATA_LIST(kvVec3ucList, kvVec3uc)
KV_MATH_DATA_LIST(kvVec4fList, kvVec4f)
KV_MATH_DATA_LIST(kvVec4ucList, kvVec4uc)
KV_MATH_DATA_LIST(kvQuaternionfList, kvQuaternionf)
KV_MATH_DATA_LIST(kvMatrix44fList, kvMatrix44f)

#undef KV_MATH_DATA_LIST

} // namespace Zuz::Math

#include "engine/core/object/kvObjectList.h"

namespace Zuz::Math {

class kvVolume;
class kvAABox;
class kvRay;

KV_OBJECT_LIST_CLASS(kvVec2fListList, kvVec2fList)
KV_OBJECT_LIST_CLASS(kvVec3fListList, kvVec3fList)
KV_OBJECT_LIST_CLASS(kvVec4fListList, kvVec4fList)
KV_OBJECT_LIST_CLASS(kvQuaternionfListList, kvQuaternionfList)
KV_OBJECT_LIST_CLASS(kvMatrix44fListList, kvMatrix44fList)

} // namespace Zuz::Math
