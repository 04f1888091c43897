#include "engine/attrs/kvDisplayListAttr.h"

#include <cstring>
#include <vector>

#include "engine/attrs/kvAttrFields.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/gfx/kvVisualContext.h"

namespace Zuz::Attrs {

using namespace Core;
using namespace Gfx;
using namespace Attrs::Fields;

KV_IMPLEMENT_CLASS(kvDisplayListAttr, kvAttr)
KV_FIELDS(kvDisplayListAttr)
runTimeShared(KV_FIELD(_vc, kvRawRefMetaField));
constructed(KV_OBJECT_FIELD(_contents, kvNonRefCountedAttrList));
blockOf(KV_FIELD(_attributeArray, kvMemoryRefMetaField), kvUnsignedCharMetaField::getMetaField());
KV_FIELD(_attributeCount, kvIntMetaField);
KV_OBJECT_FIELD(_sourceAttr, kvAttrList);
enumOf(KV_FIELD(_compileState, kvEnumMetaField),
       &kvDisplayListAttr::getKV_DISPLAY_LIST_ATTR_COMPILE_MODEMetaEnum);
notSaved(withDefault(KV_FIELD(_renderListHandle, kvIntMetaField), int32_t(-1)));
KV_FIELDS_END

kvMetaEnum* kvDisplayListAttr::getKV_DISPLAY_LIST_ATTR_COMPILE_MODEMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {
        "KV_DISPLAY_LIST_ATTR_COMPILE_NONE", "KV_DISPLAY_LIST_ATTR_COMPILE_ATTRIBUTE",
        "KV_DISPLAY_LIST_ATTR_COMPILE_VISUALCONTEXT", "KV_DISPLAY_LIST_ATTR_COMPILE_LOWLEVEL"};
    static const int values[] = {0, 1, 2, 3};
    return kvLazyMetaEnum(&meta, "KV_DISPLAY_LIST_ATTR_COMPILE_MODE", names, values, 4);
}

kvMetaEnum* kvDisplayListAttr::getKV_DISPLAY_LIST_ATTR_CMDMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    return kvLazyMetaEnum(&meta, "KV_DISPLAY_LIST_ATTR_CMD", kvDisplayListCommandNames(),
                          kvDisplayListCommandValues(), KV_DISPLAY_LIST_ATTR_CMD_MAX_COUNT + 1);
}

// ---------------------------------------------------------------------------
// Parameters

