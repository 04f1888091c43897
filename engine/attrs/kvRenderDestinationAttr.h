#pragma once

// Rendering into an off-screen destination or a texture.

#include <cstdint>

#include "engine/attrs/kvAttr.h"

namespace Zuz::Core {
class kvMetaEnum;
}

namespace Zuz::Attrs {

class kvTextureAttr;

class kvRenderDestinationAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvRenderDestinationAttr)
    KV_ATTR_OVERLOADS

public:
    void userDestruct() override;
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext* vc) override;
    void reset() override;

    static Core::kvMetaEnum* getRENDERDESTINATION_CREATE_MODEMetaEnum();
    static Core::kvMetaEnum* getRENDERDESTINATION_TEXTURE_CREATE_MODEMetaEnum();

    int32_t _iCreateMode = 0;
    int32_t _iTexCreateMode = 0;
    int32_t _iRDHandle = -1;
    bool _bEnabled = false;
    int32_t _iPrevRDHandle = -1;
    kvTextureAttr* _pTex = nullptr;
    int32_t _iType = 1;
    int32_t _iSizeX = -1;
    int32_t _iSizeY = -1;
    int32_t _iColorBitCount = -1;
    int32_t _iAlphaBitCount = -1;
    int32_t _iDepthBitCount = -1;
    int32_t _iStencilBitCount = -1;
    Gfx::kvVisualContext* _vc = nullptr;
    KV_FIELD_HANDLES(_iCreateMode, _iTexCreateMode, _iRDHandle, _bEnabled, _iPrevRDHandle, _pTex, _iType,
                     _iSizeX, _iSizeY, _iColorBitCount, _iAlphaBitCount, _iDepthBitCount, _iStencilBitCount,
                     _vc)
};

class kvSetRenderDestinationAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvSetRenderDestinationAttr)
    KV_ATTR_OVERLOADS

public:
    void userDestruct() override;
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext* vc) override;
    void reset() override;

    kvRenderDestinationAttr* _pRDAttr = nullptr;
    KV_FIELD_HANDLES(_pRDAttr)
};

} // namespace Zuz::Attrs
