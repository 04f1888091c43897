#pragma once

#include "engine/math/kvVolume.h"
#include "engine/math/kvVolumeGeometry.h"

namespace Zuz::Math {

class kvRay;

// The closed half-space of the points p with _norm.p - _offset <= 0.
class kvPlane : public kvVolume {
    KV_DECLARE_CLASS(kvPlane)

public:
    void setNormal(float x, float y, float z) { setNormal(kvVec3f(x, y, z)); }
    void setNormal(const kvVec3f& v);
    void create(const kvVec3f& point, const kvVec3f& normal);
    void create(const kvVec3f& normal, float offset);
    void create(const kvVec3f& p1, const kvVec3f& p2, const kvVec3f& p3);
    void findClosestPoint(const kvVec3f& point, kvVec3f& out) const;
    bool findIntersectionPoint(const kvRay* ray, kvVec3f& out) const;
    void transform(const kvMatrix44f& m);

    VolumeGeometry::Plane shape() const { return {_norm, _offset, _octant}; }
    void setShape(const VolumeGeometry::Plane& p) { _norm = p.norm, _offset = p.offset, _octant = p.octant; }

    static void userRegister();

    static bool kvPlaneIntersectAABox(const kvVolume* a, const kvVolume* b);
    static bool kvPlaneIntersectPlane(const kvVolume* a, const kvVolume* b);
    static bool kvPlaneIntersectSphere(const kvVolume* a, const kvVolume* b);
    static bool kvPlaneIntersectRay(const kvVolume* a, const kvRay* r);
    static KV_MATH_CONTAINMENT_RESULTS kvPlaneContainsAABox(const kvVolume* a, const kvVolume* b);
    static KV_MATH_CONTAINMENT_RESULTS kvPlaneContainsPlane(const kvVolume* a, const kvVolume* b);
    static KV_MATH_CONTAINMENT_RESULTS kvPlaneContainsSphere(const kvVolume* a, const kvVolume* b);
    static KV_MATH_CONTAINMENT_RESULTS kvPlaneContainsRay(const kvVolume* a, const kvRay* r);
    static KV_MATH_CONTAINMENT_RESULTS kvPlaneContainsVec(const kvVolume* a, const kvVec3f& p);
    static void kvPlaneExtendByAnyVolume(kvVolume*, const kvVolume*) {}
    static void kvPlaneExtendByAABox(kvVolume* a, const kvVolume* b);
    static void kvPlaneExtendBySphere(kvVolume* a, const kvVolume* b);
    static void kvPlaneExtendByRay(kvVolume* a, const kvRay* r);
    static void kvPlaneExtendByVec(kvVolume* a, const kvVec3f& p);
    static void kvPlaneTransform(kvVolume* a, const kvMatrix44f& m);
    static void kvPlaneEmpty(kvVolume*) {}
    static bool kvPlaneIsEmpty(const kvVolume*) { return false; }
    static void kvPlaneGetCenter(const kvVolume* a, kvVec3f& c);

    kvVec3f _norm;
    float _offset = 0;
    int _octant = 0;
    KV_FIELD_HANDLES(_norm, _offset, _octant)
};

} // namespace Zuz::Math
