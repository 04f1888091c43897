// Drawing: the arrays of the next draw, the current colour and mask, the
// per-draw set-up of texture parameters, shaders and vertex pointers, and
// the buffer objects and vertex-array ranges the vertex data lives in.

#include <algorithm>

#include "engine/agle/kvAGLEIndexArray.h"
#include "engine/agle/kvAGLESettings.h"
#include "engine/agle/kvAGLEShaders.h"
#include "engine/agle/kvAGLEVertexArray1_1.h"
#include "engine/agle/kvAGLEVisualContext.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvIndexArray.h"

namespace Zuz::Gfx {

using namespace Core;

namespace {
kvAGLEVertexArray1_1* backEndArray(kvVertexArray* array) {
    return array && array->isOfType(kvAGLEVertexArray1_1::getClassMetaSafe())
               ? static_cast<kvAGLEVertexArray1_1*>(array)
               : nullptr;
}

kvAGLEIndexArray* backEndIndices(kvIndexArray* array) {
    return array && array->isOfType(kvAGLEIndexArray::getClassMetaSafe())
               ? static_cast<kvAGLEIndexArray*>(array)
               : nullptr;
}

void colorBytes(uint32_t packed, GLubyte out[4]) {
    out[0] = GLubyte(packed & 0xFFu);
    out[1] = GLubyte((packed >> 8) & 0xFFu);
    out[2] = GLubyte((packed >> 16) & 0xFFu);
    out[3] = GLubyte((packed >> 24) & 0xFFu);
}

const void* offsetPointer(uint32_t offset) {
    return reinterpret_cast<const void*>(uintptr_t(offset));
}
} // namespace

// Arrays, colour and mask.

void kvAGLEVisualContext::setVertexArray(kvVertexArray* array) {
    kvSmartPointerAssign(_pVertexArray, array);
}

void kvAGLEVisualContext::setIndexArray(kvIndexArray* array) {
    kvSmartPointerAssign(_pIndexArray, array);
}

void kvAGLEVisualContext::setPrimLengthArray(kvPrimLengthArray* array) {
    kvSmartPointerAssign(_pStripLengthArray, array);
}

void kvAGLEVisualContext::setColor(const kvVec4f& color) {
    _currentColor = color.packColor(Math::KV_MATH_COLORSPACE_FORMAT_RGBA);
    const GLfloat values[4] = {color.x, color.y, color.z, color.w};
    glColor4fv(values);
}

void kvAGLEVisualContext::setColor(unsigned int packed) {
    _currentColor = packed;
    GLubyte bytes[4];
    colorBytes(_currentColor, bytes);
    glColor4ubv(bytes);
}

void kvAGLEVisualContext::getColor(kvVec4f& color) const {
    const float scale = 1.0f / 255.0f;
    color.x = float(_currentColor & 0xFFu) * scale;
    color.y = float((_currentColor >> 8) & 0xFFu) * scale;
    color.z = float((_currentColor >> 16) & 0xFFu) * scale;
    color.w = float((_currentColor >> 24) & 0xFFu) * scale;
}

// Draws.

void kvAGLEVisualContext::draw(KV_GFX_DRAW type, int count, int first) {
    if (count < 1)
        return;
    GLenum mode = GL_POINTS;
    int sent = 0;
    switch (type) {
    case KV_GFX_DRAW_POINTS:
        mode = GL_POINTS;
        sent = count;
        break;
    case KV_GFX_DRAW_LINES:
        mode = GL_LINES;
        sent = 2 * count;
        break;
    case KV_GFX_DRAW_LINE_STRIP:
        mode = GL_LINE_STRIP;
        sent = count + 1;
        break;
    case KV_GFX_DRAW_TRIANGLES:
        mode = GL_TRIANGLES;
        sent = 3 * count;
        break;
    case KV_GFX_DRAW_TRIANGLE_STRIP:
        mode = GL_TRIANGLE_STRIP;
        sent = count + 2;
        break;
    case KV_GFX_DRAW_TRIANGLE_FAN:
        mode = GL_TRIANGLE_FAN;
        sent = count + 2;
        break;
    default:
        return;
    }
    preDrawSetup(first);
    genericDraw(mode, sent, 0);
    postDrawCleanup();
}

void kvAGLEVisualContext::drawMultiple(KV_GFX_DRAW_MULTIPLE type, int count, int first, int firstLength) {
    GLenum mode = GL_POINTS;
    switch (type) {
    case KV_GFX_DRAW_MULTIPLE_LINE_STRIPS:
        mode = GL_LINE_STRIP;
        break;
    case KV_GFX_DRAW_MULTIPLE_TRIANGLE_STRIPS:
        mode = GL_TRIANGLE_STRIP;
        break;
    case KV_GFX_DRAW_MULTIPLE_TRIANGLE_FANS:
        mode = GL_TRIANGLE_FAN;
        break;
    default:
        mode = GL_POINTS;
        break;
    }
    preDrawSetup(first);
    const uint32_t* lengths =
        _pStripLengthArray ? reinterpret_cast<const uint32_t*>(_pStripLengthArray->_lengthData) : nullptr;
    const int available = _pStripLengthArray ? int(_pStripLengthArray->_numStrips) : 0;
    int at = 0;
    // Only the lengths the array holds are read.
    for (int i = 0; i < count && lengths && firstLength >= 0 && firstLength + i < available; ++i) {
        const int length = int(lengths[firstLength + i]);
        genericDraw(mode, length, at);
        at += length;
    }
    postDrawCleanup();
}

void kvAGLEVisualContext::genericDraw(GLenum mode, int count, int first) {
    gStatVertexCount += count;
    switch (mode) {
    case GL_TRIANGLES:
        gStatMeshCount += count / 3;
        break;
    case GL_QUADS:
        gStatMeshCount += count / 2;
        break;
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
    case GL_QUAD_STRIP:
    case GL_POLYGON:
        gStatMeshCount += count - 2;
        break;
    default:
        break;
    }
    gStatDrawCallCount += 1;
    if (!_currentlyUsingVertexArrays || !_currentDisplayListInfo)
        return;
    const DisplayListInfo& record = *_currentDisplayListInfo;
    kvAGLEIndexArray* indices = backEndIndices(_pIndexArray);
    if (!indices) {
        glDrawArrays(mode, record._vertexOffset + first, count);
        return;
    }
    const bool wide = indices->_dataSize != KV_GFX_INDEX_SIZE_16_BIT;
    const GLenum type = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    const size_t element = size_t(record._indexOffset + first);
    const size_t bytes = element * (wide ? 4u : 2u);
    if (indices->_oglIndexBufferID == -1)
        indices->createIndexBuffer();
    if (indices->_oglIndexBufferID > 0) {
        bindElementBuffer(GLuint(indices->_oglIndexBufferID));
        glDrawElements(mode, count, type, reinterpret_cast<const void*>(bytes));
    } else if (indices->_indexData) {
        bindElementBuffer(0);
        glDrawElements(mode, count, type, indices->_indexData + bytes);
    }
}

void kvAGLEVisualContext::getVAInfo(DisplayListInfo* record, kvAGLEVertexArray1_1* array) {
    record->_vertexMask = _vMask;
    if (array) {
        record->_vertexArray = array;
        const uint32_t effective = array->getVertexFormat()._format & _vMask;
        record->_positionOn = (effective & 1u) != 0;
        record->_normalOn = (effective & 2u) != 0;
        record->_texCoordSetCount = int((effective >> 16) & 15u);
        record->_binormalOn = (effective & kvVertexFormat::kBinormal) != 0;
        record->_tangentOn = (effective & kvVertexFormat::kTangent) != 0;
        record->_colorOn = (effective & 4u) != 0;
        if (_no_VA_color && _bLightingEnabled && getMaterialColorMode() == KV_GFX_MATERIAL_COMPONENT_NONE)
            record->_colorOn = false;
    }
    for (int stage = 0; stage < kStages; ++stage) {
        const bool fed = stage < _iNumTexStages && _texStageEnable[stage] &&
                         _texStageCoordSource[stage] == KV_GFX_TEXTURE_COORD_SOURCE_VERTEX &&
                         _texStageCoordIndex[stage] < record->_texCoordSetCount;
        record->_texCoordOn[stage] = fed;
        record->_texCoordSet[stage] = fed ? _texStageCoordIndex[stage] : 0;
    }
}

bool kvAGLEVisualContext::preDrawSetup(int offset) {
    for (int stage = _iNumTexStages - 1; stage >= 0; --stage) {
        if (!_texStageEnable[stage])
            continue;
        glActiveTexture(GL_TEXTURE0 + _textureSamplerTable[stage]);
        if (_iMaxTexFilterAnisotropy > 0 && _iCurrentTex[stage] >= 0)
            if (Texture* t = texture(_iCurrentTex[stage]))
                glTexParameteri(t->_target, GL_TEXTURE_MAX_ANISOTROPY_EXT, _iMaxTexFilterAnisotropy);
        glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, _fLodBias);
    }
    if (_vertexPipelineMode == KV_GFX_VERTEX_PIPELINE_MODE_SHADER) {
        if (Shader* shader = vertexShader(_currentVertexShaderHandle))
            updateShaderConstants(shader);
        if (_currentVertexShaderHandle != _internalVertexShaderHandle) {
            if (_currentVertexShaderHandle == -1) {
                updateVertexShader(true);
                _internalVertexShaderHandle = -1;
            } else {
                _internalVertexShaderHandle = _currentVertexShaderHandle;
                updateVertexShader(false);
            }
        }
    } else if (_internalVertexShaderHandle >= 0) {
        updateVertexShader(true);
        _internalVertexShaderHandle = -1;
    }
    if (_pixelPipelineMode == KV_GFX_PIXEL_PIPELINE_MODE_SHADER) {
        if (Shader* shader = pixelShader(_currentPixelShaderHandle))
            updateShaderConstants(shader);
        if (_currentPixelShaderHandle != _internalPixelShaderHandle) {
            if (_currentPixelShaderHandle == -1) {
                updatePixelShader(true);
                _internalPixelShaderHandle = -1;
            } else {
                _internalPixelShaderHandle = _currentPixelShaderHandle;
                updatePixelShader(false);
            }
            refreshTextureSamplers();
        }
    } else if (_internalPixelShaderHandle >= 0) {
        updatePixelShader(true);
        _internalPixelShaderHandle = -1;
        refreshTextureSamplers();
    }

