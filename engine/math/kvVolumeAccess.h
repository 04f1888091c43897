#pragma once

// Shapes of the volume classes as the table functions see them (private to the Math library).

#include "engine/math/kvAABox.h"
#include "engine/math/kvPlane.h"
#include "engine/math/kvRay.h"
#include "engine/math/kvSphere.h"

namespace Zuz::Math::VolumeAccess {

inline VolumeGeometry::Box box(const kvVolume* v) {
    return static_cast<const kvAABox*>(v)->shape();
}
inline VolumeGeometry::Sphere sphere(const kvVolume* v) {
    return static_cast<const kvSphere*>(v)->shape();
}
inline VolumeGeometry::Plane plane(const kvVolume* v) {
    return static_cast<const kvPlane*>(v)->shape();
}
inline VolumeGeometry::Ray ray(const kvRay* r) {
    return r->shape();
}

// Applies a change to a volume's shape and stores it back.
template <class Class, class F> void update(kvVolume* v, F change) {
    Class* object = static_cast<Class*>(v);
    auto shape = object->shape();
    change(shape);
    object->setShape(shape);
}

} // namespace Zuz::Math::VolumeAccess
