#include "engine/gfx/kvPointSpriteExt.h"

#include <cmath>

#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvPlatformClass.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvGfxFields.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvGfxPlatform.h"
#include "engine/gfx/kvIndexArray.h"
#include "engine/gfx/kvVertexArray1_1.h"
#include "engine/gfx/kvVisualContext.h"
#include "engine/math/kvMathMetaField.h"

namespace Zuz::Gfx {

using namespace Core;
using namespace Fields;

KV_IMPLEMENT_CLASS_EX(kvPointSpriteExt, kvContextExt, false, &kvPointSpriteExt::userRegister, nullptr)
KV_FIELDS(kvPointSpriteExt)
KV_GFX_LIBRARY_START;
notSaved(KV_FIELD(_context, kvRawRefMetaField));
notSaved(KV_OBJECT_FIELD(_vertexArray, kvVertexArray));
notSaved(KV_FIELD(_spriteSize, kvFloatMetaField))->setDefault(1.0f);
notSaved(KV_FIELD(_inSpriteMode, kvBoolMetaField));
notSaved(enumOf(KV_FIELD(_spriteSizeSpace, kvEnumMetaField),
                &kvPointSpriteExt::getKV_GFX_SPRITE_SIZE_SPACEMetaEnum));
notSaved(KV_FIELD(_previousModelview, Math::kvMatrix44fMetaField));
notSaved(KV_FIELD(_previousProjection, Math::kvMatrix44fMetaField));
notSaved(KV_FIELD(_orthoMatrix, Math::kvMatrix44fMetaField));
notSaved(KV_FIELD(_modelviewMatrix, Math::kvMatrix44fMetaField));
notSaved(KV_FIELD(_modelviewMatrixFrustum, Math::kvMatrix44fMetaField));
notSaved(KV_FIELD(_currentWindowWidth, kvIntMetaField));
notSaved(KV_FIELD(_currentWindowHeight, kvIntMetaField));
notSaved(KV_FIELD(_frustumLeft, kvFloatMetaField));
notSaved(KV_FIELD(_frustumRight, kvFloatMetaField));
notSaved(KV_FIELD(_frustumBottom, kvFloatMetaField));
notSaved(KV_FIELD(_frustumTop, kvFloatMetaField));
notSaved(KV_FIELD(_frustumNear, kvFloatMetaField));
notSaved(KV_FIELD(_frustumFar, kvFloatMetaField));
notSaved(KV_OBJECT_FIELD(_indexArray, kvIndexArray));
KV_FIELDS_END

void kvPointSpriteExt::userRegister() {
    kvSetPlatformProxy(_Meta, &kvPlatformPointSpriteExtMeta);
    getKV_GFX_SPRITE_TYPEMetaEnum();
}

kvMetaEnum* kvPointSpriteExt::getKV_GFX_SPRITE_SIZE_SPACEMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"KV_GFX_SPRITE_SIZE_WORLD_COORDINATE",
                                        "KV_GFX_SPRITE_SIZE_SCREEN_COORDINATE"};
    static const int values[] = {0, 1};
    return kvLazyMetaEnum(&meta, "KV_GFX_SPRITE_SIZE_SPACE", names, values, 2);
}

kvMetaEnum* kvPointSpriteExt::getKV_GFX_SPRITE_TYPEMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"KV_GFX_SPRITE_TYPE_NONE", "KV_GFX_SPRITE_TYPE_POINTS",
                                        "KV_GFX_SPRITE_TYPE_QUADS"};
    static const int values[] = {0, 1, 2};
    return kvLazyMetaEnum(&meta, "KV_GFX_SPRITE_TYPE", names, values, 3);
}

void kvPointSpriteExt::setContext(kvContext* context) {
    _context = context && context->isOfType(kvVisualContext::getClassMetaSafe())
                   ? static_cast<kvVisualContext*>(context)
                   : nullptr;
}

void kvPointSpriteExt::bindArrays(kvVertexArray* vertexArray, kvIndexArray* indexArray) {
    kvSmartPointerAssign(_vertexArray, vertexArray);
    kvSmartPointerAssign(_indexArray, indexArray);
}

namespace {

kvVertexArray1_1* singleBuffer(kvVertexArray* array) {
    return array && array->isOfType(kvVertexArray1_1::getClassMetaSafe())
               ? static_cast<kvVertexArray1_1*>(array)
               : nullptr;
}

} // namespace