    _currentDisplayListInfo = _immediateDisplayListInfo;
    kvAGLEVertexArray1_1* array = backEndArray(_pVertexArray);
    if (!_currentDisplayListInfo) {
        _currentlyUsingVertexArrays = false;
        return true;
    }
    getVAInfo(_currentDisplayListInfo, array);
    if (_vboSupport && _vboInterface && array &&
        array->_vboHandles[array->_vboCurrent % kvAGLEVertexArray1_1::MAX_VERTEX_BUFFERS] == -1)
        _vboInterface->create(array);
    if (_pIndexArray) {
        _currentDisplayListInfo->_indexOffset = offset;
        _currentDisplayListInfo->_vertexOffset = 0;
    } else {
        _currentDisplayListInfo->_vertexOffset = offset;
        _currentDisplayListInfo->_indexOffset = 0;
    }
    if (_vtxBlendEnable && array && array->getVertexFormat().getWeightCount() != 0)
        array->blendVertices(_blendIndex, unsigned(_blendMatricesCount), _blendMatrices, _inverseTranspose);
    // A draw without a vertex array of this back end feeds nothing.
    if (!_vboSupport || !array) {
        _currentlyUsingVertexArrays = false;
        return true;
    }
    Shader* bound = vertexShader(_internalVertexShaderHandle);
    if (!bound || bound->getShaderType() == 1) {
        bindGLPointers();
    } else {
        // A program reads its own attribute arrays: the fixed-function ones go off.
        disableFixedFunctionArrays();
        bound->bindVAPointers(_currentDisplayListInfo, _vMask);
    }
    if (bound && _bBrokenVertexShaderVertexArrayBind) {
        if (_currentDisplayListInfo->_normalOn) {
            glEnable(GL_LIGHTING);
            ++gStatStateChangeCount;
            if (_currentDisplayListInfo->_colorOn) {
                glEnable(GL_COLOR_MATERIAL);
                glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
                gStatStateChangeCount += 2;
            } else {
                glDisable(GL_COLOR_MATERIAL);
                ++gStatStateChangeCount;
            }
        } else {
            glDisable(GL_LIGHTING);
            ++gStatStateChangeCount;
        }
    }
    _currentlyUsingVertexArrays = true;
    return true;
}

