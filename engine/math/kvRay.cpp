#include "engine/math/kvRay.h"

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/math/kvMathLibrary.h"
#include "engine/math/kvMathMetaField.h"

namespace Zuz::Math {

KV_IMPLEMENT_CLASS(kvRay, ::Zuz::Core::kvObject)
KV_FIELDS(kvRay)
KV_MATH_LIBRARY_START;
KV_FIELD(_pos, kvVec3fMetaField)->setDefault(kvVec3f(0, 0, 0));
KV_FIELD(_dir, kvVec3fMetaField)->setDefault(kvVec3f(0, 0, 1));
KV_FIELD(_len, ::Zuz::Core::kvFloatMetaField);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvIntersect, ::Zuz::Core::kvObject)
KV_FIELDS(kvIntersect)
KV_MATH_LIBRARY_START;
KV_FIELDS_END

Core::kvMetaEnum* kvRay::ISET_SIDES_Meta = nullptr;
Core::kvMetaEnum* kvRay::getISET_SIDESMetaEnum() {
    static const char* const names[] = {"FRONT_SIDE", "BACK_SIDE", "BOTH_SIDES"};
    static const int values[] = {FRONT_SIDE, BACK_SIDE, BOTH_SIDES};
    return Core::kvLazyMetaEnum(&ISET_SIDES_Meta, "ISET_SIDES", names, values, 3);
}

void kvRay::make(const kvVec3f& start, const kvVec3f& end) {
    VolumeGeometry::Ray r;
    VolumeGeometry::make(r, start, end);
    setShape(r);
}

void kvRay::transform(const kvMatrix44f& m) {
    VolumeGeometry::Ray r = shape();
    VolumeGeometry::transform(r, m);
    setShape(r);
}

float kvIntersect::intersectRay(const kvRay* ray, const kvVec3f& p0, const kvVec3f& p1, const kvVec3f& p2,
                                kvVec3f& hit, kvVec3f& normal, unsigned int sides) {
    if (!ray)
        return -2.0f;
    return VolumeGeometry::intersectRayTriangle(ray->shape(), p0, p1, p2, hit, normal, sides);
}

} // namespace Zuz::Math
