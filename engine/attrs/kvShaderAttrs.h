#pragma once

// Shader programs as attributes: a vertex or pixel shader attribute holds a
// program's text and inputs and creates the program on the OpenGL context at
// its first use; a bind attribute makes that program the current one.

#include <cstdint>

#include "engine/attrs/kvAttr.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvStringRef.h"
#include "engine/gfx/kvCustomState.h"
#include "engine/gfx/kvVertexArray2.h"

namespace Zuz::Attrs {

class kvVertexShaderAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvVertexShaderAttr)
    KV_ATTR_OVERLOADS

public:
    void userRelease() override;
    void userResetFields(bool byReference) override;
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext*) override {}
    void reset() override;

    Core::kvUnsignedIntList* _binaryDefinition = nullptr;
    Core::kvStringRef _textDefinition;
    Core::kvStringRef _entryPoint;
    Core::kvStringRef _profile;
    Core::kvUnsignedIntList* _dxDeclaration = nullptr;
    int32_t _vertexShaderHandle = -1;
    uint32_t _usageFlags = 0;
    Gfx::kvTrackedElementList* _trackedElements = nullptr;
    Gfx::kvGfxShaderConstantList* _stateList = nullptr;
    Gfx::kvVertexDataList* _inputList = nullptr;
    Gfx::kvGfxShaderDefineList* _defineList = nullptr;
    Gfx::kvVisualContext* _visualContext = nullptr;
    KV_FIELD_HANDLES(_binaryDefinition, _textDefinition, _entryPoint, _profile, _dxDeclaration,
                     _vertexShaderHandle, _usageFlags, _trackedElements, _stateList, _inputList, _defineList,
                     _visualContext)
};

class kvPixelShaderAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvPixelShaderAttr)
    KV_ATTR_OVERLOADS

public:
    void userRelease() override;
    void userResetFields(bool byReference) override;
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext*) override {}
    void reset() override;
    // Keeps a private copy of bytes bytes of data (none for null or 0).
    void setShaderData(const void* data, int bytes);

    int32_t _iHandle = -1;
    void* _pData = nullptr;
    int32_t _iBytes = 0;
    Gfx::kvVisualContext* _visualContext = nullptr; // not counted
    Core::kvStringRef _textDefinition;
    Core::kvStringRef _entryPoint;
    Core::kvStringRef _profile;
    Gfx::kvTextureSamplerSourceList* _samplerList = nullptr;
    Gfx::kvGfxShaderConstantList* _stateList = nullptr;
    Gfx::kvGfxShaderDefineList* _defineList = nullptr;
    KV_FIELD_HANDLES(_iHandle, _pData, _iBytes, _visualContext, _textDefinition, _entryPoint, _profile,
                     _samplerList, _stateList, _defineList)

private:
    void freeShaderData();
};

class kvVertexShaderBindAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvVertexShaderBindAttr)
    KV_ATTR_OVERLOADS

public:
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext*) override {}
    kvVertexShaderAttr* _vertexShader = nullptr;
    KV_FIELD_HANDLES(_vertexShader)
};

class kvPixelShaderBindAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvPixelShaderBindAttr)
    KV_ATTR_OVERLOADS

public:
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext*) override {}
    kvPixelShaderAttr* _pixelShader = nullptr;
    KV_FIELD_HANDLES(_pixelShader)
};

} // namespace Zuz::Attrs