kvVec3f* kvPointSpriteExt::centers() const {
    kvVertexArray1_1* array = singleBuffer(_vertexArray);
    return array ? array->slotAs<kvVec3f>(kvVertexArray1_1::kSlotSpriteCenter) : nullptr;
}

// Software configuration.

int kvPointSpriteExt::configure(kvVertexArray* vertexArray, const kvVertexFormat& format, unsigned int count,
                                unsigned int usage, kvIndexArray* indexArray) {
    bindArrays(vertexArray, indexArray);
    if (!vertexArray)
        return 0;
    kvVertexFormat copy = format;
    const bool hadTexture = format.getTextureCoordCount() > 0;
    if (!hadTexture)
        copy.setTextureCoordCount(1);
    const unsigned V = verticesPerSprite();
    int total = vertexArray->configure(copy, count * V, usage, nullptr);
    if (total < 0)
        total = 0;
    if (indexArray)
        configureIndexArray(indexArray, count);
    kvVertexArray1_1* array = singleBuffer(vertexArray);
    if (array && array->_vdata) {
        array->freeSlot(kvVertexArray1_1::kSlotSpriteCenter);
        array->_vdata[kvVertexArray1_1::kSlotSpriteCenter] =
            kvCoreHeap::allocateZeroed(kvGetMemoryPool(kKVMemoryPoolVertex), size_t(count) * 12);
        total += int(count * 12);
        const unsigned k = copy.getSpriteSizeCount();
        if (k == 1 || k == 2) {
            total -= int(k * count * V * 4);
            array->freeSlot(kvVertexArray1_1::kSlotSpriteSize);
            array->_vdata[kvVertexArray1_1::kSlotSpriteSize] =
                kvCoreHeap::allocateZeroed(vertexArray->getMemoryPool(), size_t(k) * count * 4);
            total += int(k * count * 4);
        }
        if (copy.hasSpriteRadian()) {
            total -= int(count * V * 4);
            array->freeSlot(kvVertexArray1_1::kSlotSpriteRadian);
            array->_vdata[kvVertexArray1_1::kSlotSpriteRadian] =
                kvCoreHeap::allocateZeroed(vertexArray->getMemoryPool(), size_t(count) * 4);
            total += int(count * 4);
        }
    }
    for (unsigned v = 0; v < count * V; ++v)
        vertexArray->setTextureCoord(0, v, kvVec2f(0.0f, 0.0f));
    if (!hadTexture) {
        for (unsigned s = 0; s < count; ++s) {
            setTextureCoord(0, s, kvVec2f(0.0f, 0.0f));
            setTextureCoord(1, s, kvVec2f(1.0f, 1.0f));
        }
    }
    return total;
}

void kvPointSpriteExt::configureIndexArray(kvIndexArray* indexArray, unsigned int count) {
    if (!indexArray)
        return;
    const unsigned wanted = count * 6;
    const unsigned present = indexArray->_indexData ? indexArray->_numIndices / 6 : 0;
    if (!indexArray->_indexData)
        indexArray->configure(wanted, 0, KV_GFX_INDEX_SIZE_16_BIT, nullptr);
    else if (indexArray->_numIndices < wanted)
        indexArray->reconfigure(wanted, indexArray->_usageFlags, indexArray->_dataSize, nullptr);
    if (!indexArray->_indexData || indexArray->_numIndices < wanted)
        return;
    for (unsigned s = present; s < count; ++s) {
        const unsigned corner[6] = {4 * s, 4 * s + 1, 4 * s + 2, 4 * s + 3, 4 * s + 2, 4 * s + 1};
        for (unsigned k = 0; k < 6; ++k)
            indexArray->setIndex(6 * s + k, corner[k]);
    }
}

// Per-sprite data.

void kvPointSpriteExt::setPosition(unsigned int sprite, const kvVec3f& position) {
    if (kvVec3f* block = centers())
        block[sprite] = position;
}

void kvPointSpriteExt::getPosition(unsigned int sprite, kvVec3f& position) const {
    if (const kvVec3f* block = centers())
        position = block[sprite];
}

void kvPointSpriteExt::setColor(unsigned int sprite, unsigned int packed) {
    if (!_vertexArray)
        return;
    const unsigned V = verticesPerSprite();
    for (unsigned i = 0; i < V; ++i)
        _vertexArray->setColor(V * sprite + i, packed);
}

