#include "engine/attrs/kvTextureFunctionAttr.h"

#include "engine/agle/kvAGLEContextExtensions.h"
#include "engine/agle/kvAGLEVisualContext.h"
#include "engine/attrs/kvAttrFields.h"
#include "engine/attrs/kvAttrRecord.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/gfx/kvCapabilityManager.h"
#include "engine/gfx/kvVisualContext.h"

namespace Zuz::Attrs {

using namespace Core;
using namespace Gfx;
using namespace Attrs::Fields;

kvObject* kvTextureFunctionAttr::_extension = nullptr;

KV_IMPLEMENT_CLASS_EX(kvTextureFunctionAttr, kvVisualAttribute, false, &kvTextureFunctionAttr::userRegister,
                      nullptr)
KV_FIELDS(kvTextureFunctionAttr)
enumOf(KV_FIELD(_mode, kvEnumMetaField), &getkvEnumMetaEnum, 1);
onChange(KV_FIELD(_unitID, kvIntMetaField), &kvTextureFunctionAttr::synchronizeCachedUnitID);
enumOf(KV_FIELD(_arg0, kvEnumMetaField), &kvMultiTextureExt::getTEXTURE_ARGUMENTMetaEnum, 0);
enumOf(KV_FIELD(_arg1, kvEnumMetaField), &kvMultiTextureExt::getTEXTURE_ARGUMENTMetaEnum, 0);
enumOf(KV_FIELD(_type, kvEnumMetaField), &kvMultiTextureExt::getTEXTURE_STAGE_TYPEMetaEnum, 0);
withDefault(KV_FIELD(_call_state, kvUnsignedCharMetaField), uint8_t(2));
enumOf(KV_FIELD(_functionType, kvEnumMetaField), &kvMultiTextureExt::getTEXTURE_FUNCTION_TYPEMetaEnum, 0);
KV_FIELDS_END

// Scene files read and print the mode by the OpenGL back end's names.
void kvTextureFunctionAttr::userRegister() {
    if (auto* mode = static_cast<kvEnumMetaField*>(k_mode))
        mode->_getMetaEnumFunction = &kvAGLEMultiTextureExt::getTEXTURE_FUNCTION_AGLEMetaEnum;
}

kvMetaEnum* kvTextureFunctionAttr::getKV_TEXTURE_FUNCTION_ATTR_TYPEMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"KV_TEXTURE_FUNCTION_ATTR_TYPE_ALL",
                                        "KV_TEXTURE_FUNCTION_ATTR_TYPE_ARGS",
                                        "KV_TEXTURE_FUNCTION_ATTR_TYPE_FUNC"};
    static const int values[] = {0, 1, 2};
    return kvLazyMetaEnum(&meta, "KV_TEXTURE_FUNCTION_ATTR_TYPE", names, values, 3);
}

void kvTextureFunctionAttr::userConstruct() {
    kvVisualAttribute::userConstruct();
    _arg0 = kvMultiTextureExt::KV_MULTITEXTURE_ARGUMENT_TEXTURE;
    _arg1 = kvMultiTextureExt::KV_MULTITEXTURE_ARGUMENT_PREV_STAGE_OUTPUT;
    _type = kvMultiTextureExt::KV_MULTITEXTURE_STAGE_COMBINE2;
    _functionType = kvMultiTextureExt::KV_MULTITEXTURE_FUNCTION_TYPE_COLOR_AND_ALPHA;
}

void kvTextureFunctionAttr::userDestruct() {
    kvMetaObject* meta = getMeta();
    if (!meta || meta->getInstanceCount(true) == 0)
        _extension = nullptr;
    kvVisualAttribute::userDestruct();
}

int kvTextureFunctionAttr::getUnitCount(kvCapabilityManager* caps) {
    return caps ? caps->getCapability(KV_GFX_CAPABILITY_MAX_TEXTURE_STAGES) : 1;
}

void kvTextureFunctionAttr::setStageType(Ext::TEXTURE_STAGE_TYPE type) {
    _call_state = 0;
    _type = type;
}

void kvTextureFunctionAttr::setArgument(int index, Ext::TEXTURE_ARGUMENT argument) {
    if (index == 0)
        _arg0 = argument;
    else
        _arg1 = argument;
    if (_call_state != 0)
        _call_state = 1;
}

