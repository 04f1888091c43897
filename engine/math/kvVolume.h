#pragma once

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvTDataList.h"
#include "engine/math/kvMathEnums.h"
#include "engine/math/kvMatrix44f.h"

namespace Zuz::Math {

class kvVolume;
class kvRay;
class kvVolumeList;

using kvIntersectionFunction = bool (*)(const kvVolume*, const kvVolume*);
using kvContainsFunction = KV_MATH_CONTAINMENT_RESULTS (*)(const kvVolume*, const kvVolume*);
using kvExtendByFunction = void (*)(kvVolume*, const kvVolume*);
using kvRayIntersectionFunction = bool (*)(const kvVolume*, const kvRay*);
using kvContainsRayFunction = KV_MATH_CONTAINMENT_RESULTS (*)(const kvVolume*, const kvRay*);
using kvExtendByRayFunction = void (*)(kvVolume*, const kvRay*);
using kvContainsVecFunction = KV_MATH_CONTAINMENT_RESULTS (*)(const kvVolume*, const kvVec3f&);
using kvExtendByVecFunction = void (*)(kvVolume*, const kvVec3f&);
using kvTransformFunction = void (*)(kvVolume*, const kvMatrix44f&);
using kvEmptyFunction = void (*)(kvVolume*);
using kvIsEmptyFunction = bool (*)(const kvVolume*);
using kvGetCenterFunction = void (*)(const kvVolume*, kvVec3f&);

// The twelve function tables: data lists of one function address per entry.
#define KV_VOLUME_FUNCTION_LIST(Name, Function)                                                              \
    class Name : public Core::kvTDataNoOperatorList<Function> {                                              \
        KV_DECLARE_CLASS(Name)                                                                               \
        KV_FIELD_HANDLES(_data)                                                                              \
    };
KV_VOLUME_FUNCTION_LIST(kvIntersectionFunctionList, kvIntersectionFunction)
KV_VOLUME_FUNCTION_LIST(kvContainsFunctionList, kvContainsFunction)
KV_VOLUME_FUNCTION_LIST(kvExtendByFunctionList, kvExtendByFunction)
KV_VOLUME_FUNCTION_LIST(kvRayIntersectionFunctionList, kvRayIntersectionFunction)
KV_VOLUME_FUNCTION_LIST(kvContainsRayFunctionList, kvContainsRayFunction)
KV_VOLUME_FUNCTION_LIST(kvExtendByRayFunctionList, kvExtendByRayFunction)
KV_VOLUME_FUNCTION_LIST(kvContainsVecFunctionList, kvContainsVecFunction)
KV_VOLUME_FUNCTION_LIST(kvExtendByVecFunctionList, kvExtendByVecFunction)
KV_VOLUME_FUNCTION_LIST(kvTransformFunctionList, kvTransformFunction)
KV_VOLUME_FUNCTION_LIST(kvEmptyFunctionList, kvEmptyFunction)
KV_VOLUME_FUNCTION_LIST(kvIsEmptyFunctionList, kvIsEmptyFunction)
KV_VOLUME_FUNCTION_LIST(kvGetCenterFunctionList, kvGetCenterFunction)
#undef KV_VOLUME_FUNCTION_LIST

// Abstract base of the bounding volumes. Operations are not virtual: each is looked up in a table by
// the volume's class index (kept in its class description's _id), or by the pair of classes.
class kvVolume : public Core::kvObject {
    KV_DECLARE_CLASS(kvVolume)

public:
    bool intersect(const kvVolume* other) const;
    bool intersect(const kvRay* ray) const;
    KV_MATH_CONTAINMENT_RESULTS contains(const kvVolume* other) const;
    KV_MATH_CONTAINMENT_RESULTS contains(const kvRay* ray) const;
    KV_MATH_CONTAINMENT_RESULTS contains(const kvVec3f& point) const;
    void extendBy(const kvVolume* other);
    void extendBy(const kvRay* ray);
    void extendBy(const kvVec3f& point);
    void extendBy(const kvVec3f* points, int count);
    void transform(const kvMatrix44f& m);
    void empty();
    bool isEmpty() const;
    void getCenter(kvVec3f& center) const;

    static void registerClass(Core::kvMetaObject* meta);
    // One default volume of every direct volume class, in class-index order, made in the pool.
    static kvVolumeList* getRegisteredVolumesCopy(Core::kvMemoryPool* pool);
    static int pairIndex(int first, int second);