void kvPointSpriteExt::setColor(unsigned int sprite, const kvVec4f& color) {
    setColor(sprite, color.packColor(Math::KV_MATH_COLORSPACE_FORMAT_RGBA));
}

unsigned int kvPointSpriteExt::getColor(unsigned int sprite) const {
    return _vertexArray ? _vertexArray->getColor(verticesPerSprite() * sprite) : 0u;
}

void kvPointSpriteExt::getColor(unsigned int sprite, kvVec4f& color) const {
    if (_vertexArray)
        _vertexArray->getColor(verticesPerSprite() * sprite, color);
}

void kvPointSpriteExt::setTextureCoord(unsigned int corner, unsigned int sprite, const kvVec2f& uv) {
    if (!_vertexArray)
        return;
    const unsigned V = verticesPerSprite();
    const unsigned base = V * sprite;
    const bool sixVertices = V == 6;
    auto setU = [&](unsigned v, float u) {
        kvVec2f t;
        _vertexArray->getTextureCoord(0, v, t);
        t.x = u;
        _vertexArray->setTextureCoord(0, v, t);
    };
    auto setV = [&](unsigned v, float value) {
        kvVec2f t;
        _vertexArray->getTextureCoord(0, v, t);
        t.y = value;
        _vertexArray->setTextureCoord(0, v, t);
    };
    if (corner == 0) {
        _vertexArray->setTextureCoord(0, base, uv);
        setV(base + 2, uv.y);
        setU(base + 1, uv.x);
        if (sixVertices) {
            setV(base + 4, uv.y);
            setU(base + 5, uv.x);
        }
    } else if (corner == 1) {
        _vertexArray->setTextureCoord(0, base + 3, uv);
        setU(base + 2, uv.x);
        setV(base + 1, uv.y);
        if (sixVertices) {
            setU(base + 4, uv.x);
            setV(base + 5, uv.y);
        }
    }
}

void kvPointSpriteExt::getTextureCoord(unsigned int corner, unsigned int sprite, kvVec2f& uv) const {
    if (_vertexArray && corner < 2)
        _vertexArray->getTextureCoord(0, verticesPerSprite() * sprite + (corner ? 3 : 0), uv);
}

kvVec2f* kvPointSpriteExt::getTextureCoord(unsigned int corner, unsigned int sprite) const {
    if (!_vertexArray || corner >= 2)
        return nullptr;
    return _vertexArray->getTextureCoord(0, verticesPerSprite() * sprite + (corner ? 3 : 0));
}

void kvPointSpriteExt::setPointSpriteSize(unsigned int sprite, float size) {
    if (_vertexArray)
        _vertexArray->setPointSpriteSize(sprite, size);
}

float kvPointSpriteExt::getPointSpriteSize(unsigned int sprite) const {
    return _vertexArray ? _vertexArray->getPointSpriteSize(sprite) : 0.0f;
}

void kvPointSpriteExt::setPointSpriteSize(unsigned int sprite, kvVec2f size) {
    if (_vertexArray)
        _vertexArray->setPointSpriteSize(sprite, size);
}

void kvPointSpriteExt::getPointSpriteSize(unsigned int sprite, kvVec2f& size) const {
    if (_vertexArray)
        _vertexArray->getPointSpriteSize(sprite, size);
}

void kvPointSpriteExt::setPointSpriteRadian(unsigned int sprite, float radian) {
    if (_vertexArray)
        _vertexArray->setPointSpriteRadian(sprite, radian);
}

float kvPointSpriteExt::getPointSpriteRadian(unsigned int sprite) const {
    return _vertexArray ? _vertexArray->getPointSpriteRadian(sprite) : 0.0f;
}

// Drawing on the processor.

void kvPointSpriteExt::beginSpriteDraw() {
    _inSpriteMode = true;
    if (!_context)
        return;
    bindArrays(_context->getVertexArray(), _context->getIndexArray());
    _context->getMatrix(KV_GFX_MATRIX_STACK_MODELVIEW, _previousModelview);
    _context->setMatrix(KV_GFX_MATRIX_STACK_MODELVIEW, kvMatrix44f::identityMatrix);
    if (_spriteSizeSpace == KV_GFX_SPRITE_SIZE_SCREEN_COORDINATE) {
        _context->getMatrix(KV_GFX_MATRIX_STACK_PROJECTION, _previousProjection);
        computeOrthoProjection();
        _context->setMatrix(KV_GFX_MATRIX_STACK_PROJECTION, _orthoMatrix);
    } else {
        _modelviewMatrix = _previousModelview;
    }
}