kvDisplayListAttrParameters::kvDisplayListAttrParameters() {
    for (auto& c : _color)
        c = Math::kvVec4f(0, 0, 0, 0);
    for (auto& m : _matrix)
        m = Math::kvMatrix44f(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

size_t kvDisplayListAttrParameters::position() const {
    return _stream && *_stream ? size_t(_writePosition - *_stream) : 0;
}

void kvDisplayListAttrParameters::append(const void* bytes, size_t n) {
    if (!_stream || !_capacity)
        return;
    const size_t at = position();
    if (!*_stream || at + n > *_capacity) {
        size_t capacity = *_capacity ? *_capacity : 16;
        while (at + n > capacity)
            capacity *= 2;
        void* grown = *_stream
                          ? kvCoreHeap::reallocate(kvCoreHeap::containingPool(*_stream), *_stream, capacity)
                          : kvCoreHeap::allocate(_pool, capacity);
        if (!grown)
            return;
        *_stream = static_cast<uint8_t*>(grown);
        *_capacity = capacity;
        _writePosition = *_stream + at;
    }
    std::memcpy(_writePosition, bytes, n);
    _writePosition += n;
}

void kvDisplayListAttrParameters::appendByte(uint8_t byte) {
    append(&byte, 1);
}

void kvDisplayListAttrParameters::padForWord() {
    while (position() % 4 != 3)
        appendByte(KV_DISPLAY_LIST_ATTR_CMD_NOP);
}

void kvDisplayListAttrParameters::appendCommand(KV_DISPLAY_LIST_ATTR_CMD command) {
    if (kvDisplayListCommandIsPadded(command))
        padForWord();
    appendByte(uint8_t(command));
}

void kvDisplayListAttrParameters::recordDefault(const kvAttr* attr) {
    appendCommand(KV_DISPLAY_LIST_ATTR_CMD_DEFAULT);
    _keep = true;
    _kind = 1;
    storeParameters(attr);
}

void kvDisplayListAttrParameters::setValue(int slot, float value) {
    std::memcpy(&_value[slot], &value, 4);
}
void kvDisplayListAttrParameters::setValue(int slot, int32_t value) {
    std::memcpy(&_value[slot], &value, 4);
}

void kvDisplayListAttrParameters::storeParameters(const kvAttr* attr) {
    auto bytes = [&](std::initializer_list<int> which) {
        for (int i : which)
            append(&_byte[i], 1);
    };
    auto words = [&](std::initializer_list<int> which) {
        for (int i : which)
            append(&_word[i], 4);
    };
    auto values = [&](std::initializer_list<int> which) {
        for (int i : which)
            append(&_value[i], 4);
    };
    auto colors = [&](std::initializer_list<int> which) {
        for (int i : which)
            append(&_color[i], 16);
    };
    switch (_kind) {
    case 1:
        append(&attr, sizeof attr);
        break;
    case 2:
        bytes({0});
        break;
    case 3:
        values({0});
        bytes({1});
        break;
    case 6:
        bytes({0, 1});
        break;
    case 8:
        bytes({1});
        break;
    case 10:
        values({0, 1, 2});
        colors({0});
        bytes({1});
        break;
    case 13:
        colors({0});
        break;
    case 14:
        colors({0, 1, 2, 3});
        values({0});
        break;
    case 15:
        words({0});
        break;
    case 16:
        words({0});
        bytes({0});
        break;
    case 19:
        words({0});
        values({0});
        break;
    case 22:
        words({0, 1});
        bytes({1, 2, 3, 4});
        break;
    case 24:
        words({0, 1, 2});
        bytes({1, 2, 3, 4});
        break;
    case 26:
        words({0, 1, 2, 3});
        break;
    case 29:
        words({0, 1, 2, 3});
        values({0, 1});
        break;
    case 31:
        bytes({1, 2});
        break;
    case 32:
        bytes({1, 2, 3});
        break;
    case 33:
        append(&_matrix[0], 64);
        break;
    case 37:
        append(&_matrix[0], 64);
        append(&_short[0], 2);
        bytes({1, 2});
        break;
    default:
        break;
    }
    _kind = 0;
}

// ---------------------------------------------------------------------------
// Applying

namespace {

template <class T> T operand(const uint8_t* p, int offset) {
    T value;
    std::memcpy(&value, p + offset, sizeof value);
    return value;
}

int8_t enumAt(const uint8_t* p, int offset) {
    return int8_t(p[offset]);
}
bool boolAt(const uint8_t* p, int offset) {
    return p[offset] != 0;
}

// Colour and matrix operands start on a 4-byte boundary (the padding rule), but the vector and
// matrix types ask for more than that, and a stream read from a file sits wherever its block
// does: the operands are copied out.
Math::kvVec4f colorAt(const uint8_t* p, int offset) {
    static_assert(sizeof(Math::kvVec4f) == 16);
    Math::kvVec4f value;
    std::memcpy(static_cast<void*>(&value), p + offset, sizeof value);
    return value;
}

Math::kvMatrix44f matrixAt(const uint8_t* p, int offset) {
    static_assert(sizeof(Math::kvMatrix44f) == 64);
    Math::kvMatrix44f value;
    std::memcpy(static_cast<void*>(&value), p + offset, sizeof value);
    return value;
}

// One command's replay; p points at its first operand byte.
void replay(kvVisualContext* vc, int command, const uint8_t* p) {
    switch (command) {
    case KV_DISPLAY_LIST_ATTR_CMD_DEFAULT:
        if (auto* attr = operand<kvAttr*>(p, 0))
            attr->apply(vc);
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_ALPHA_TEST_STATE:
        vc->setAlphaTestState(boolAt(p, 0));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_ALPHA_TEST_FUNCTION:
        vc->setAlphaFunc(KV_GFX_ALPHA_FUNCTION(enumAt(p, 4)));
        vc->setAlphaRefValue(operand<float>(p, 0));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_BLEND_FUNCTION:
        vc->setBlendingSourceDestination(KV_GFX_BLENDING_FUNCTION(enumAt(p, 0)),
                                         KV_GFX_BLENDING_FUNCTION(enumAt(p, 1)));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_BLEND_STATE:
        vc->setBlendingState(boolAt(p, 0));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_CLIPPING_STATE:
        vc->setViewportClippingState(boolAt(p, 0));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_COLOR:
        vc->setColor(operand<uint32_t>(p, 0));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_CULLFACE:
        vc->setCullFaceState(boolAt(p, 0));
        vc->setCullFaceMode(KV_GFX_CULL_FACE_MODE(enumAt(p, 1)));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_DEPTH_FUNCTION:
        vc->setDepthTestFunction(KV_GFX_DEPTH_TEST_FUNCTION(enumAt(p, 0)));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_DEPTH_STATE:
        vc->setDepthTestState(boolAt(p, 0));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_DEPTH_WRITE_STATE:
        vc->setDepthWriteState(boolAt(p, 0));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_DITHER_STATE:
        vc->setDitherState(boolAt(p, 0));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_FOG:
        vc->setFogMode(KV_GFX_FOG_MODE(enumAt(p, 28)));
        vc->setFogDensity(operand<float>(p, 8));
        vc->setFogColor(colorAt(p, 12));
        vc->setFogNear(operand<float>(p, 0));
        vc->setFogFar(operand<float>(p, 4));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_FOG_STATE:
        vc->setFogState(boolAt(p, 0));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_LIGHTING_STATE:
        vc->setLightingState(boolAt(p, 0));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_LIGHT_STATE:
        vc->setLightState(operand<int32_t>(p, 0), boolAt(p, 4));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_MATERIAL:
        vc->setMaterial(colorAt(p, 0), colorAt(p, 16), colorAt(p, 32), colorAt(p, 48), operand<float>(p, 64));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_MATERIAL_MODE:
        vc->setMaterialColorMode(KV_GFX_MATERIAL_COMPONENT(enumAt(p, 0)));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_MATERIAL_SPECULAR_STATE:
        vc->setMaterialSpecularState(boolAt(p, 0));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_MODELVIEW_MATRIX:
        vc->setMatrix(KV_GFX_MATRIX_STACK_MODELVIEW, matrixAt(p, 0));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_POLYGON_MODE:
        vc->setRenderMode(KV_GFX_RENDER_MODE(enumAt(p, 0)));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_PROJECTION_MATRIX:
        vc->setMatrix(KV_GFX_MATRIX_STACK_PROJECTION, matrixAt(p, 0));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_SCENE_AMBIENT_COLOR:
        vc->setSceneAmbient(colorAt(p, 0));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_SCISSOR:
        vc->setScissor(operand<int32_t>(p, 0), operand<int32_t>(p, 4), operand<int32_t>(p, 8),
                       operand<int32_t>(p, 12));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_SCISSOR_TYPE:
        vc->setScissorType(KV_GFX_SCISSOR_TYPE(enumAt(p, 0)));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_SHADE_MODEL:
        vc->setShadingMode(KV_GFX_SHADING_MODE(enumAt(p, 0)));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_STENCIL_FUNCTION:
        vc->setStencilOps(KV_GFX_STENCIL_OPERATION(enumAt(p, 13)), KV_GFX_STENCIL_OPERATION(enumAt(p, 14)),
                          KV_GFX_STENCIL_OPERATION(enumAt(p, 15)));
        vc->setStencilRefVal(operand<uint32_t>(p, 0));
        vc->setStencilFunc(KV_GFX_STENCIL_FUNCTION(enumAt(p, 12)));
        vc->setStencilReadMask(operand<uint32_t>(p, 4));
        vc->setStencilWriteMask(operand<uint32_t>(p, 8));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_STENCIL_STATE:
        vc->setStencilState(boolAt(p, 0));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_TEXTURE_BIND: {
        const int texture = operand<int32_t>(p, 0);
        vc->setTextureAddressingMode(texture, KV_GFX_TEXTURE_WRAP(enumAt(p, 8)),
                                     KV_GFX_TEXTURE_WRAP(enumAt(p, 9)));
        vc->setTextureMinificationFilter(texture, KV_GFX_TEXTURE_FILTER(enumAt(p, 10)));
        vc->setTextureMagnificationFilter(texture, KV_GFX_TEXTURE_FILTER(enumAt(p, 11)));
        vc->setTexture(texture, operand<int32_t>(p, 4));
        break;
    }
    case KV_DISPLAY_LIST_ATTR_CMD_TEXTURE_COORD_SOURCE:
        vc->setTextureStageCoordSource(p[0], KV_GFX_TEXTURE_COORD_SOURCE(enumAt(p, 1)), p[2]);
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_TEXTURE_FUNCTION:
        vc->setTextureStageFunc(p[0], KV_GFX_TEXTURE_FUNCTION(enumAt(p, 1)));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_TEXTURE_MATRIX:
        vc->setMatrix(KV_GFX_MATRIX_STACK(KV_GFX_MATRIX_STACK_TEXTURE_0 + p[66]), matrixAt(p, 0));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_TEXTURE_MATRIX_STATE:
        vc->setTextureMatrixState(p[1], boolAt(p, 0));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_TEXTURE_STATE:
        vc->setTextureStageState(p[1], boolAt(p, 0));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_VERTEX_BLEND_STATE:
        vc->setVertexBlendingState(boolAt(p, 0));
        break;
    case KV_DISPLAY_LIST_ATTR_CMD_VIEWPORT:
        vc->setViewport(operand<int32_t>(p, 0), operand<int32_t>(p, 4), operand<int32_t>(p, 8),
                        operand<int32_t>(p, 12), operand<float>(p, 16), operand<float>(p, 20));
        break;
    default: // END, NOP, the records nothing replays, other back ends' commands
        break;
    }
}

// Walks a stream: fn(command, operands, offset) per command, in order. Stops at
// END, at a byte that is no command and at a record that would pass the end of
// the block. Answers whether END was reached.
template <class Fn> bool walk(const uint8_t* stream, size_t size, Fn&& fn) {
    size_t at = 0;
    while (at < size) {
        const int command = stream[at];
        if (command == KV_DISPLAY_LIST_ATTR_CMD_END)
            return true;
        const int operands = kvDisplayListCommandSize(command);
        if (operands < 0 || command == KV_DISPLAY_LIST_ATTR_CMD_MAX_COUNT || at + 1 + size_t(operands) > size)
            return false;
        if (command != KV_DISPLAY_LIST_ATTR_CMD_NOP && !fn(command, stream + at + 1))
            return true;
        at += 1 + size_t(operands);
    }
    return false;
}

} // namespace

void kvDisplayListAttr::apply(kvVisualContext* vc) {
    if (_compileState != KV_DISPLAY_LIST_ATTR_COMPILE_NONE && _attributeArray) {
        if (_renderListHandle == -1)
            applyCompiled(vc);
        else if (vc)
            vc->executeRenderList(_renderListHandle);
        return;
    }
    // Uncompiled, or compiled but not yet set up: the contents one by one.
    for (int i = 0; _contents && i < _contents->getCount(); ++i)
        if (auto* attr = static_cast<kvAttr*>(_contents->get(i)))
            attr->apply(vc);
}

void kvDisplayListAttr::applyCompiled(kvVisualContext* vc) {
    if (!_attributeArray || !vc)
        return;
    walk(_attributeArray, kvCoreHeap::sizeOf(_attributeArray), [&](int command, const uint8_t* p) {
        replay(vc, command, p);
        return true;
    });
}

// ---------------------------------------------------------------------------
// Compiling

void kvDisplayListAttr::setup(kvVisualContext* vc) {
    size_t instanceBytes = 0;
    const int count = _contents ? _contents->getCount() : 0;
    for (int i = 0; i < count; ++i) {
        auto* attr = static_cast<kvAttr*>(_contents->get(i));
        if (!attr)
            continue;
        attr->setup(vc);
        if (kvMetaObject* meta = attr->getMeta())
            instanceBytes += size_t(meta->_sizeofSize);
    }
    if (_compileState != KV_DISPLAY_LIST_ATTR_COMPILE_ATTRIBUTE || _attributeArray)
        return; // the other compile modes have no encoding here: applied one by one

    size_t capacity = 4 * size_t(count) + instanceBytes + 4;
    kvMemoryPool* pool = kvCoreHeap::poolByHandle(kKVMemoryPoolAttribute);
    if (!pool)
        pool = getMemoryPool();
    _attributeArray = static_cast<uint8_t*>(kvCoreHeap::allocate(pool, capacity));
    if (!_attributeArray)
        return;
    _attributeCount = 0;
    kvDisplayListAttrParameters parameters;
    parameters._compileMode = _compileState;
    parameters._writePosition = _attributeArray;
    parameters._stream = &_attributeArray;
    parameters._capacity = &capacity;
    parameters._context = vc;
    parameters._pool = pool;

    // The attributes the stream holds by value, to be dropped from the lists.
    std::vector<kvAttr*> compiled;
    bool complete = true;
    for (int i = 0; i < count; ++i) {
        auto* attr = static_cast<kvAttr*>(_contents->get(i));
        if (!attr)
            continue;
        if (!attr->compile(&parameters)) {
            complete = false;
            break;
        }
        if (!parameters._keep)
            compiled.push_back(attr);
        ++_attributeCount;
    }
    parameters.appendByte(KV_DISPLAY_LIST_ATTR_CMD_END);

    if (!complete || !_attributeArray) {
        dropStream();
        _compileState = KV_DISPLAY_LIST_ATTR_COMPILE_NONE;
        return;
    }
    const size_t used = parameters.position();
    if (void* shrunk =
            kvCoreHeap::reallocate(kvCoreHeap::containingPool(_attributeArray), _attributeArray, used))
        _attributeArray = static_cast<uint8_t*>(shrunk);
    for (auto it = compiled.rbegin(); it != compiled.rend(); ++it) {
        _contents->removeByValue(*it);
        if (_sourceAttr)
            _sourceAttr->removeByValue(*it);
    }
}

void kvDisplayListAttr::dropStream() {
    if (_attributeArray)
        kvCoreHeap::release(_attributeArray);
    _attributeArray = nullptr;
}

void kvDisplayListAttr::reset() {
    if (_contents)
        _contents->setCount(0);
}

void kvDisplayListAttr::userRelease() {
    dropStream();
    if (_sourceAttr)
        _sourceAttr->release();
    _sourceAttr = nullptr;
    if (_renderListHandle != -1 && _vc)
        _vc->deleteRenderList(_renderListHandle);
    _renderListHandle = -1;
    kvAttr::userRelease();
}

// A stream read from a scene file is outside input, and its DEFAULT records
// hold addresses of the process that wrote it. The stream is kept only when
// every record is whole and each DEFAULT can be pointed again at the content
// attribute that wrote it; otherwise the display list falls back to applying
// its contents one by one.
void kvDisplayListAttr::postFileRead() {
    kvAttr::postFileRead();
    _renderListHandle = -1;
    _vc = nullptr;
    if (_attributeArray && !rebindStream()) {
        dropStream();
        _compileState = KV_DISPLAY_LIST_ATTR_COMPILE_NONE;
    }
}

bool kvDisplayListAttr::rebindStream() {
    // The content attributes that record themselves as DEFAULT, in order.
    std::vector<kvAttr*> byAddress;
    for (int i = 0; _contents && i < _contents->getCount(); ++i) {
        auto* attr = static_cast<kvAttr*>(_contents->get(i));
        if (!attr)
            continue;
        uint8_t* scratch = nullptr;
        size_t capacity = 0;
        kvDisplayListAttrParameters probe;
        probe._compileMode = KV_DISPLAY_LIST_ATTR_COMPILE_ATTRIBUTE;
        probe._stream = &scratch;
        probe._capacity = &capacity;
        probe._pool = getMemoryPool();
        probe.padForWord(); // at 3: a padded record starts without NOPs
        const size_t start = probe.position();
        const bool recorded = attr->compile(&probe);
        if (recorded && scratch && probe.position() > start &&
            scratch[start] == KV_DISPLAY_LIST_ATTR_CMD_DEFAULT)
            byAddress.push_back(attr);
        if (scratch)
            kvCoreHeap::release(scratch);
    }
    size_t next = 0;
    bool bound = true;
    const bool ended =
        walk(_attributeArray, kvCoreHeap::sizeOf(_attributeArray), [&](int command, const uint8_t* p) {
            if (command != KV_DISPLAY_LIST_ATTR_CMD_DEFAULT)
                return true;
            if (next >= byAddress.size()) {
                bound = false;
                return false;
            }
            kvAttr* attr = byAddress[next++];
            std::memcpy(const_cast<uint8_t*>(p), &attr, sizeof attr);
            return true;
        });
    return ended && bound && next == byAddress.size();
}

// ---------------------------------------------------------------------------
// Matrices in place

float* kvDisplayListAttr::getMatrixAddress(KV_GFX_MATRIX_STACK stack, int n) {
    if (_renderListHandle != -1 || n < 0)
        return nullptr;
    if (_attributeArray) {
        float* found = nullptr;
        int seen = 0;
        walk(_attributeArray, kvCoreHeap::sizeOf(_attributeArray), [&](int command, const uint8_t* p) {
            bool match = false;
            switch (command) {
            case KV_DISPLAY_LIST_ATTR_CMD_MODELVIEW_MATRIX:
            case KV_DISPLAY_LIST_ATTR_CMD_MODELVIEW_MATRIX_DX:
            case KV_DISPLAY_LIST_ATTR_CMD_MODELVIEW_MATRIX_PSX2:
                match = stack == KV_GFX_MATRIX_STACK_MODELVIEW;
                break;
            case KV_DISPLAY_LIST_ATTR_CMD_PROJECTION_MATRIX:
            case KV_DISPLAY_LIST_ATTR_CMD_PROJECTION_MATRIX_DX:
            case KV_DISPLAY_LIST_ATTR_CMD_PROJECTION_MATRIX_PSX2:
                match = stack == KV_GFX_MATRIX_STACK_PROJECTION;
                break;
            case KV_DISPLAY_LIST_ATTR_CMD_TEXTURE_MATRIX:
            case KV_DISPLAY_LIST_ATTR_CMD_TEXTURE_MATRIX_DX:
                match = int(stack) == int(p[66]) + 2;
                break;
            case KV_DISPLAY_LIST_ATTR_CMD_TEXTURE_MATRIX_PSX2:
                match = int(stack) == 2;
                break;
            default:
                break;
            }
            if (match && seen++ == n) {
                found = reinterpret_cast<float*>(const_cast<uint8_t*>(p));
                return false;
            }
            return true;
        });
        return found;
    }
    if (_compileState != KV_DISPLAY_LIST_ATTR_COMPILE_NONE)
        return nullptr;
    int seen = 0;
    for (int i = 0; _contents && i < _contents->getCount(); ++i) {
        kvObject* attr = _contents->get(i);
        if (!attr)
            continue;
        kvMetaObject* meta = attr->getMeta();
        float* matrix = nullptr;
        if (meta == kvProjectionMatrixAttr::getClassMeta() && stack == KV_GFX_MATRIX_STACK_PROJECTION)
            matrix = reinterpret_cast<float*>(&static_cast<kvProjectionMatrixAttr*>(attr)->_m);
        else if (meta == kvModelViewMatrixAttr::getClassMeta() && stack == KV_GFX_MATRIX_STACK_MODELVIEW)
            matrix = reinterpret_cast<float*>(&static_cast<kvModelViewMatrixAttr*>(attr)->_m);
        else if (meta == kvTextureMatrixAttr::getClassMeta() && int(stack) == 2)
            matrix = reinterpret_cast<float*>(&static_cast<kvTextureMatrixAttr*>(attr)->_m);
        if (matrix && seen++ == n)
            return matrix;
    }
    return nullptr;
}

} // namespace Zuz::Attrs