    static kvIntersectionFunction getIntersectionFunction(const Core::kvMetaObject* a,
                                                          const Core::kvMetaObject* b);
    static kvContainsFunction getContainsFunction(const Core::kvMetaObject* a, const Core::kvMetaObject* b);
    static kvExtendByFunction getExtendByFunction(const Core::kvMetaObject* a, const Core::kvMetaObject* b);
    static kvRayIntersectionFunction getRayIntersectionFunction(const Core::kvMetaObject* m);
    static kvContainsRayFunction getContainsRayFunction(const Core::kvMetaObject* m);
    static kvExtendByRayFunction getExtendByRayFunction(const Core::kvMetaObject* m);
    static kvContainsVecFunction getContainsVecFunction(const Core::kvMetaObject* m);
    static kvExtendByVecFunction getExtendByVecFunction(const Core::kvMetaObject* m);
    static kvTransformFunction getTransformFunction(const Core::kvMetaObject* m);
    static kvEmptyFunction getEmptyFunction(const Core::kvMetaObject* m);
    static kvIsEmptyFunction getIsEmptyFunction(const Core::kvMetaObject* m);
    static kvGetCenterFunction getGetCenterFunction(const Core::kvMetaObject* m);

    static void setIntersectionFunction(const Core::kvMetaObject* a, const Core::kvMetaObject* b,
                                        kvIntersectionFunction f);
    static void setContainsFunction(const Core::kvMetaObject* a, const Core::kvMetaObject* b,
                                    kvContainsFunction f);
    static void setExtendByFunction(const Core::kvMetaObject* a, const Core::kvMetaObject* b,
                                    kvExtendByFunction f);
    static void setRayIntersectionFunction(const Core::kvMetaObject* m, kvRayIntersectionFunction f);
    static void setContainsRayFunction(const Core::kvMetaObject* m, kvContainsRayFunction f);
    static void setExtendByRayFunction(const Core::kvMetaObject* m, kvExtendByRayFunction f);
    static void setContainsVecFunction(const Core::kvMetaObject* m, kvContainsVecFunction f);
    static void setExtendByVecFunction(const Core::kvMetaObject* m, kvExtendByVecFunction f);
    static void setTransformFunction(const Core::kvMetaObject* m, kvTransformFunction f);
    static void setEmptyFunction(const Core::kvMetaObject* m, kvEmptyFunction f);
    static void setIsEmptyFunction(const Core::kvMetaObject* m, kvIsEmptyFunction f);
    static void setGetCenterFunction(const Core::kvMetaObject* m, kvGetCenterFunction f);

    static void userRegister();
    static void userUnregister();

    // The defaults of entries nobody filled.
    static bool kvVolumeIntersectVolume(const kvVolume*, const kvVolume*) { return false; }
    static KV_MATH_CONTAINMENT_RESULTS kvVolumeContainsVolume(const kvVolume*, const kvVolume*) {
        return KV_MATH_CONTAINMENT_RESULTS_NONE;
    }
    static void kvVolumeExtendByVolume(kvVolume*, const kvVolume*) {}
    static bool kvVolumeIntersectRay(const kvVolume*, const kvRay*) { return false; }
    static KV_MATH_CONTAINMENT_RESULTS kvVolumeContainsRay(const kvVolume*, const kvRay*) {
        return KV_MATH_CONTAINMENT_RESULTS_NONE;
    }
    static void kvVolumeExtendByRay(kvVolume*, const kvRay*) {}
    static KV_MATH_CONTAINMENT_RESULTS kvVolumeContainsVec(const kvVolume*, const kvVec3f&) {
        return KV_MATH_CONTAINMENT_RESULTS_NONE;
    }
    static void kvVolumeExtendByVec(kvVolume*, const kvVec3f&) {}
    static void kvVolumeTransform(kvVolume*, const kvMatrix44f&) {}
    static void kvVolumeEmpty(kvVolume*) {}
    static bool kvVolumeIsEmpty(const kvVolume*) { return true; }
    static void kvVolumeGetCenter(const kvVolume*, kvVec3f&) {}

    static kvIntersectionFunctionList* _intersectionFunctions;
    static kvContainsFunctionList* _containsFunctions;
    static kvExtendByFunctionList* _extendByFunctions;
    static kvRayIntersectionFunctionList* _rayIntersectionFunctions;
    static kvContainsRayFunctionList* _containsRayFunctions;
    static kvExtendByRayFunctionList* _extendByRayFunctions;
    static kvContainsVecFunctionList* _containsVecFunctions;
    static kvExtendByVecFunctionList* _extendByVecFunctions;
    static kvTransformFunctionList* _transformFunctions;
    static kvEmptyFunctionList* _emptyFunctions;
    static kvIsEmptyFunctionList* _isEmptyFunctions;
    static kvGetCenterFunctionList* _getCenterFunctions;
};

} // namespace Zuz::Math