void kvPointSpriteExt::endSpriteDraw() {
    _inSpriteMode = false;
    if (_context) {
        _context->setMatrix(KV_GFX_MATRIX_STACK_MODELVIEW, _previousModelview);
        if (_spriteSizeSpace == KV_GFX_SPRITE_SIZE_SCREEN_COORDINATE)
            _context->setMatrix(KV_GFX_MATRIX_STACK_PROJECTION, _previousProjection);
    }
    bindArrays(nullptr, nullptr);
}

void kvPointSpriteExt::computeOrthoProjection() {
    if (!_context)
        return;
    int width = 0, height = 0;
    _context->getRenderDestinationSize(_context->getCurrentRenderDestination(), &width, &height);
    if (width != _currentWindowWidth || height != _currentWindowHeight) {
        _currentWindowWidth = width;
        _currentWindowHeight = height;
        _previousProjection.getFrustumParameters(_frustumLeft, _frustumRight, _frustumBottom, _frustumTop,
                                                 _frustumNear, _frustumFar);
        const float w = float(width), h = float(height);
        _orthoMatrix.makeOrthographicProjection(-w / 2, w / 2, -h / 2, h / 2, _frustumNear, _frustumFar);
        kvMatrix44f& f = _modelviewMatrixFrustum;
        f = kvMatrix44f();
        f[0] = 2 * _frustumNear / (_frustumRight - _frustumLeft);
        f[5] = 2 * _frustumNear / (_frustumTop - _frustumBottom);
        f[8] = (_frustumRight + _frustumLeft) / (_frustumRight - _frustumLeft);
        f[9] = (_frustumTop + _frustumBottom) / (_frustumTop - _frustumBottom);
        f[11] = -1.0f;
        f[14] = -1.0f;
        for (int row = 0; row < 4; ++row) {
            f[4 * row] *= w / 2;
            f[4 * row + 1] *= h / 2;
        }
    }
    _modelviewMatrix.multiply(_previousModelview, _modelviewMatrixFrustum);
}

void kvPointSpriteExt::drawSprites(int count, int first) {
    kvVertexArray1_1* array = singleBuffer(_vertexArray);
    if (!array || !_context || count <= 0 || first < 0)
        return;
    const kvVertexFormat format = array->getVertexFormat();
    const unsigned V = verticesPerSprite();
    const unsigned sizes = format.getSpriteSizeCount();
    const float* halves = array->slotAs<float>(kvVertexArray1_1::kSlotSpriteSize);
    for (unsigned s = unsigned(first); s < unsigned(first + count); ++s) {
        float hx = _spriteSize * 0.5f, hy = hx;
        if (sizes == 1 && halves) {
            hx = hy = halves[s];
        } else if (sizes == 2 && halves) {
            hx = halves[2 * s];
            hy = halves[2 * s + 1];
        }
        kvVec3f p;
        getPosition(s, p);
        kvVec3f centre;
        if (_spriteSizeSpace == KV_GFX_SPRITE_SIZE_SCREEN_COORDINATE) {
            kvVec4f q;
            q.transformPoint(p, _modelviewMatrix);
            centre = kvVec3f(q.x / q.w, q.y / q.w, -q.w);
        } else {
            centre.transformPoint(p, _modelviewMatrix);
        }
        const float angle = format.hasSpriteRadian() ? getPointSpriteRadian(s) : 0.0f;
        const float c = std::cos(angle), n = std::sin(angle);
        auto corner = [&](float x, float y) { return centre + kvVec3f(x * c - y * n, x * n + y * c, 0.0f); };
        const unsigned base = V * s;
        array->setPosition(base, corner(-hx, hy));
        array->setPosition(base + 1, corner(-hx, -hy));
        array->setPosition(base + 2, corner(hx, hy));
        array->setPosition(base + 3, corner(hx, -hy));
        if (V == 6) {
            array->setPosition(base + 5, corner(-hx, -hy));
            array->setPosition(base + 4, corner(hx, hy));
        }
    }
    _context->draw(KV_GFX_DRAW_TRIANGLES, count * 2, 6 * first);
}

} // namespace Zuz::Gfx