void kvAGLEVisualContext::syncArrayBindings() {
    if (_arrayBindings.generation != gAGLEBufferBindingGeneration) {
        _arrayBindings.generation = gAGLEBufferBindingGeneration;
        _arrayBindings.known = false;
        _arrayBindings.elementKnown = false;
    }
}

void kvAGLEVisualContext::bindArrayBuffer(GLuint name) {
    syncArrayBindings();
    if (_arrayBindings.known && _arrayBindings.arrayBuffer == name)
        return;
    glBindBuffer(GL_ARRAY_BUFFER, name);
    _arrayBindings.arrayBuffer = name;
    // Pointers name offsets into the buffer bound when they were set.
    _arrayBindings.vertexPointerSet = false;
    _arrayBindings.normalOffset = -1;
    _arrayBindings.colorOffset = -1;
    for (int64_t& offset : _arrayBindings.texCoordOffset)
        offset = -1;
}

void kvAGLEVisualContext::bindElementBuffer(GLuint name) {
    syncArrayBindings();
    if (_arrayBindings.elementKnown && _arrayBindings.elementBuffer == name)
        return;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    _arrayBindings.elementBuffer = name;
    _arrayBindings.elementKnown = true;
}

void kvAGLEVisualContext::setClientArray(GLenum array, bool on, bool& enabled) {
    if (_arrayBindings.known && enabled == on)
        return;
    if (on)
        glEnableClientState(array);
    else
        glDisableClientState(array);
    enabled = on;
}

