#include "engine/math/kvPlane.h"

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/math/kvMathLibrary.h"
#include "engine/math/kvMathMetaField.h"
#include "engine/math/kvVolumeAccess.h"

namespace Zuz::Math {

using namespace VolumeAccess;
namespace G = VolumeGeometry;

KV_IMPLEMENT_CLASS_EX(kvPlane, kvVolume, false, &kvPlane::userRegister, nullptr)
KV_FIELDS(kvPlane)
KV_MATH_LIBRARY_START;
KV_FIELD(_norm, kvVec3fMetaField);
KV_FIELD(_offset, ::Zuz::Core::kvFloatMetaField);
KV_FIELD(_octant, ::Zuz::Core::kvEnumMetaField)->_getMetaEnumFunction = &getKV_MATH_SPATIAL_REGIONMetaEnum;
KV_FIELDS_END

void kvPlane::userRegister() {
    Core::kvMetaObject* self = _Meta;
    Core::kvMetaObject* boxClass = kvAABox::getClassTypeSafe();
    Core::kvMetaObject* sphereClass = kvSphere::getClassTypeSafe();
    setIntersectionFunction(self, boxClass, &kvPlaneIntersectAABox);
    setContainsFunction(self, boxClass, &kvPlaneContainsAABox);
    setExtendByFunction(self, boxClass, &kvPlaneExtendByAABox);
    setIntersectionFunction(self, sphereClass, &kvPlaneIntersectSphere);
    setContainsFunction(self, sphereClass, &kvPlaneContainsSphere);
    setExtendByFunction(self, sphereClass, &kvPlaneExtendBySphere);
    setIntersectionFunction(self, self, &kvPlaneIntersectPlane);
    setContainsFunction(self, self, &kvPlaneContainsPlane);
    setExtendByFunction(self, self, &kvPlaneExtendByAnyVolume);
    setRayIntersectionFunction(self, &kvPlaneIntersectRay);
    setContainsRayFunction(self, &kvPlaneContainsRay);
    setExtendByRayFunction(self, &kvPlaneExtendByRay);
    setContainsVecFunction(self, &kvPlaneContainsVec);
    setExtendByVecFunction(self, &kvPlaneExtendByVec);
    setTransformFunction(self, &kvPlaneTransform);
    setEmptyFunction(self, &kvPlaneEmpty);
    setIsEmptyFunction(self, &kvPlaneIsEmpty);
    setGetCenterFunction(self, &kvPlaneGetCenter);
}

void kvPlane::setNormal(const kvVec3f& v) {
    G::Plane p = shape();
    G::setNormal(p, v);
    setShape(p);
}
void kvPlane::create(const kvVec3f& point, const kvVec3f& normal) {
    G::Plane p = shape();
    G::create(p, point, normal);
    setShape(p);
}
void kvPlane::create(const kvVec3f& normal, float offset) {
    G::Plane p = shape();
    G::create(p, normal, offset);
    setShape(p);
}
void kvPlane::create(const kvVec3f& p1, const kvVec3f& p2, const kvVec3f& p3) {
    G::Plane p = shape();
    G::create(p, p1, p2, p3);
    setShape(p);
}
void kvPlane::findClosestPoint(const kvVec3f& point, kvVec3f& out) const {
    G::findClosestPoint(shape(), point, out);
}
bool kvPlane::findIntersectionPoint(const kvRay* r, kvVec3f& out) const {
    return r && G::findIntersectionPoint(shape(), r->shape(), out);
}
void kvPlane::transform(const kvMatrix44f& m) {
    kvPlaneTransform(this, m);
}

bool kvPlane::kvPlaneIntersectAABox(const kvVolume* a, const kvVolume* b) {
    return G::intersects(box(b), plane(a));
}
bool kvPlane::kvPlaneIntersectPlane(const kvVolume* a, const kvVolume* b) {
    return G::intersects(plane(a), plane(b));
}
bool kvPlane::kvPlaneIntersectSphere(const kvVolume* a, const kvVolume* b) {
    return G::intersects(sphere(b), plane(a));
}
bool kvPlane::kvPlaneIntersectRay(const kvVolume* a, const kvRay* r) {
    return G::intersects(plane(a), ray(r));
}
KV_MATH_CONTAINMENT_RESULTS kvPlane::kvPlaneContainsAABox(const kvVolume* a, const kvVolume* b) {
    return G::contains(plane(a), box(b));
}
KV_MATH_CONTAINMENT_RESULTS kvPlane::kvPlaneContainsPlane(const kvVolume* a, const kvVolume* b) {
    return G::contains(plane(a), plane(b));
}
KV_MATH_CONTAINMENT_RESULTS kvPlane::kvPlaneContainsSphere(const kvVolume* a, const kvVolume* b) {
    return G::contains(plane(a), sphere(b));
}
KV_MATH_CONTAINMENT_RESULTS kvPlane::kvPlaneContainsRay(const kvVolume* a, const kvRay* r) {
    return G::contains(plane(a), ray(r));
}
KV_MATH_CONTAINMENT_RESULTS kvPlane::kvPlaneContainsVec(const kvVolume* a, const kvVec3f& p) {
    return G::contains(plane(a), p);
}
void kvPlane::kvPlaneExtendByAABox(kvVolume* a, const kvVolume* b) {
    const G::Box other = box(b);
    update<kvPlane>(a, [&](G::Plane& s) { G::extendBy(s, other); });
}
void kvPlane::kvPlaneExtendBySphere(kvVolume* a, const kvVolume* b) {
    const G::Sphere other = sphere(b);
    update<kvPlane>(a, [&](G::Plane& s) { G::extendBy(s, other); });
}
void kvPlane::kvPlaneExtendByRay(kvVolume* a, const kvRay* r) {
    const G::Ray other = ray(r);
    update<kvPlane>(a, [&](G::Plane& s) { G::extendBy(s, other); });
}
void kvPlane::kvPlaneExtendByVec(kvVolume* a, const kvVec3f& p) {
    update<kvPlane>(a, [&](G::Plane& s) { G::extendBy(s, p); });
}
void kvPlane::kvPlaneTransform(kvVolume* a, const kvMatrix44f& m) {
    update<kvPlane>(a, [&](G::Plane& s) { G::transform(s, m); });
}
void kvPlane::kvPlaneGetCenter(const kvVolume* a, kvVec3f& c) {
    c = G::center(plane(a));
}

// Plane projections of the matrices.
template <class Real> void kvTMatrix44<Real>::makeShadowMatrix(const kvPlane* p, const Vec3& light) {
    if (p)
        G::makeShadowMatrix(*this, p->_norm, p->_offset, light);
}
template <class Real> void kvTMatrix44<Real>::makeOrthographicProjection(const kvPlane* p, const Vec3& d) {
    if (p)
        G::makeOrthographicProjection(*this, p->_norm, p->_offset, d);
}
template void kvTMatrix44<float>::makeShadowMatrix(const kvPlane*, const kvVec3f&);
template void kvTMatrix44<double>::makeShadowMatrix(const kvPlane*, const kvVec3d&);
template void kvTMatrix44<float>::makeOrthographicProjection(const kvPlane*, const kvVec3f&);
template void kvTMatrix44<double>::makeOrthographicProjection(const kvPlane*, const kvVec3d&);

} // namespace Zuz::Math
