#pragma once

// A cube-map texture: six face images made into one cube texture where the
// context offers cube maps, otherwise (or with a face missing) a 2D sphere
// map held in the inherited image. The choice is made at the first apply
// and kept.

#include <cstdint>

#include "engine/attrs/kvTextureAttr.h"

namespace Zuz::Core {
class kvMetaEnum;
}

namespace Zuz::Attrs {

class kvTextureCubeAttr : public kvTextureAttr {
    KV_DECLARE_CLASS(kvTextureCubeAttr)
    KV_ATTR_OVERLOADS

public:
    enum CubeFaceID : int32_t {
        FACE_NEG_X = 0,
        FACE_POS_X = 1,
        FACE_NEG_Y = 2,
        FACE_POS_Y = 3,
        FACE_NEG_Z = 4,
        FACE_POS_Z = 5
    };
    enum ApplyType : int32_t { NOT_SET = 0, CUBE_MAP = 1, SPHERE_MAP = 2 };
    static Core::kvMetaEnum* getCubeFaceIDMetaEnum();
    static Core::kvMetaEnum* getApplyTypeMetaEnum();

    void apply(Gfx::kvVisualContext* vc) override;
    // Drops the images a realised kind no longer needs: the six faces, or
    // the sphere map's image.
    void releaseImage(ApplyType kind);

    Gfx::kvImage* _cubeImage[6] = {};
    int32_t _applyType = NOT_SET;
    int32_t _unused = 0;
    KV_FIELD_HANDLES(_cubeImage, _applyType, _unused)
};

} // namespace Zuz::Attrs