void kvAGLEVisualContext::clientActiveStage(int stage) {
    if (_arrayBindings.known && _arrayBindings.clientActiveStage == stage)
        return;
    glClientActiveTexture(GL_TEXTURE0 + GLenum(stage));
    _arrayBindings.clientActiveStage = stage;
}

// Sets only what differs from the state the previous draw left.
void kvAGLEVisualContext::bindGLPointers() {
    DisplayListInfo& record = *_currentDisplayListInfo;
    kvAGLEVertexArray1_1* array = record._vertexArray;
    if (!array || !_vboInterface)
        return;
    if (array->_dirtyFlag != 0)
        _vboInterface->update(array, array->_dirtyFlag);
    const int slot = array->_vboHandles[array->_vboCurrent % kvAGLEVertexArray1_1::MAX_VERTEX_BUFFERS];
    const vboObject* buffer = _vboInterface->get(slot);
    syncArrayBindings();
    bindArrayBuffer(buffer ? buffer->name : 0);

    const bool position = record._positionOn && buffer;
    if (position && !_arrayBindings.vertexPointerSet) {
        glVertexPointer(3, GL_FLOAT, 12, nullptr);
        _arrayBindings.vertexPointerSet = true;
    }
    setClientArray(GL_VERTEX_ARRAY, position, _iVAEnabled);

    const bool normal = record._normalOn && buffer && buffer->normalSize;
    if (normal && _arrayBindings.normalOffset != int64_t(buffer->normalOffset)) {
        glNormalPointer(GL_FLOAT, 12, offsetPointer(buffer->normalOffset));
        _arrayBindings.normalOffset = buffer->normalOffset;
    }
    setClientArray(GL_NORMAL_ARRAY, normal, _iNAEnabled);

    const bool color = record._colorOn && buffer && buffer->colorSize;
    if (color && _arrayBindings.colorOffset != int64_t(buffer->colorOffset)) {
        glColorPointer(4, GL_UNSIGNED_BYTE, 4, offsetPointer(buffer->colorOffset));
        _arrayBindings.colorOffset = buffer->colorOffset;
    }
    setClientArray(GL_COLOR_ARRAY, color, _iCAEnabled);
    if (!color) {
        GLubyte bytes[4];
        colorBytes(_currentColor, bytes);
        glColor4ubv(bytes);
    }

    for (int stage = 0; stage < _iNumTexStages && stage < kStages; ++stage) {
        const int set = record._texCoordSet[stage];
        const bool on =
            record._texCoordOn[stage] && buffer && set >= 0 && set < 8 && buffer->texCoordSize[set];
        const int64_t offset = on ? int64_t(buffer->texCoordOffset[set]) : -1;
        const bool changes = !_arrayBindings.known || _texStageArrayEnable[stage] != on ||
                             (on && _arrayBindings.texCoordOffset[stage] != offset);
        if (!changes)
            continue;
        clientActiveStage(stage);
        if (on && _arrayBindings.texCoordOffset[stage] != offset) {
            glTexCoordPointer(2, GL_FLOAT, 8, offsetPointer(buffer->texCoordOffset[set]));
            _arrayBindings.texCoordOffset[stage] = offset;
        }
        setClientArray(GL_TEXTURE_COORD_ARRAY, on, _texStageArrayEnable[stage]);
    }
    _arrayBindings.known = true;
}

