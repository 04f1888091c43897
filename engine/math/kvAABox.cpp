#include "engine/math/kvAABox.h"

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/math/kvMathLibrary.h"
#include "engine/math/kvMathMetaField.h"
#include "engine/math/kvVolumeAccess.h"

namespace Zuz::Math {

using namespace VolumeAccess;
namespace G = VolumeGeometry;

KV_IMPLEMENT_CLASS_EX(kvAABox, kvVolume, false, &kvAABox::userRegister, nullptr)
KV_FIELDS(kvAABox)
KV_MATH_LIBRARY_START;
KV_FIELD(_min, kvVec3fMetaField)->setDefault(kvVec3f(G::Fmax, G::Fmax, G::Fmax));
KV_FIELD(_max, kvVec3fMetaField)->setDefault(kvVec3f(-G::Fmax, -G::Fmax, -G::Fmax));
KV_FIELDS_END

void kvAABox::userRegister() {
    Core::kvMetaObject* self = _Meta;
    Core::kvMetaObject* sphereClass = kvSphere::getClassTypeSafe();
    Core::kvMetaObject* planeClass = kvPlane::getClassTypeSafe();
    setIntersectionFunction(self, self, &kvAABoxIntersectAABox);
    setContainsFunction(self, self, &kvAABoxContainsAABox);
    setExtendByFunction(self, self, &kvAABoxExtendByAABox);
    setIntersectionFunction(self, sphereClass, &kvAABoxIntersectSphere);
    setContainsFunction(self, sphereClass, &kvAABoxContainsSphere);
    setExtendByFunction(self, sphereClass, &kvAABoxExtendBySphere);
    setIntersectionFunction(self, planeClass, &kvAABoxIntersectPlane);
    setContainsFunction(self, planeClass, &kvAABoxContainsPlane);
    setRayIntersectionFunction(self, &kvAABoxIntersectRay);
    setContainsRayFunction(self, &kvAABoxContainsRay);
    setExtendByRayFunction(self, &kvAABoxExtendByRay);
    setContainsVecFunction(self, &kvAABoxContainsVec);
    setExtendByVecFunction(self, &kvAABoxExtendByVec);
    setTransformFunction(self, &kvAABoxTransform);
    setEmptyFunction(self, &kvAABoxEmpty);
    setIsEmptyFunction(self, &kvAABoxIsEmpty);
    setGetCenterFunction(self, &kvAABoxGetCenter);
}

void kvAABox::transform(const kvMatrix44f& m) {
    kvAABoxTransform(this, m);
}

bool kvAABox::kvAABoxIntersectAABox(const kvVolume* a, const kvVolume* b) {
    return G::intersects(box(a), box(b));
}
bool kvAABox::kvAABoxIntersectPlane(const kvVolume* a, const kvVolume* b) {
    return G::intersects(box(a), plane(b));
}
bool kvAABox::kvAABoxIntersectSphere(const kvVolume* a, const kvVolume* b) {
    return G::intersects(box(a), sphere(b));
}
bool kvAABox::kvAABoxIntersectRay(const kvVolume* a, const kvRay* r) {
    return G::intersects(box(a), ray(r));
}
KV_MATH_CONTAINMENT_RESULTS kvAABox::kvAABoxContainsAABox(const kvVolume* a, const kvVolume* b) {
    return G::contains(box(a), box(b));
}
KV_MATH_CONTAINMENT_RESULTS kvAABox::kvAABoxContainsPlane(const kvVolume* a, const kvVolume* b) {
    return G::contains(box(a), plane(b));
}
KV_MATH_CONTAINMENT_RESULTS kvAABox::kvAABoxContainsSphere(const kvVolume* a, const kvVolume* b) {
    return G::contains(box(a), sphere(b));
}
KV_MATH_CONTAINMENT_RESULTS kvAABox::kvAABoxContainsRay(const kvVolume* a, const kvRay* r) {
    return G::contains(box(a), ray(r));
}
KV_MATH_CONTAINMENT_RESULTS kvAABox::kvAABoxContainsVec(const kvVolume* a, const kvVec3f& p) {
    return G::contains(box(a), p);
}
void kvAABox::kvAABoxExtendByAABox(kvVolume* a, const kvVolume* b) {
    const G::Box other = box(b);
    update<kvAABox>(a, [&](G::Box& s) { G::extendBy(s, other); });
}
void kvAABox::kvAABoxExtendBySphere(kvVolume* a, const kvVolume* b) {
    const G::Sphere other = sphere(b);
    update<kvAABox>(a, [&](G::Box& s) { G::extendBy(s, other); });
}
void kvAABox::kvAABoxExtendByRay(kvVolume* a, const kvRay* r) {
    const G::Ray other = ray(r);
    update<kvAABox>(a, [&](G::Box& s) { G::extendBy(s, other); });
}
void kvAABox::kvAABoxExtendByVec(kvVolume* a, const kvVec3f& p) {
    update<kvAABox>(a, [&](G::Box& s) { G::extendBy(s, p); });
}
void kvAABox::kvAABoxTransform(kvVolume* a, const kvMatrix44f& m) {
    update<kvAABox>(a, [&](G::Box& s) { G::transform(s, m); });
}
void kvAABox::kvAABoxEmpty(kvVolume* a) {
    update<kvAABox>(a, [](G::Box& s) { G::empty(s); });
}
bool kvAABox::kvAABoxIsEmpty(const kvVolume* a) {
    return G::isEmpty(box(a));
}
void kvAABox::kvAABoxGetCenter(const kvVolume* a, kvVec3f& c) {
    c = G::center(box(a));
}

} // namespace Zuz::Math
