#include "engine/attrs/kvShaderAttrs.h"

#include <cstring>

#include "engine/agle/kvAGLEVisualContext.h"
#include "engine/attrs/kvAttrFields.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvSmartPointer.h"

namespace Zuz::Attrs {

using namespace Core;
using namespace Gfx;
using namespace Attrs::Fields;

namespace {
// Programs exist only on the OpenGL context.
kvAGLEVisualContext* openGLContext(kvVisualContext* vc) {
    return vc && vc->isOfType(kvAGLEVisualContext::getClassMeta()) ? static_cast<kvAGLEVisualContext*>(vc)
                                                                   : nullptr;
}
} // namespace

KV_IMPLEMENT_CLASS(kvVertexShaderAttr, kvVisualAttribute)
KV_FIELDS(kvVertexShaderAttr)
KV_OBJECT_FIELD(_binaryDefinition, kvUnsignedIntList);
KV_FIELD(_textDefinition, kvStringMetaField);
withDefault(KV_FIELD(_entryPoint, kvStringMetaField), "main");
KV_FIELD(_profile, kvStringMetaField);
KV_OBJECT_FIELD(_dxDeclaration, kvUnsignedIntList);
runTimeHandle(withDefault(KV_FIELD(_vertexShaderHandle, kvIntMetaField), int32_t(-1)));
KV_FIELD(_usageFlags, kvUnsignedIntMetaField);
constructed(KV_OBJECT_FIELD(_trackedElements, kvTrackedElementList));
constructed(KV_OBJECT_FIELD(_stateList, kvGfxShaderConstantList));
constructed(KV_OBJECT_FIELD(_inputList, kvVertexDataList));
constructed(KV_OBJECT_FIELD(_defineList, kvGfxShaderDefineList));
runTimeHandle(KV_OBJECT_FIELD(_visualContext, kvVisualContext));
KV_FIELDS_END

void kvVertexShaderAttr::apply(kvVisualContext* vc) {
    kvAGLEVisualContext* gl = openGLContext(vc);
    if (!gl || _vertexShaderHandle != -1 || !_textDefinition)
        return;
    _vertexShaderHandle = gl->createVertexShader_AGLE(_textDefinition.get(), _inputList, _stateList,
                                                      _entryPoint.get(), _profile.get(), _defineList);
    if (_vertexShaderHandle != -1)
        kvSmartPointerAssign(_visualContext, vc);
}

void kvVertexShaderAttr::reset() {
    if (_vertexShaderHandle == -1)
        return;
    if (_visualContext) {
        if (kvAGLEVisualContext* gl = openGLContext(_visualContext))
            gl->deleteVertexShader_AGLE(_vertexShaderHandle);
        kvSmartPointerAssign(_visualContext, static_cast<kvVisualContext*>(nullptr));
    }
    _vertexShaderHandle = -1;
}

void kvVertexShaderAttr::userResetFields(bool byReference) {
    reset();
    kvVisualAttribute::userResetFields(byReference);
}

void kvVertexShaderAttr::userRelease() {
    reset();
    kvVisualAttribute::userRelease();
}

// ---------------------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvPixelShaderAttr, kvVisualAttribute)
KV_FIELDS(kvPixelShaderAttr)
runTimeHandle(withDefault(KV_FIELD(_iHandle, kvIntMetaField), int32_t(-1)));
runTimeHandle(KV_FIELD(_pData, kvRawRefMetaField));
runTimeHandle(KV_FIELD(_iBytes, kvIntMetaField));
if (auto* context = runTimeHandle(KV_OBJECT_FIELD(_visualContext, kvVisualContext)))
    context->_refCounted = false;
KV_FIELD(_textDefinition, kvStringMetaField);
withDefault(KV_FIELD(_entryPoint, kvStringMetaField), "main");
KV_FIELD(_profile, kvStringMetaField);
constructed(KV_OBJECT_FIELD(_samplerList, kvTextureSamplerSourceList));
constructed(KV_OBJECT_FIELD(_stateList, kvGfxShaderConstantList));
constructed(KV_OBJECT_FIELD(_defineList, kvGfxShaderDefineList));
KV_FIELDS_END

void kvPixelShaderAttr::freeShaderData() {
    if (_pData)
        kvCoreHeap::release(_pData);
    _pData = nullptr;
    _iBytes = 0;
}

void kvPixelShaderAttr::setShaderData(const void* data, int bytes) {
    freeShaderData();
    if (!data || bytes <= 0)
        return;
    _pData = kvCoreHeap::allocate(getMemoryPool(), size_t(bytes));
    if (!_pData)
        return;
    std::memcpy(_pData, data, size_t(bytes));
    _iBytes = bytes;
}

void kvPixelShaderAttr::apply(kvVisualContext* vc) {
    if (_iHandle >= 0)
        return;
    kvAGLEVisualContext* gl = openGLContext(vc);
    if (gl && _textDefinition)
        _iHandle = gl->createPixelShader_AGLE(_textDefinition.get(), _samplerList, _stateList,
                                              _entryPoint.get(), _profile.get(), _defineList);
    if (_iHandle >= 0)
        _visualContext = vc;
}

void kvPixelShaderAttr::reset() {
    if (_iHandle >= 0)
        if (kvAGLEVisualContext* gl = openGLContext(_visualContext))
            gl->deletePixelShader_AGLE(_iHandle);
    _iHandle = -1;
}

void kvPixelShaderAttr::userResetFields(bool byReference) {
    reset();
    freeShaderData();
    kvVisualAttribute::userResetFields(byReference);
}

void kvPixelShaderAttr::userRelease() {
    reset();
    freeShaderData();
    kvVisualAttribute::userRelease();
}

// ---------------------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvVertexShaderBindAttr, kvVisualAttribute)
KV_FIELDS(kvVertexShaderBindAttr)
KV_OBJECT_FIELD(_vertexShader, kvVertexShaderAttr);
KV_FIELDS_END

void kvVertexShaderBindAttr::apply(kvVisualContext* vc) {
    kvAGLEVisualContext* gl = openGLContext(vc);
    if (!gl || !_vertexShader)
        return;
    if (_vertexShader->_vertexShaderHandle == -1)
        _vertexShader->apply(vc);
    if (_vertexShader->_vertexShaderHandle != -1)
        gl->setVertexShader_AGLE(_vertexShader->_vertexShaderHandle);
}

KV_IMPLEMENT_CLASS(kvPixelShaderBindAttr, kvVisualAttribute)
KV_FIELDS(kvPixelShaderBindAttr)
KV_OBJECT_FIELD(_pixelShader, kvPixelShaderAttr);
KV_FIELDS_END

void kvPixelShaderBindAttr::apply(kvVisualContext* vc) {
    kvAGLEVisualContext* gl = openGLContext(vc);
    if (!gl || !_pixelShader)
        return;
    if (_pixelShader->_iHandle < 0)
        _pixelShader->apply(vc);
    if (_pixelShader->_iHandle >= 0)
        gl->setPixelShader_AGLE(_pixelShader->_iHandle);
}

} // namespace Zuz::Attrs
