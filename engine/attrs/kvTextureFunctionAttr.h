#pragma once

// How a texture unit combines its texture with the incoming colour.

#include <cstdint>

#include "engine/attrs/kvUnitAttr.h"
#include "engine/gfx/kvContextExtensions.h"

namespace Zuz::Attrs {

class kvTextureFunctionAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvTextureFunctionAttr)
    KV_ATTR_OVERLOADS
    KV_UNIT_ATTR(kvTextureFunctionAttr, _unitID)

public:
    using Ext = Gfx::kvMultiTextureExt;
    enum KV_TEXTURE_FUNCTION_ATTR_TYPE : int32_t {
        KV_TEXTURE_FUNCTION_ATTR_TYPE_ALL = 0,
        KV_TEXTURE_FUNCTION_ATTR_TYPE_ARGS = 1,
        KV_TEXTURE_FUNCTION_ATTR_TYPE_FUNC = 2,
    };
    static Core::kvMetaEnum* getKV_TEXTURE_FUNCTION_ATTR_TYPEMetaEnum();
    static void userRegister();

    void userConstruct() override;
    void userDestruct() override;
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext* vc) override;
    bool compile(void* parameters) const override;
    int getUnitCount(Gfx::kvCapabilityManager* caps) override;

    virtual void setStageType(Ext::TEXTURE_STAGE_TYPE type);
    virtual Ext::TEXTURE_STAGE_TYPE getStageType() const { return Ext::TEXTURE_STAGE_TYPE(_type); }
    virtual void setFunctionType(Ext::TEXTURE_FUNCTION_TYPE type) { _functionType = type; }
    virtual Ext::TEXTURE_FUNCTION_TYPE getFunctionType() const {
        return Ext::TEXTURE_FUNCTION_TYPE(_functionType);
    }
    void setArgument(int index, Ext::TEXTURE_ARGUMENT argument);

    int32_t _mode = 1;
    int32_t _unitID = 0;
    int32_t _arg0 = 3;
    int32_t _arg1 = 0;
    int32_t _type = 2;
    uint8_t _call_state = 2;
    int32_t _functionType = 0;
    KV_FIELD_HANDLES(_mode, _unitID, _arg0, _arg1, _type, _call_state, _functionType)

    static Core::kvObject* _extension; // the context's kvMultiTextureExt
};

} // namespace Zuz::Attrs
