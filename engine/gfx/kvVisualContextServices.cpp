// The bodies the abstract visual context supplies itself: the default render
// state, the custom-state registry, vertex blending on the processor, the
// frame-rate display and patch tessellation.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/io/kvOutput.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvCustomState.h"
#include "engine/gfx/kvIndexArray.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/gfx/kvVertexArray2.h"
#include "engine/gfx/kvVisualContext.h"
#include "engine/math/kvMathMetaField.h"

namespace Zuz::Gfx {

using namespace Core;
using Math::kvMatrix44fMetaField;
using Math::kvVec4fMetaField;

// Default render state.

namespace {

int readGfxInt(const char* key, int fallback) {
    int value = fallback;
    if (kvRegistry* registry = kvRegistry::getMainRegistry())
        registry->getValue(kvRegistry::kGfx, key, value, fallback, true);
    return value;
}

bool readGfxBool(const char* key, bool fallback) {
    bool value = fallback;
    if (kvRegistry* registry = kvRegistry::getMainRegistry())
        registry->getValue(kvRegistry::kGfx, key, value, fallback, true);
    return value;
}

} // namespace

void kvVisualContext::resetToDefault(KV_GFX_DEFAULT_STATE groups) {
    const unsigned bits = unsigned(groups);
    if (bits & KV_GFX_DEFAULT_STATE_LIGHTING) {
        setLightingState(false);
        setNormalizeNormalsState(false);
        setSceneAmbient(kvVec4f(0, 0, 0, 0));
    }
    if (bits & KV_GFX_DEFAULT_STATE_MATERIAL) {
        setColor(kvVec4f(1, 1, 1, 1));
        setMaterialShininess(0.0f);
        setMaterialDiffuse(kvVec4f(1, 1, 1, 1));
        setMaterialEmissive(kvVec4f(0, 0, 0, 1));
        setMaterialAmbient(kvVec4f(0, 0, 0, 1));
        setMaterialSpecular(kvVec4f(0, 0, 0, 1));
        setMaterialSpecularState(true);
        setMaterialColorMode(KV_GFX_MATERIAL_COMPONENT_NONE);
    }
    if (bits & KV_GFX_DEFAULT_STATE_TEXTURE) {
        int stages = getCapability(KV_GFX_CAPABILITY_MAX_TEXTURE_STAGES);
        if (stages >= 513 || stages <= 0)
            stages = 1;
        else if (stages > 16)
            stages = 16;
        for (int s = 0; s < stages; ++s) {
            setTextureStageState(s, false);
            setTextureStageFunc(s, KV_GFX_TEXTURE_FUNCTION_MODULATE);
            setTextureStageCoordSource(s, KV_GFX_TEXTURE_COORD_SOURCE_VERTEX, 0);
            setTextureMatrixState(s, false);
        }
    }
    if (bits & KV_GFX_DEFAULT_STATE_BLEND_MODE) {
        setBlendingState(false);
        setBlendingSourceDestination(KV_GFX_BLENDING_FUNCTION_SOURCE_ALPHA,
                                     KV_GFX_BLENDING_FUNCTION_ONE_MINUS_SOURCE_ALPHA);
    }
    if (bits & KV_GFX_DEFAULT_STATE_STENCIL) {
        setStencilState(false);
        setStencilRefVal(0);
        setStencilFunc(KV_GFX_STENCIL_FUNCTION_ALWAYS);
        setStencilReadMask(0xFFFFFFFFu);
        setStencilWriteMask(0xFFFFFFFFu);
        setStencilOps(KV_GFX_STENCIL_OPERATION_KEEP, KV_GFX_STENCIL_OPERATION_KEEP,
                      KV_GFX_STENCIL_OPERATION_KEEP);
    }
    if (bits & KV_GFX_DEFAULT_STATE_FOG) {
        setFogState(false);
        setFogDensity(0.0f);
        setFogMode(KV_GFX_FOG_MODE_EXP2);
        setFogColor(kvVec4f(0, 0, 0, 1));
        setFogNear(1.0f);
        setFogFar(1000.0f);
    }
    if (bits & KV_GFX_DEFAULT_STATE_RENDER_MODE) {
        const int shadingMode = readGfxInt("shadingMode", KV_GFX_SHADING_MODE_SMOOTH);
        setVertexMask(kvVertexComponentFilter(0xFFFFFFFFu));
        setClearColor(kvVec4f(0, 0, 0, 1));
        setClearDepth(1.0f);
        setClearStencil(0);
        setVertexBlendingState(false);
        setViewportClippingState(true);
        setColorMask(true, true, true, true);
        setShadingMode(KV_GFX_SHADING_MODE(shadingMode));
    }
    if (bits & KV_GFX_DEFAULT_STATE_MODES) {
        const bool cullEnable = readGfxBool("cullEnable", false);
        const int cullMode = readGfxInt("cullMode", KV_GFX_CULL_FACE_MODE_BACK);
        const int fillMode = readGfxInt("fillMode", KV_GFX_RENDER_MODE_FILL);
        setAlphaTestState(false);
        setAlphaFunc(KV_GFX_ALPHA_FUNCTION_GEQUAL);
        setAlphaRefValue(0.0f);
        setCullFaceState(cullEnable);
        setCullFaceMode(KV_GFX_CULL_FACE_MODE(cullMode));
        setDepthTestState(true);
        setDepthTestFunction(KV_GFX_DEPTH_TEST_FUNCTION_LEQUAL);
        setDepthWriteState(true);
        setRenderMode(KV_GFX_RENDER_MODE(fillMode));
        setDitherState(false);
        setScissorType(KV_GFX_SCISSOR_TYPE_EQUALS_VIEWPORT);
        for (unsigned s = 0; s < unsigned(KV_GFX_MAX_VERTEX_STREAM_DEFAULT); ++s)
            setVertexArray(static_cast<kvVertexArray2*>(nullptr), s);
    }
}

// Custom-state registry.

namespace {

// Lower case, without underscores.
std::string normalised(const char* name) {
    std::string out;
    for (const char* c = name ? name : ""; *c; ++c) {
        if (*c == '_')
            continue;
        out += char(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
    }
    return out;
}

const char* const kStandardStateNames[kvVisualContext::kFirstCustomStateField] = {
    "constant.zero",
    "constant.blendhelper",
    "material.ambient",
    "material.diffuse",
    "material.specular",
    "material.emission",
    "material.shininess",
    "light.point.ambient",
    "light.point.diffuse",
    "light.point.specular",
    "light.point.ambientmaterial",
    "light.point.diffusematerial",
    "light.point.specularmaterial",
    "light.point.position",
    "light.point.attenuation",
    "light.directional.ambient",
    "light.directional.diffuse",
    "light.directional.specular",
    "light.directional.direction",
    "light.directional.half",
    "light.directional.ambientmaterial",
    "light.directional.diffusematerial",
    "light.directional.specularmaterial",
    "light.spot.ambient",
    "light.spot.diffuse",
    "light.spot.specular",
    "light.spot.position",
    "light.spot.direction",
    "light.spot.attenuation",
    "light.spot.ambientmaterial",
    "light.spot.diffusematerial",
    "light.spot.specularmaterial",
    "lightmodel.sceneambient",
    "lightmodel.sceneambientmaterial",
    "lightmodel.lightingambient",
    "lightmodel.lightingambientnonspot",
    "fog.color",
    "fog.parameters",
    "point.size",
    "point.attenuation",
    "matrix.model",
    "matrix.view",
    "matrix.modelview",
    "matrix.projection",
    "matrix.mvp",
    "matrix.texture",
    "matrix.blending",
};

// Puts object into the first empty entry of list, or appends it; its index.
int placeInFirstHole(kvObjectList* list, kvObject* object) {
    for (int i = 0; i < list->getCount(); ++i) {
        if (!list->get(i)) {
            kvSmartPointerAssign(list->data()[i], object);
            return i;
        }
    }
    list->append(object);
    return list->getCount() - 1;
}

bool isStateValueKind(const kvMetaField* field) {
    return field && (field->isOfType(kvVec4fMetaField::getClassMetaSafe()) ||
                     field->isOfType(kvMatrix44fMetaField::getClassMetaSafe()));
}

} // namespace

int kvVisualContext::registerCustomState(kvCustomState** states, unsigned int count, const char* name) {
    if (!states || count == 0 || !states[0] || !_customStates || !_customFields)
        return -1;
    const std::string collectionName = normalised(name);
    kvCustomStateCollection* collection = kvCustomStateCollection::_instantiate(getMemoryPool());
    if (!collection)
        return -1;
    collection->_name.set(collectionName.c_str());
    if (collectionName.compare(0, 6, "light.") == 0)
        collection->_flags = kvCustomStateCollection::KV_CUSTOM_STATE_COLLECTION_FLAG_LIGHTS;
    for (unsigned i = 0; i < count; ++i)
        collection->append(states[i]);
    const int handle = placeInFirstHole(_customStates, collection);
    collection->release();

    kvMetaObject* stateMeta = states[0]->getMeta();
    for (int i = 0; stateMeta && i < stateMeta->getMetaFieldCount(); ++i) {
        kvMetaField* field = stateMeta->getIndexedMetaField(i);
        if (!isStateValueKind(field))
            continue;
        kvCustomStateField* entry = kvCustomStateField::_instantiate(getMemoryPool());
        if (!entry)
            continue;
        entry->_stateCollectionHandle = uint32_t(handle);
        kvSmartPointerAssign(entry->_stateField, field);
        entry->setName((collectionName + "." + normalised(field->getFieldName())).c_str());
        placeInFirstHole(_customFields, entry);
        entry->release();
    }
    return handle;
}

kvCustomState* kvVisualContext::getStateObject(int handle, unsigned int index) {
    if (!_customStates || handle < 0 || handle >= _customStates->getCount())
        return nullptr;
    kvCustomStateCollection* collection = _customStates->get(handle);
    if (!collection || index >= unsigned(collection->getCount()))
        return nullptr;
    return collection->get(int(index));
}

kvResult kvVisualContext::deleteCustomState(int handle) {
    if (!_customStates || handle < 0 || handle >= _customStates->getCount() || !_customStates->get(handle))
        return Core::kFailure;
    for (int i = 0; _customFields && i < _customFields->getCount(); ++i) {
        kvCustomStateField* field = _customFields->get(i);
        if (field && int(field->_stateCollectionHandle) == handle)
            kvSmartPointerAssign(_customFields->data()[i], static_cast<kvObject*>(nullptr));
    }
    kvSmartPointerAssign(_customStates->data()[handle], static_cast<kvObject*>(nullptr));
    return Core::kSuccess;
}

void kvVisualContext::removeAllCustomStates() {
    if (_customFields) {
        _customFields->setCount(0);
        _customFields->clean();
    }
    if (_customStates) {
        _customStates->setCount(0);
        _customStates->clean();
    }
}

int kvVisualContext::getCustomStateHandle(const char* name) {
    const std::string wanted = normalised(name);
    for (int i = 0; _customStates && i < _customStates->getCount(); ++i) {
        kvCustomStateCollection* collection = _customStates->get(i);
        if (collection && wanted == collection->_name.c_str())
            return i;
    }
    return -1;
}

int kvVisualContext::getStateFieldHandle(const char* name) {
    const std::string wanted = normalised(name);
    for (int i = 0; _customFields && i < _customFields->getCount(); ++i) {
        kvCustomStateField* field = _customFields->get(i);
        if (field && wanted == field->_name.c_str())
            return kFirstCustomStateField + i;
    }
    for (int h = 0; h < kFirstCustomStateField; ++h)
        if (wanted == kStandardStateNames[h])
            return h;
    return -1;
}

int kvVisualContext::getCustomStateHandleFromFieldHandle(int fieldHandle) {
    if (fieldHandle < kFirstCustomStateField)
        return -1;
    const int at = fieldHandle - kFirstCustomStateField;
    if (!_customFields || at >= _customFields->getCount() || !_customFields->get(at))
        return -1;
    return int(_customFields->get(at)->_stateCollectionHandle);
}

kvMetaObject* kvVisualContext::getStateFieldMetaObject(unsigned int fieldHandle) {
    if (fieldHandle < KV_GFX_STATE_MATRIX_MODEL)
        return kvVec4fMetaField::getClassMetaSafe();
    if (fieldHandle < unsigned(kFirstCustomStateField))
        return kvMatrix44fMetaField::getClassMetaSafe();
    const int at = int(fieldHandle) - kFirstCustomStateField;
    if (!_customFields || at >= _customFields->getCount())
        return nullptr;
    kvSmartPointer<kvCustomStateField> field = _customFields->get(at);
    if (!field || !field->_stateField)
        return nullptr;
    return field->_stateField->getMeta();
}

kvVertexDataList* kvVisualContext::createStandardInputList() {
    struct Entry {
        KV_VERTEX_COMPONENT_TYPE type;
        unsigned index;
        unsigned size;
    };
    static const Entry entries[14] = {
        {kvVertexData::KV_VERTEX_COMPONENT_POSITION, 0, 3},
        {kvVertexData::KV_VERTEX_COMPONENT_WEIGHT, 0, 4},
        {kvVertexData::KV_VERTEX_COMPONENT_INDEX, 0, 4},
        {kvVertexData::KV_VERTEX_COMPONENT_NORMAL, 0, 3},
        {kvVertexData::KV_VERTEX_COMPONENT_COLOR, 0, 4},
        {kvVertexData::KV_VERTEX_COMPONENT_SIZE, 0, 4},
        {kvVertexData::KV_VERTEX_COMPONENT_TEXCOORD, 0, 2},
        {kvVertexData::KV_VERTEX_COMPONENT_TEXCOORD, 1, 2},
        {kvVertexData::KV_VERTEX_COMPONENT_TEXCOORD, 2, 2},
        {kvVertexData::KV_VERTEX_COMPONENT_TEXCOORD, 3, 2},
        {kvVertexData::KV_VERTEX_COMPONENT_TEXCOORD, 4, 2},
        {kvVertexData::KV_VERTEX_COMPONENT_TEXCOORD, 5, 2},
        {kvVertexData::KV_VERTEX_COMPONENT_BINORMAL, 0, 4},
        {kvVertexData::KV_VERTEX_COMPONENT_TANGENT, 0, 4},
    };
    kvVertexDataList* list = kvVertexDataList::_instantiate(getMemoryPool());
    if (!list)
        return nullptr;
    for (int i = 0; i < 14; ++i) {
        kvVertexData* data = kvVertexData::_instantiate(getMemoryPool());
        if (!data)
            continue;
        data->_componentType = entries[i].type;
        data->_componentIndex = entries[i].index;
        data->_componentSize = entries[i].size;
        data->_userID = i;
        list->append(data);
        data->release();
    }
    return list;
}

kvTextureSamplerSourceList* kvVisualContext::createStandardSamplerList() {
    kvTextureSamplerSourceList* list = kvTextureSamplerSourceList::_instantiate(getMemoryPool());
    if (!list)
        return nullptr;
    const int stages = getCapability(KV_GFX_CAPABILITY_MAX_TEXTURE_STAGES);
    for (int i = 0; i < stages; ++i) {
        kvTextureSamplerSource* source = kvTextureSamplerSource::_instantiate(getMemoryPool());
        if (!source)
            continue;
        source->_textureUnit = uint32_t(i);
        source->_samplerNumber = uint32_t(i);
        list->append(source);
        source->release();
    }
    return list;
}

// Vertex-blending matrices and blending on the processor.

namespace {

// The matrix that carries normals: inverse, translation dropped, transposed.
kvMatrix44f normalMatrix(const kvMatrix44f& m, bool dropTranslation) {
    kvMatrix44f inverse;
    inverse.invert(m);
    if (dropTranslation)
        inverse.setTranslation(kvVec3f(0.0f, 0.0f, 0.0f));
    inverse.transpose();
    return inverse;
}

} // namespace

void kvVisualContext::setBlendingMatrices(unsigned int count, const kvMatrix44f* matrices) {
    _blendMatricesCount = int(count);
    _blendMatrices = matrices;
    if (count > _inverseTransposeCount) {
        kvCoreHeap::release(_inverseTranspose);
        _inverseTranspose =
            static_cast<kvMatrix44f*>(kvCoreHeap::allocateAligned(getMemoryPool(), size_t(count) * 64, 16));
        _inverseTransposeCount = _inverseTranspose ? count : 0;
    }
    for (unsigned i = 0; _inverseTranspose && matrices && i < count; ++i)
        _inverseTranspose[i] = normalMatrix(matrices[i], true);
    ++_blendIndex;
}

kvVertexArray* kvVisualContext::softwareBlendVertex(const kvVertexArray* source) {
    if (!source)
        return nullptr;
    kvVertexArray* out = kvVertexArray::_instantiateFromPool(getVertexMemoryPool());
    if (!out)
        return nullptr;
    const kvVertexFormat in = source->getVertexFormat();
    const kvVertexFormat format(in._format & ~0xFF0u);
    const unsigned n = source->_numVerts;
    out->configure(format, n, source->_usageFlags, this);
    if (format.hasColor())
        for (unsigned v = 0; v < n; ++v)
            out->setColor(v, source->getColor(v));
    for (unsigned set = 0; set < format.getTextureCoordCount(); ++set)
        for (unsigned v = 0; v < n; ++v) {
            kvVec2f uv;
            source->getTextureCoord(set, v, uv);
            out->setTextureCoord(set, v, uv);
        }
    const unsigned w = in.getWeightCount();
    for (unsigned v = 0; v < n; ++v) {
        kvVec3f p0;
        source->getPosition(v, p0);
        kvVec3f p = p0;
        for (unsigned j = 0; j < w; ++j) {
            const float a = source->getWeight(j, v);
            if (!(a > 0.0f) || !_blendMatrices)
                continue;
            kvVec3f q;
            q.transformPoint(p0, _blendMatrices[source->getBlendMatrixIndex(j, v)]);
            p = p + (q - p0) * a;
        }
        out->setPosition(v, p);
    }
    if (format.hasNormal()) {
        const size_t bytes = size_t(_blendMatricesCount > 0 ? _blendMatricesCount : 0) * sizeof(kvMatrix44f);
        kvMatrix44f* normals = bytes ? static_cast<kvMatrix44f*>(kvCoreHeap::allocate(
                                           kvGetMemoryPool(kKVMemoryPoolTemporary), bytes))
                                     : nullptr;
        for (int k = 0; normals && _blendMatrices && k < _blendMatricesCount; ++k)
            normals[k] = normalMatrix(_blendMatrices[k], false);
        for (unsigned v = 0; v < n; ++v) {
            kvVec3f n0;
            source->getNormal(v, n0);
            kvVec3f sum = n0;
            for (unsigned j = 0; j < w; ++j) {
                const float a = source->getWeight(j, v);
                if (!(a > 0.0f) || !normals)
                    continue;
                kvVec3f r;
                r.transformVector(n0, normals[source->getBlendMatrixIndex(j, v)]);
                sum = sum + (r - n0) * a;
            }
            const float scale = 1.0f / std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
            out->setNormal(v, sum * scale);
        }
        kvCoreHeap::release(normals);
    }
    return out;
}

// Frame-rate display.

kvFrameRateAccumulator& kvGetFrameRateAccumulator() {
    static kvFrameRateAccumulator accumulator;
    return accumulator;
}

void kvVisualContext::updateFrameRateDisplay(float frameTime, float drawTime) {
    kvFrameRateAccumulator& a = kvGetFrameRateAccumulator();
    ++a.frames;
    a.frameTimeSum += frameTime;
    a.drawTimeSum += drawTime;
    if (frameTime < a.shortest)
        a.shortest = frameTime;
    if (frameTime > a.longest)
        a.longest = frameTime;
    if (a.frameTimeSum >= 1.5f) {
        std::snprintf(a.text, sizeof a.text, "[%2.0f:%2.0f] %3.0f fps/f", double(1.0f / a.longest),
                      double(1.0f / a.shortest), double(float(a.frames) / a.frameTimeSum));
        a.frames = 0;
        a.frameTimeSum = 0.0f;
        a.drawTimeSum = 0.0f;
        a.longest = 0.0f;
        a.shortest = 1000000.0f;
    }
    if (_commandLineFrameRate) {
        if (a.frames == 0) {
            kvOutput::toStandardOut("FRAME RATE:       %s\n", a.text);
            kvOutput::flushStandardOut();
        }
    } else {
        outputText(0, 0, a.text);
    }
}

// Patch tessellation.

void kvVisualContext::drawPatch(KV_GFX_DRAW_PATCH kind, int controlU, int controlV, unsigned int flags) {
    if (!getVertexArray())
        return;
    softwareTesselatePatch(kind, controlU, controlV, flags);
}

namespace {

struct Bernstein {
    float w[4];
    explicit Bernstein(float s) {
        const float r = 1.0f - s;
        w[0] = r * r * r;
        w[1] = 3.0f * s * r * r;
        w[2] = 3.0f * s * s * r;
        w[3] = s * s * s;
    }
};

unsigned char truncByte(float x) {
    return static_cast<unsigned char>(int(x) & 0xFF);
}

} // namespace

void kvVisualContext::softwareTesselatePatch(KV_GFX_DRAW_PATCH, int controlU, int controlV, unsigned int) {
    if (controlU != 4 || controlV != 4)
        return;
    kvVertexArray* source = getVertexArray();
    if (!source || source->_numVerts < 16)
        return;
    const int du = _patchDivU;
    const int dv = _patchDivV;
    if (du < 0 || dv < 0 || (du + 1) * (dv + 1) > 65536)
        return;
    const int nu = du + 1;
    const int nv = dv + 1;
    const int n = nu * nv;
    const kvVertexFormat sourceFormat = source->getVertexFormat();
    const kvVertexFormat format(sourceFormat._format | kvVertexFormat::kNormal);

    kvSmartPointer<kvVertexArray> grid;
    grid.adopt(kvVertexArray::_instantiateFromPool(nullptr));
    if (!grid)
        return;
    grid->configure(format, unsigned(n), 0, this);

    kvComponentEditInfo outPos(KV_GFX_POSITION, 0), outNormal(KV_GFX_NORMAL, 0);
    kvComponentEditInfo inPos(KV_GFX_POSITION, 0, 0, source->_numVerts);
    grid->getEditableComponent(&outPos, KV_GFX_EDIT_DISCARD_CONTENTS);
    grid->getEditableComponent(&outNormal, KV_GFX_EDIT_DISCARD_CONTENTS);
    source->getEditableComponent(&inPos, 0);
    const bool colors = sourceFormat.hasColor();
    const bool texture = sourceFormat.getTextureCoordCount() > 0;
    kvComponentEditInfo outColor(KV_GFX_COLOR, 0), inColor(KV_GFX_COLOR, 0, 0, source->_numVerts);
    kvComponentEditInfo outUv(KV_GFX_TEXTURE_COORD, 0), inUv(KV_GFX_TEXTURE_COORD, 0, 0, source->_numVerts);
    if (colors) {
        grid->getEditableComponent(&outColor, KV_GFX_EDIT_DISCARD_CONTENTS);
        source->getEditableComponent(&inColor, 0);
    }
    if (texture) {
        grid->getEditableComponent(&outUv, KV_GFX_EDIT_DISCARD_CONTENTS);
        source->getEditableComponent(&inUv, 0);
    }
    auto at = [](const kvComponentEditInfo& info, int v) -> char* {
        return static_cast<char*>(info._data) + size_t(v) * info._stride;
    };
    const bool ready = outPos._data && outNormal._data && inPos._data &&
                       (!colors || (outColor._data && inColor._data)) &&
                       (!texture || (outUv._data && inUv._data));

    for (int j = 0; ready && j <= dv; ++j) {
        const Bernstein V(float(j) * (1.0f / float(dv)));
        for (int i = 0; i <= du; ++i) {
            const Bernstein U(float(i) * (1.0f / float(du)));
            const int g = j * nu + i;
            kvVec3f position(0.0f, 0.0f, 0.0f);
            kvVec2f uv(0.0f, 0.0f);
            unsigned char color[4] = {0, 0, 0, 0};
            for (int k = 0; k < 16; ++k) {
                const float uc = U.w[k % 4];
                const float vr = V.w[k / 4];
                const kvVec3f& p = *reinterpret_cast<const kvVec3f*>(at(inPos, k));
                position = position + (p * uc) * vr;
                if (texture) {
                    const kvVec2f& t = *reinterpret_cast<const kvVec2f*>(at(inUv, k));
                    uv.x += (t.x * uc) * vr;
                    uv.y += (t.y * uc) * vr;
                }
                if (colors) {
                    const unsigned char* c = reinterpret_cast<const unsigned char*>(at(inColor, k));
                    for (int b = 0; b < 4; ++b)
                        color[b] = static_cast<unsigned char>(
                            color[b] + truncByte(float(truncByte(float(c[b]) * uc)) * vr));
                }
            }
            *reinterpret_cast<kvVec3f*>(at(outPos, g)) = position;
            if (texture)
                *reinterpret_cast<kvVec2f*>(at(outUv, g)) = uv;
            if (colors)
                std::memcpy(at(outColor, g), color, 4);
        }
    }

    const unsigned indexCount = unsigned(6 * du * dv);
    kvSmartPointer<kvIndexArray> indices;
    indices.adopt(kvIndexArray::_instantiateFromPool(nullptr));
    uint16_t* out = nullptr;
    if (indices) {
        indices->configure(indexCount, 0, KV_GFX_INDEX_SIZE_16_BIT, this);
        out = indices->getEditableIndices16(0, 0, indexCount);
    }
    for (int j = 0; ready && out && j < dv; ++j) {
        for (int i = 0; i < du; ++i) {
            const int a = j * nu + i;
            const int b = (j + 1) * nu + i;
            const uint16_t cell[6] = {uint16_t(a), uint16_t(b),     uint16_t(a + 1),
                                      uint16_t(b), uint16_t(b + 1), uint16_t(a + 1)};
            std::memcpy(out, cell, sizeof cell);
            out += 6;
            const kvVec3f& pa = *reinterpret_cast<const kvVec3f*>(at(outPos, a));
            const kvVec3f& pb = *reinterpret_cast<const kvVec3f*>(at(outPos, b));
            const kvVec3f& pa1 = *reinterpret_cast<const kvVec3f*>(at(outPos, a + 1));
            kvVec3f normal;
            normal.cross(pb - pa, pa1 - pa);
            normal =
                normal * (1.0f / std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z));
            for (const int corner : {a, a + 1, b, b + 1})
                *reinterpret_cast<kvVec3f*>(at(outNormal, corner)) = normal;
        }
    }
    if (indices && out)
        indices->commitIndexEdits(indices->getEditableIndices16(0, 0, indexCount), 0, indexCount, 0);
    grid->commitComponentEdits(outPos, 0);
    grid->commitComponentEdits(outNormal, 0);
    source->commitComponentEdits(inPos, KV_GFX_COMMIT_UNCHANGED);
    if (colors) {
        grid->commitComponentEdits(outColor, 0);
        source->commitComponentEdits(inColor, KV_GFX_COMMIT_UNCHANGED);
    }
    if (texture) {
        grid->commitComponentEdits(outUv, 0);
        source->commitComponentEdits(inUv, KV_GFX_COMMIT_UNCHANGED);
    }
    if (!ready || !indices)
        return;

    kvSmartPointer<kvVertexArray> previousVertices = getVertexArray();
    kvSmartPointer<kvIndexArray> previousIndices = getIndexArray();
    setVertexArray(grid.get());
    setIndexArray(indices.get());
    drawIndexed(KV_GFX_DRAW_TRIANGLES, 2 * du * dv, 0, 0, n - 1);
    setVertexArray(previousVertices.get());
    setIndexArray(previousIndices.get());
    flushDraw();
}

} // namespace Zuz::Gfx
