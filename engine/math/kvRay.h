#pragma once

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/math/kvVolumeGeometry.h"

namespace Zuz::Math {

// A segment from _pos along the unit direction _dir for _len.
class kvRay : public Core::kvObject {
    KV_DECLARE_CLASS(kvRay)

public:
    enum ISET_SIDES { FRONT_SIDE = 0, BACK_SIDE = 1, BOTH_SIDES = 2 };
    static Core::kvMetaEnum* getISET_SIDESMetaEnum();
    static Core::kvMetaEnum* ISET_SIDES_Meta;

    void make(const kvVec3f& start, const kvVec3f& end);
    void transform(const kvMatrix44f& m);

    VolumeGeometry::Ray shape() const { return {_pos, _dir, _len}; }
    void setShape(const VolumeGeometry::Ray& r) { _pos = r.pos, _dir = r.dir, _len = r.len; }

    kvVec3f _pos{0, 0, 0};
    kvVec3f _dir{0, 0, 1};
    float _len = 0;
    KV_FIELD_HANDLES(_pos, _dir, _len)
};

// The ray-triangle test: the hit distance, or -2, -3 or -4 for a miss.
class kvIntersect : public Core::kvObject {
    KV_DECLARE_CLASS(kvIntersect)

public:
    static float intersectRay(const kvRay* ray, const kvVec3f& p0, const kvVec3f& p1, const kvVec3f& p2,
                              kvVec3f& hit, kvVec3f& normal, unsigned int sides);
};

} // namespace Zuz::Math