void kvTextureFunctionAttr::apply(kvVisualContext* vc) {
    _call_state = 0;
    if (_mode == kvAGLEMultiTextureExt::KV_MULTITEXTURE_FUNCTION_DOTPRODUCT3_RGB &&
        vc->isOfType(kvAGLEVisualContext::getClassMeta())) {
        using C = kvAGLEVisualContext;
        auto* gl = static_cast<C*>(vc);
        gl->setTextureStageFunc_AGLE(_unitID, C::KV_GFX_TEXTURE_FUNCTION_TYPE_COLOR,
                                     C::KV_GFX_TEXTURE_FUNCTION_DOTPRODUCT3_RGB);
        gl->setTextureStageArgument_AGLE(_unitID, C::KV_GFX_TEXTURE_FUNCTION_TYPE_COLOR, C::KV_TEX_ARG_0,
                                         C::KV_TEX_ARG_TEXTURE, C::KV_TEX_ARG_FLAG_NONE);
        gl->setTextureStageArgument_AGLE(_unitID, C::KV_GFX_TEXTURE_FUNCTION_TYPE_COLOR, C::KV_TEX_ARG_1,
                                         C::KV_TEX_ARG_PREV_STAGE_OUTPUT, C::KV_TEX_ARG_FLAG_NONE);
        gl->setTextureStageFunc_AGLE(_unitID, C::KV_GFX_TEXTURE_FUNCTION_TYPE_ALPHA,
                                     C::KV_GFX_TEXTURE_FUNCTION_REPLACE);
        gl->setTextureStageArgument_AGLE(_unitID, C::KV_GFX_TEXTURE_FUNCTION_TYPE_ALPHA, C::KV_TEX_ARG_0,
                                         C::KV_TEX_ARG_PREV_STAGE_OUTPUT, C::KV_TEX_ARG_FLAG_NONE);
        return;
    }
    if (auto* ext = static_cast<kvMultiTextureExt*>(_extension)) {
        const auto f = Ext::TEXTURE_FUNCTION_TYPE(_functionType);
        ext->setTextureStageType(_unitID, f, Ext::TEXTURE_STAGE_TYPE(_type));
        ext->setTextureStageArgument(_unitID, f, 0, Ext::TEXTURE_ARGUMENT(_arg0), 0);
        ext->setTextureStageArgument(_unitID, f, 1, Ext::TEXTURE_ARGUMENT(_arg1), 0);
        ext->setTextureStageFunction(_unitID, f, Ext::TEXTURE_FUNCTION(_mode));
        return;
    }
    vc->setTextureStageFunc(_unitID, KV_GFX_TEXTURE_FUNCTION(_mode));
}

void kvTextureFunctionAttr::synchronizeDefault(kvVisualContext* vc) {
    _mode = vc->getTextureStageFunc(_unitID);
    if (!_extension)
        _extension = vc->getExt("kvMultiTextureExt");
}

bool kvTextureFunctionAttr::compile(void* raw) const {
    auto* p = static_cast<kvDisplayListAttrParameters*>(raw);
    if (p->_compileMode != KV_DISPLAY_LIST_ATTR_COMPILE_ATTRIBUTE)
        return true;
    const bool plain = _arg0 == Ext::KV_MULTITEXTURE_ARGUMENT_TEXTURE &&
                       _arg1 == Ext::KV_MULTITEXTURE_ARGUMENT_PREV_STAGE_OUTPUT &&
                       getStageType() == Ext::KV_MULTITEXTURE_STAGE_COMBINE2 &&
                       getFunctionType() == Ext::KV_MULTITEXTURE_FUNCTION_TYPE_COLOR_AND_ALPHA;
    if (!plain) {
        p->recordDefault(this);
        return true;
    }
    return kvRecord(p, this, KV_DISPLAY_LIST_ATTR_CMD_TEXTURE_FUNCTION, 31, kvOtherModes::nothing,
                    [&](kvDisplayListAttrParameters& q) {
                        q._byte[1] = uint8_t(_unitID);
                        q._byte[2] = uint8_t(_mode);
                    });
}

} // namespace Zuz::Attrs
