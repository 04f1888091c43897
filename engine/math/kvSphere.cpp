#include "engine/math/kvSphere.h"

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/math/kvMathLibrary.h"
#include "engine/math/kvMathMetaField.h"
#include "engine/math/kvVolumeAccess.h"

namespace Zuz::Math {

using namespace VolumeAccess;
namespace G = VolumeGeometry;

KV_IMPLEMENT_CLASS_EX(kvSphere, kvVolume, false, &kvSphere::userRegister, nullptr)
KV_FIELDS(kvSphere)
KV_MATH_LIBRARY_START;
KV_FIELD(_center, kvVec3fMetaField)->setDefault(kvVec3f(0, 0, 0));
KV_FIELD(_radius, ::Zuz::Core::kvFloatMetaField)->setDefault(-1.0f);
KV_FIELDS_END

void kvSphere::userRegister() {
    Core::kvMetaObject* self = _Meta;
    Core::kvMetaObject* boxClass = kvAABox::getClassTypeSafe();
    Core::kvMetaObject* planeClass = kvPlane::getClassTypeSafe();
    setIntersectionFunction(self, boxClass, &kvSphereIntersectAABox);
    setContainsFunction(self, boxClass, &kvSphereContainsAABox);
    setExtendByFunction(self, boxClass, &kvSphereExtendByAABox);
    setIntersectionFunction(self, self, &kvSphereIntersectSphere);
    setContainsFunction(self, self, &kvSphereContainsSphere);
    setExtendByFunction(self, self, &kvSphereExtendBySphere);
    setIntersectionFunction(self, planeClass, &kvSphereIntersectPlane);
    setContainsFunction(self, planeClass, &kvSphereContainsPlane);
    setRayIntersectionFunction(self, &kvSphereIntersectRay);
    setContainsRayFunction(self, &kvSphereContainsRay);
    setExtendByRayFunction(self, &kvSphereExtendByRay);
    setContainsVecFunction(self, &kvSphereContainsVec);
    setExtendByVecFunction(self, &kvSphereExtendByVec);
    setTransformFunction(self, &kvSphereTransform);
    setEmptyFunction(self, &kvSphereEmpty);
    setIsEmptyFunction(self, &kvSphereIsEmpty);
    setGetCenterFunction(self, &kvSphereGetCenter);
}

void kvSphere::transform(const kvMatrix44f& m) {
    kvSphereTransform(this, m);
}

bool kvSphere::kvSphereIntersectAABox(const kvVolume* a, const kvVolume* b) {
    return G::intersects(box(b), sphere(a));
}
bool kvSphere::kvSphereIntersectPlane(const kvVolume* a, const kvVolume* b) {
    return G::intersects(sphere(a), plane(b));
}
bool kvSphere::kvSphereIntersectSphere(const kvVolume* a, const kvVolume* b) {
    return G::intersects(sphere(a), sphere(b));
}
bool kvSphere::kvSphereIntersectRay(const kvVolume* a, const kvRay* r) {
    return G::intersects(sphere(a), ray(r));
}
KV_MATH_CONTAINMENT_RESULTS kvSphere::kvSphereContainsAABox(const kvVolume* a, const kvVolume* b) {
    return G::contains(sphere(a), box(b));
}
KV_MATH_CONTAINMENT_RESULTS kvSphere::kvSphereContainsPlane(const kvVolume* a, const kvVolume* b) {
    return G::contains(sphere(a), plane(b));
}
KV_MATH_CONTAINMENT_RESULTS kvSphere::kvSphereContainsSphere(const kvVolume* a, const kvVolume* b) {
    return G::contains(sphere(a), sphere(b));
}
KV_MATH_CONTAINMENT_RESULTS kvSphere::kvSphereContainsRay(const kvVolume* a, const kvRay* r) {
    return G::contains(sphere(a), ray(r));
}
KV_MATH_CONTAINMENT_RESULTS kvSphere::kvSphereContainsVec(const kvVolume* a, const kvVec3f& p) {
    return G::contains(sphere(a), p);
}
void kvSphere::kvSphereExtendByAABox(kvVolume* a, const kvVolume* b) {
    const G::Box other = box(b);
    update<kvSphere>(a, [&](G::Sphere& s) { G::extendBy(s, other); });
}
void kvSphere::kvSphereExtendBySphere(kvVolume* a, const kvVolume* b) {
    const G::Sphere other = sphere(b);
    update<kvSphere>(a, [&](G::Sphere& s) { G::extendBy(s, other); });
}
void kvSphere::kvSphereExtendByRay(kvVolume* a, const kvRay* r) {
    const G::Ray other = ray(r);
    update<kvSphere>(a, [&](G::Sphere& s) { G::extendBy(s, other); });
}
void kvSphere::kvSphereExtendByVec(kvVolume* a, const kvVec3f& p) {
    update<kvSphere>(a, [&](G::Sphere& s) { G::extendBy(s, p); });
}
void kvSphere::kvSphereTransform(kvVolume* a, const kvMatrix44f& m) {
    update<kvSphere>(a, [&](G::Sphere& s) { G::transform(s, m); });
}
void kvSphere::kvSphereEmpty(kvVolume* a) {
    update<kvSphere>(a, [](G::Sphere& s) { G::empty(s); });
}
bool kvSphere::kvSphereIsEmpty(const kvVolume* a) {
    return G::isEmpty(sphere(a));
}
void kvSphere::kvSphereGetCenter(const kvVolume* a, kvVec3f& c) {
    c = sphere(a).center;
}

} // namespace Zuz::Math