// The arrays stay as they are for the next draw; a buffer filled for this
// draw moves on to the next of a double-buffered array.
void kvAGLEVisualContext::unbindGLPointers() {
    if (_currentDisplayListInfo)
        if (kvAGLEVertexArray1_1* array = _currentDisplayListInfo->_vertexArray)
            if (array->_dirtyFlag != 0) {
                array->_dirtyFlag = 0;
                if (array->_vboCount > 1)
                    array->cycleBuffers();
            }
}

void kvAGLEVisualContext::disableFixedFunctionArrays() {
    syncArrayBindings();
    setClientArray(GL_VERTEX_ARRAY, false, _iVAEnabled);
    setClientArray(GL_NORMAL_ARRAY, false, _iNAEnabled);
    setClientArray(GL_COLOR_ARRAY, false, _iCAEnabled);
    for (int stage = 0; stage < _iNumTexStages && stage < kStages; ++stage)
        if (!_arrayBindings.known || _texStageArrayEnable[stage]) {
            clientActiveStage(stage);
            setClientArray(GL_TEXTURE_COORD_ARRAY, false, _texStageArrayEnable[stage]);
        }
}

void kvAGLEVisualContext::resetVertexArrayState() {
    _arrayBindings.known = false;
    _arrayBindings.elementKnown = false;
    disableFixedFunctionArrays();
    bindArrayBuffer(0);
    bindElementBuffer(0);
    clientActiveStage(0);
    _arrayBindings.known = true;
}

void kvAGLEVisualContext::postDrawCleanup() {
    if (!_currentlyUsingVertexArrays)
        return;
    Shader* bound = vertexShader(_internalVertexShaderHandle);
    if (!bound || bound->getShaderType() == 1)
        unbindGLPointers();
    else
        bound->unbindVAPointers();
    if (bound && _bBrokenVertexShaderVertexArrayBind) {
        setLightingState(_bLightingEnabled);
        setMaterialColorMode(_materialColorMode);
    }
    _currentlyUsingVertexArrays = false;
}

