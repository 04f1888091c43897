#pragma once

#include "engine/math/kvVolume.h"
#include "engine/math/kvVolumeGeometry.h"

namespace Zuz::Math {

// Axis-aligned box; empty when _min.x > _max.x (a new box is empty).
class kvAABox : public kvVolume {
    KV_DECLARE_CLASS(kvAABox)

public:
    void getCorners(kvVec3f* eight) const { VolumeGeometry::corners(shape(), eight); }
    void getCorner(KV_MATH_SPATIAL_REGION region, kvVec3f& out) const {
        VolumeGeometry::corner(shape(), region, out);
    }
    void transform(const kvMatrix44f& m);

    VolumeGeometry::Box shape() const { return {_min, _max}; }
    void setShape(const VolumeGeometry::Box& b) { _min = b.min, _max = b.max; }

    static void userRegister();

    static bool kvAABoxIntersectAABox(const kvVolume* a, const kvVolume* b);
    static bool kvAABoxIntersectPlane(const kvVolume* a, const kvVolume* b);
    static bool kvAABoxIntersectSphere(const kvVolume* a, const kvVolume* b);
    static bool kvAABoxIntersectRay(const kvVolume* a, const kvRay* r);
    static KV_MATH_CONTAINMENT_RESULTS kvAABoxContainsAABox(const kvVolume* a, const kvVolume* b);
    static KV_MATH_CONTAINMENT_RESULTS kvAABoxContainsPlane(const kvVolume* a, const kvVolume* b);
    static KV_MATH_CONTAINMENT_RESULTS kvAABoxContainsSphere(const kvVolume* a, const kvVolume* b);
    static KV_MATH_CONTAINMENT_RESULTS kvAABoxContainsRay(const kvVolume* a, const kvRay* r);
    static KV_MATH_CONTAINMENT_RESULTS kvAABoxContainsVec(const kvVolume* a, const kvVec3f& p);
    static void kvAABoxExtendByAABox(kvVolume* a, const kvVolume* b);
    static void kvAABoxExtendBySphere(kvVolume* a, const kvVolume* b);
    static void kvAABoxExtendByRay(kvVolume* a, const kvRay* r);
    static void kvAABoxExtendByVec(kvVolume* a, const kvVec3f& p);
    static void kvAABoxTransform(kvVolume* a, const kvMatrix44f& m);
    static void kvAABoxEmpty(kvVolume* a);
    static bool kvAABoxIsEmpty(const kvVolume* a);
    static void kvAABoxGetCenter(const kvVolume* a, kvVec3f& c);

    kvVec3f _min{VolumeGeometry::Fmax, VolumeGeometry::Fmax, VolumeGeometry::Fmax};
    kvVec3f _max{-VolumeGeometry::Fmax, -VolumeGeometry::Fmax, -VolumeGeometry::Fmax};
    KV_FIELD_HANDLES(_min, _max)
};

} // namespace Zuz::Math
