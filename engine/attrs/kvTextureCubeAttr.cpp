#include "engine/attrs/kvTextureCubeAttr.h"

#include "engine/agle/kvAGLEVisualContext.h"
#include "engine/attrs/kvAttrFields.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvImage.h"

namespace Zuz::Attrs {

using namespace Core;
using namespace Gfx;
using namespace Attrs::Fields;

KV_IMPLEMENT_CLASS(kvTextureCubeAttr, kvTextureAttr)
KV_FIELDS(kvTextureCubeAttr)
KV_GFX_OBJECT_ARRAY_FIELD(_cubeImage, kvImage, 6);
enumOf(KV_FIELD(_applyType, kvEnumMetaField), &kvTextureCubeAttr::getApplyTypeMetaEnum,
       kvTextureCubeAttr::NOT_SET);
KV_FIELD(_unused, kvIntMetaField);
KV_FIELDS_END

kvMetaEnum* kvTextureCubeAttr::getCubeFaceIDMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"FACE_NEG_X", "FACE_POS_X", "FACE_NEG_Y",
                                        "FACE_POS_Y", "FACE_NEG_Z", "FACE_POS_Z"};
    static const int values[] = {0, 1, 2, 3, 4, 5};
    return kvLazyMetaEnum(&meta, "CubeFaceID", names, values, 6);
}

kvMetaEnum* kvTextureCubeAttr::getApplyTypeMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"NOT_SET", "CUBE_MAP", "SPHERE_MAP"};
    static const int values[] = {NOT_SET, CUBE_MAP, SPHERE_MAP};
    return kvLazyMetaEnum(&meta, "ApplyType", names, values, 3);
}

void kvTextureCubeAttr::releaseImage(ApplyType kind) {
    if (kind == CUBE_MAP) {
        for (kvImage*& face : _cubeImage)
            kvSmartPointerAssign(face, static_cast<kvImage*>(nullptr));
    } else if (kind == SPHERE_MAP) {
        setImage(nullptr, 0);
    }
}

void kvTextureCubeAttr::apply(kvVisualContext* vc) {
    if (_texId >= 0) {
        kvTextureAttr::apply(vc);
        return;
    }
    switch (_applyType) {
    case NOT_SET:
        _applyType = vc->getCapability(KV_GFX_CAPABILITY_CUBE_MAP_SUPPORT) != 0 && _cubeImage[FACE_NEG_X]
                         ? CUBE_MAP
                         : SPHERE_MAP;
        apply(vc);
        return;
    case CUBE_MAP: {
        for (kvImage* face : _cubeImage)
            if (!face) {
                _applyType = SPHERE_MAP;
                apply(vc);
                return;
            }
        // Cube textures exist only on the OpenGL context.
        auto* gl = vc->isOfType(kvAGLEVisualContext::getClassMeta()) ? static_cast<kvAGLEVisualContext*>(vc)
                                                                     : nullptr;
        const kvImage* first = _cubeImage[FACE_NEG_X];
        const int id = gl ? gl->createTextureCubeEnvMap(
                                int(first->_px), int(first->_py), KV_GFX_TEXTURE_FORMAT(first->_pfmt),
                                KV_GFX_TEXTURE_SOURCE_IMAGE, KV_GFX_TEXTURE_MODE_AUTO_GENERATE_MIPMAPS, 1)
                          : -1;
        if (id < 0) {
            _applyType = SPHERE_MAP;
            apply(vc);
            return;
        }
        _texId = id;
        setVisualContext(vc);
        gl->setTextureSourceCubeEnvMap(_texId, _cubeImage, 0);
        kvTextureAttr::apply(vc);
        return;
    }
    case SPHERE_MAP:
        kvTextureAttr::apply(vc);
        return;
    default:
        return;
    }
}

} // namespace Zuz::Attrs
