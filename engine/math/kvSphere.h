#pragma once

#include "engine/math/kvVolume.h"
#include "engine/math/kvVolumeGeometry.h"

namespace Zuz::Math {

// Sphere; empty when the radius is negative (a new sphere is empty).
class kvSphere : public kvVolume {
    KV_DECLARE_CLASS(kvSphere)

public:
    void transform(const kvMatrix44f& m);

    VolumeGeometry::Sphere shape() const { return {_center, _radius}; }
    void setShape(const VolumeGeometry::Sphere& s) { _center = s.center, _radius = s.radius; }

    static void userRegister();

    static bool kvSphereIntersectAABox(const kvVolume* a, const kvVolume* b);
    static bool kvSphereIntersectPlane(const kvVolume* a, const kvVolume* b);
    static bool kvSphereIntersectSphere(const kvVolume* a, const kvVolume* b);
    static bool kvSphereIntersectRay(const kvVolume* a, const kvRay* r);
    static KV_MATH_CONTAINMENT_RESULTS kvSphereContainsAABox(const kvVolume* a, const kvVolume* b);
    static KV_MATH_CONTAINMENT_RESULTS kvSphereContainsPlane(const kvVolume* a, const kvVolume* b);
    static KV_MATH_CONTAINMENT_RESULTS kvSphereContainsSphere(const kvVolume* a, const kvVolume* b);
    static KV_MATH_CONTAINMENT_RESULTS kvSphereContainsRay(const kvVolume* a, const kvRay* r);
    static KV_MATH_CONTAINMENT_RESULTS kvSphereContainsVec(const kvVolume* a, const kvVec3f& p);
    static void kvSphereExtendByAABox(kvVolume* a, const kvVolume* b);
    static void kvSphereExtendBySphere(kvVolume* a, const kvVolume* b);
    static void kvSphereExtendByRay(kvVolume* a, const kvRay* r);
    static void kvSphereExtendByVec(kvVolume* a, const kvVec3f& p);
    static void kvSphereTransform(kvVolume* a, const kvMatrix44f& m);
    static void kvSphereEmpty(kvVolume* a);
    static bool kvSphereIsEmpty(const kvVolume* a);
    static void kvSphereGetCenter(const kvVolume* a, kvVec3f& c);

    kvVec3f _center{0, 0, 0};
    float _radius = -1.0f;
    KV_FIELD_HANDLES(_center, _radius)
};

} // namespace Zuz::Math
