#include "engine/math/kvVolume.h"

#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/math/kvMathLibrary.h"

namespace Zuz::Math {

#define KV_VOLUME_FUNCTION_LIST_REGISTRATION(Name)                                                           \
    KV_IMPLEMENT_CLASS(Name, ::Zuz::Core::kvDataList)                                                        \
    KV_FIELDS(Name)                                                                                          \
    KV_MATH_LIBRARY_START;                                                                                   \
    ::Zuz::Core::kvSetUpListBlockField(KV_REDECLARE_FIELD(_data, ::Zuz::Core::kvMemoryRefMetaField),         \
                                       ::Zuz::Core::kvRawRefMetaField::getMetaField());                      \
    KV_FIELDS_END

KV_VOLUME_FUNCTION_LIST_REGISTRATION(kvIntersectionFunctionList)
KV_VOLUME_FUNCTION_LIST_REGISTRATION(kvContainsFunctionList)
KV_VOLUME_FUNCTION_LIST_REGISTRATION(kvExtendByFunctionList)
KV_VOLUME_FUNCTION_LIST_REGISTRATION(kvRayIntersectionFunctionList)
KV_VOLUME_FUNCTION_LIST_REGISTRATION(kvContainsRayFunctionList)
KV_VOLUME_FUNCTION_LIST_REGISTRATION(kvExtendByRayFunctionList)
KV_VOLUME_FUNCTION_LIST_REGISTRATION(kvContainsVecFunctionList)
KV_VOLUME_FUNCTION_LIST_REGISTRATION(kvExtendByVecFunctionList)
KV_VOLUME_FUNCTION_LIST_REGISTRATION(kvTransformFunctionList)
KV_VOLUME_FUNCTION_LIST_REGISTRATION(kvEmptyFunctionList)
KV_VOLUME_FUNCTION_LIST_REGISTRATION(kvIsEmptyFunctionList)
KV_VOLUME_FUNCTION_LIST_REGISTRATION(kvGetCenterFunctionList)

KV_IMPLEMENT_CLASS_EX(kvVolume, ::Zuz::Core::kvObject, true, &kvVolume::userRegister, nullptr)
KV_FIELDS(kvVolume)
KV_MATH_LIBRARY_START;
KV_FIELDS_END

kvIntersectionFunctionList* kvVolume::_intersectionFunctions = nullptr;
kvContainsFunctionList* kvVolume::_containsFunctions = nullptr;
kvExtendByFunctionList* kvVolume::_extendByFunctions = nullptr;
kvRayIntersectionFunctionList* kvVolume::_rayIntersectionFunctions = nullptr;
kvContainsRayFunctionList* kvVolume::_containsRayFunctions = nullptr;
kvExtendByRayFunctionList* kvVolume::_extendByRayFunctions = nullptr;
kvContainsVecFunctionList* kvVolume::_containsVecFunctions = nullptr;
kvExtendByVecFunctionList* kvVolume::_extendByVecFunctions = nullptr;
kvTransformFunctionList* kvVolume::_transformFunctions = nullptr;
kvEmptyFunctionList* kvVolume::_emptyFunctions = nullptr;
kvIsEmptyFunctionList* kvVolume::_isEmptyFunctions = nullptr;
kvGetCenterFunctionList* kvVolume::_getCenterFunctions = nullptr;

namespace {

template <class List> void create(List*& list) {
    if (!list)
        list = List::_instantiate();
}

template <class List> void drop(List*& list) {
    if (list)
        list->release();
    list = nullptr;
}

// Entries are read only inside the table; a class without an index (never registered as a direct
// volume class) answers with the default.
template <class List, class F> F entry(const List* list, int index, F fallback) {
    if (!list || index < 0 || index >= list->getCount())
        return fallback;
    F f = (*list)[index];
    return f ? f : fallback;
}

int idOf(const Core::kvMetaObject* m) {
    return m ? m->_id : -1;
}

int pairOf(const Core::kvMetaObject* a, const Core::kvMetaObject* b) {
    const int x = idOf(a), y = idOf(b);
    return x < 0 || y < 0 ? -1 : kvVolume::pairIndex(x, y);
}

template <class List, class F> void growClassTable(List* list, int n, int i, F fallback) {
    list->setCount(n);
    list->set(i, fallback);
}

template <class List, class F> void growPairTable(List* list, int n, int i, F fallback) {
    list->setCount(n * n);
    for (int k = i * i; k < n * n; ++k)
        list->set(k, fallback);
}

} // namespace

int kvVolume::pairIndex(int a, int b) {
    return a < b ? b * b + 2 * b - a : a * a + b;
}

void kvVolume::userRegister() {
    create(_intersectionFunctions);
    create(_containsFunctions);
    create(_extendByFunctions);
    create(_rayIntersectionFunctions);
    create(_containsRayFunctions);
    create(_extendByRayFunctions);
    create(_containsVecFunctions);
    create(_extendByVecFunctions);
    create(_transformFunctions);
    create(_emptyFunctions);
    create(_isEmptyFunctions);
    create(_getCenterFunctions);
    Core::kvMetaObject::registerClassDestructor(&kvVolume::userUnregister);
    Core::kvMetaObject::registerClassRegistrationCallback(&kvVolume::registerClass);
}

void kvVolume::userUnregister() {
    drop(_intersectionFunctions);
    drop(_containsFunctions);
    drop(_extendByFunctions);
    drop(_rayIntersectionFunctions);
    drop(_containsRayFunctions);
    drop(_extendByRayFunctions);
    drop(_containsVecFunctions);
    drop(_extendByVecFunctions);
    drop(_transformFunctions);
    drop(_emptyFunctions);
    drop(_isEmptyFunctions);
    drop(_getCenterFunctions);
}

void kvVolume::registerClass(Core::kvMetaObject* meta) {
    Core::kvMetaObject* volume = _Meta;
    if (!meta || !volume || meta == volume || !meta->isOfType(volume) || !_emptyFunctions)
        return;
    const int n = volume->getChildCount();
    const int i = _emptyFunctions->getCount();
    if (i >= n)
        return;
    if (Core::kvMetaObject* child = volume->getChild(i))
        child->_id = i;
    growClassTable(_rayIntersectionFunctions, n, i, &kvVolumeIntersectRay);
    growClassTable(_containsRayFunctions, n, i, &kvVolumeContainsRay);
    growClassTable(_extendByRayFunctions, n, i, &kvVolumeExtendByRay);
    growClassTable(_containsVecFunctions, n, i, &kvVolumeContainsVec);
    growClassTable(_extendByVecFunctions, n, i, &kvVolumeExtendByVec);
    growClassTable(_transformFunctions, n, i, &kvVolumeTransform);
    growClassTable(_emptyFunctions, n, i, &kvVolumeEmpty);
    growClassTable(_isEmptyFunctions, n, i, &kvVolumeIsEmpty);
    growClassTable(_getCenterFunctions, n, i, &kvVolumeGetCenter);
    growPairTable(_intersectionFunctions, n, i, &kvVolumeIntersectVolume);
    growPairTable(_containsFunctions, n, i, &kvVolumeContainsVolume);
    growPairTable(_extendByFunctions, n, i, &kvVolumeExtendByVolume);
}

kvIntersectionFunction kvVolume::getIntersectionFunction(const Core::kvMetaObject* a,
                                                         const Core::kvMetaObject* b) {
    return entry(_intersectionFunctions, pairOf(a, b), &kvVolumeIntersectVolume);
}
kvContainsFunction kvVolume::getContainsFunction(const Core::kvMetaObject* a, const Core::kvMetaObject* b) {
    return entry(_containsFunctions, pairOf(a, b), &kvVolumeContainsVolume);
}
kvExtendByFunction kvVolume::getExtendByFunction(const Core::kvMetaObject* a, const Core::kvMetaObject* b) {
    return entry(_extendByFunctions, pairOf(a, b), &kvVolumeExtendByVolume);
}
kvRayIntersectionFunction kvVolume::getRayIntersectionFunction(const Core::kvMetaObject* m) {
    return entry(_rayIntersectionFunctions, idOf(m), &kvVolumeIntersectRay);
}
kvContainsRayFunction kvVolume::getContainsRayFunction(const Core::kvMetaObject* m) {
    return entry(_containsRayFunctions, idOf(m), &kvVolumeContainsRay);
}
kvExtendByRayFunction kvVolume::getExtendByRayFunction(const Core::kvMetaObject* m) {
    return entry(_extendByRayFunctions, idOf(m), &kvVolumeExtendByRay);
}
kvContainsVecFunction kvVolume::getContainsVecFunction(const Core::kvMetaObject* m) {
    return entry(_containsVecFunctions, idOf(m), &kvVolumeContainsVec);
}
kvExtendByVecFunction kvVolume::getExtendByVecFunction(const Core::kvMetaObject* m) {
    return entry(_extendByVecFunctions, idOf(m), &kvVolumeExtendByVec);
}
kvTransformFunction kvVolume::getTransformFunction(const Core::kvMetaObject* m) {
    return entry(_transformFunctions, idOf(m), &kvVolumeTransform);
}
kvEmptyFunction kvVolume::getEmptyFunction(const Core::kvMetaObject* m) {
    return entry(_emptyFunctions, idOf(m), &kvVolumeEmpty);
}
kvIsEmptyFunction kvVolume::getIsEmptyFunction(const Core::kvMetaObject* m) {
    return entry(_isEmptyFunctions, idOf(m), &kvVolumeIsEmpty);
}
kvGetCenterFunction kvVolume::getGetCenterFunction(const Core::kvMetaObject* m) {
    return entry(_getCenterFunctions, idOf(m), &kvVolumeGetCenter);
}

#define KV_SET_PAIR(Name, Type, List)                                                                        \
    void kvVolume::Name(const Core::kvMetaObject* a, const Core::kvMetaObject* b, Type f) {                  \
        if (List)                                                                                            \
            List->set(pairOf(a, b), f);                                                                      \
    }
#define KV_SET_CLASS(Name, Type, List)                                                                       \
    void kvVolume::Name(const Core::kvMetaObject* m, Type f) {                                               \
        if (List)                                                                                            \
            List->set(idOf(m), f);                                                                           \
    }
KV_SET_PAIR(setIntersectionFunction, kvIntersectionFunction, _intersectionFunctions)
KV_SET_PAIR(setContainsFunction, kvContainsFunction, _containsFunctions)
KV_SET_PAIR(setExtendByFunction, kvExtendByFunction, _extendByFunctions)
KV_SET_CLASS(setRayIntersectionFunction, kvRayIntersectionFunction, _rayIntersectionFunctions)
KV_SET_CLASS(setContainsRayFunction, kvContainsRayFunction, _containsRayFunctions)
KV_SET_CLASS(setExtendByRayFunction, kvExtendByRayFunction, _extendByRayFunctions)
KV_SET_CLASS(setContainsVecFunction, kvContainsVecFunction, _containsVecFunctions)
KV_SET_CLASS(setExtendByVecFunction, kvExtendByVecFunction, _extendByVecFunctions)
KV_SET_CLASS(setTransformFunction, kvTransformFunction, _transformFunctions)
KV_SET_CLASS(setEmptyFunction, kvEmptyFunction, _emptyFunctions)
KV_SET_CLASS(setIsEmptyFunction, kvIsEmptyFunction, _isEmptyFunctions)
KV_SET_CLASS(setGetCenterFunction, kvGetCenterFunction, _getCenterFunctions)
#undef KV_SET_PAIR
#undef KV_SET_CLASS

bool kvVolume::intersect(const kvVolume* other) const {
    return other && getIntersectionFunction(getMeta(), other->getMeta())(this, other);
}
bool kvVolume::intersect(const kvRay* ray) const {
    return ray && getRayIntersectionFunction(getMeta())(this, ray);
}
KV_MATH_CONTAINMENT_RESULTS kvVolume::contains(const kvVolume* other) const {
    return other ? getContainsFunction(getMeta(), other->getMeta())(this, other)
                 : KV_MATH_CONTAINMENT_RESULTS_NONE;
}
KV_MATH_CONTAINMENT_RESULTS kvVolume::contains(const kvRay* ray) const {
    return ray ? getContainsRayFunction(getMeta())(this, ray) : KV_MATH_CONTAINMENT_RESULTS_NONE;
}
KV_MATH_CONTAINMENT_RESULTS kvVolume::contains(const kvVec3f& point) const {
    return getContainsVecFunction(getMeta())(this, point);
}
void kvVolume::extendBy(const kvVolume* other) {
    if (other)
        getExtendByFunction(getMeta(), other->getMeta())(this, other);
}
void kvVolume::extendBy(const kvRay* ray) {
    if (ray)
        getExtendByRayFunction(getMeta())(this, ray);
}
void kvVolume::extendBy(const kvVec3f& point) {
    getExtendByVecFunction(getMeta())(this, point);
}
void kvVolume::extendBy(const kvVec3f* points, int count) {
    if (!points || count <= 0)
        return;
    const kvExtendByVecFunction f = getExtendByVecFunction(getMeta());
    for (int i = 0; i < count; ++i)
        f(this, points[i]);
}
void kvVolume::transform(const kvMatrix44f& m) {
    getTransformFunction(getMeta())(this, m);
}
void kvVolume::empty() {
    getEmptyFunction(getMeta())(this);
}
bool kvVolume::isEmpty() const {
    return getIsEmptyFunction(getMeta())(this);
}
void kvVolume::getCenter(kvVec3f& center) const {
    getGetCenterFunction(getMeta())(this, center);
}

} // namespace Zuz::Math