// Buffer objects and vertex-array ranges.

void kvAGLEVisualContext::initVertexBufferObject(kvAGLEVisualContext* context) {
    if (_vboInterface)
        return;
    void* storage = kvCoreHeap::allocate(getInternalMemoryPool(), sizeof(VBOInterface));
    if (!storage)
        return;
    _vboInterface = new (storage) VBOInterface(getListMemoryPool());
    _vboSupport = true;
    VBOInterface::enter(context, _vboInterface);
}

void kvAGLEVisualContext::uninitVertexBufferObject() {
    if (!_vboInterface)
        return;
    VBOInterface::leave(this);
    _vboInterface->~VBOInterface();
    kvCoreHeap::release(_vboInterface);
    _vboInterface = nullptr;
}

void kvAGLEVisualContext::initVertexArrayRange() {
    if (_varInterface || gfxSetting("disableVertexArrayRange", false, true))
        return;
    // The range needs the driver's vertex-array-range entry point.
    if (!kvAGLEGetExtensionFunctions().vertexArrayRangeNV)
        return;
    void* storage = kvCoreHeap::allocate(getInternalMemoryPool(), sizeof(VARInterface));
    if (!storage)
        return;
    _varInterface = new (storage) VARInterface(nullptr);
    if (_varInterface->init(_windowInfo)) {
        _varSupport = true;
    } else {
        _varInterface->~VARInterface();
        kvCoreHeap::release(_varInterface);
        _varInterface = nullptr;
    }
}

void kvAGLEVisualContext::uninitVertexArrayRange() {
    if (!_varInterface)
        return;
    if (_varVertexArrayList) {
        for (int i = _varVertexArrayList->getCount() - 1; i >= 0; --i) {
            auto* array = static_cast<kvAGLEVertexArray1_1*>(_varVertexArrayList->get(i));
            if (array) {
                const int range = array->_varIndex;
                array->freeAbstractVertexArrayMemory();
                for (int s = 0; s < kvVertexArray1_1::kSlotCount; ++s)
                    array->freeSlot(s);
                kvCoreHeap::release(array->_vdata);
                array->_vdata = nullptr;
                array->_numVerts = 0;
                array->_varIndex = -1;
                _varInterface->checkMemoryPoolAndDeleteIfEmpty(range);
            }
            _varVertexArrayList->remove(i);
        }
    }
    _varInterface->~VARInterface();
    kvCoreHeap::release(_varInterface);
    _varInterface = nullptr;
}

void kvAGLEVisualContext::reallocateVertexArrayToRange(kvAGLEVertexArray1_1* array) {
    if (!array || !_varInterface || array->_varIndex >= 0)
        return;
    if (_vtxBlendInSoftware && array->getVertexFormat().getBlendIndexCount() != 0)
        return;
    const bool readable = (array->_usageFlags & KV_GFX_USAGE_WRITE_ONLY) == 0;
    const bool dynamic =
        (array->_usageFlags & (KV_GFX_USAGE_FREQUENT_UPDATES | KV_GFX_USAGE_UPDATE_AFTER_DRAW)) != 0 ||
        _vtxBlendEnable;
    const int index = _varInterface->findVertexArrayRange(array->_vertexBytes, readable, dynamic);
    if (index < 0)
        return;
    kvSmartPointerAssign(array->_memPool, _varInterface->getMemoryPool(index));
    array->_varIndex = index;
    array->reconfigure(array->getVertexFormat(), array->_numVerts, array->_usageFlags, this);
    _varInterface->flushVAR(index);
    if (_varVertexArrayList)
        _varVertexArrayList->append(array);
}

void kvAGLEVisualContext::updateVertexArrayRange() {
    if (!_varInterface)
        return;
    kvAGLEVertexArray1_1* array = backEndArray(_pVertexArray);
    _varInterface->setCurrentVAR(array ? array->_varIndex : -1);
}

} // namespace Zuz::Gfx
