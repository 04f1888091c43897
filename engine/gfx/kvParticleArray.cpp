#include "engine/gfx/kvParticleArray.h"

#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvGfxFields.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvIndexArray.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/gfx/kvVisualContext.h"

namespace Zuz::Gfx {

using namespace Core;
using namespace Fields;
using Math::kvVec2f;
using Math::kvVec3f;
using Math::kvVec4f;

int64_t gStatParticleCount = 0;
int64_t gStatParticleUpdateCount = 0;
kvIndexArray* kvParticleArray::_sharedIndexArray = nullptr;

namespace {
using Coord = kvParticleFormat::KV_GFX_PARTICLE_COORD;
constexpr Coord kNone = kvParticleFormat::KV_GFX_PARTICLE_COORD_NONE;
constexpr Coord kConstant = kvParticleFormat::KV_GFX_PARTICLE_COORD_CONSTANT;

uint32_t packRGBA(const kvVec4f& color) {
    return color.packColor(Math::KV_MATH_COLORSPACE_FORMAT_RGBA);
}

template <class V> V poly(const V& start, const V& linear, const V& quadratic, float t) {
    return start + linear * t + quadratic * (t * t);
}

float poly(float start, float linear, float quadratic, float t) {
    return start + linear * t + quadratic * (t * t);
}
} // namespace

// Registration.

KV_IMPLEMENT_CLASS(kvParticleFormat, kvObject)
KV_FIELDS(kvParticleFormat)
KV_GFX_LIBRARY_START;
enumOf(KV_FIELD(_position, kvEnumMetaField), &kvParticleFormat::getKV_GFX_PARTICLE_COORDMetaEnum);
enumOf(KV_FIELD(_color, kvEnumMetaField), &kvParticleFormat::getKV_GFX_PARTICLE_COORDMetaEnum);
enumOf(KV_FIELD(_width, kvEnumMetaField), &kvParticleFormat::getKV_GFX_PARTICLE_COORDMetaEnum);
enumOf(KV_FIELD(_height, kvEnumMetaField), &kvParticleFormat::getKV_GFX_PARTICLE_COORDMetaEnum);
enumOf(KV_FIELD(_textureCoord, kvEnumMetaField), &kvParticleFormat::getKV_GFX_PARTICLE_COORDMetaEnum);
enumOf(KV_FIELD(_primType, kvEnumMetaField), &getKV_GFX_DRAWMetaEnum);
enumOf(KV_FIELD(_spriteType, kvEnumMetaField), &kvPointSpriteExt::getKV_GFX_SPRITE_TYPEMetaEnum,
       kvPointSpriteExt::KV_GFX_SPRITE_TYPE_POINTS);
enumOf(KV_FIELD(_spriteSpace, kvEnumMetaField), &kvPointSpriteExt::getKV_GFX_SPRITE_SIZE_SPACEMetaEnum);
enumOf(KV_FIELD(_rotation, kvEnumMetaField), &kvParticleFormat::getKV_GFX_PARTICLE_COORDMetaEnum);
enumOf(KV_FIELD(_lifetime, kvEnumMetaField), &kvParticleFormat::getKV_GFX_PARTICLE_COORDMetaEnum);
KV_FIELDS_END

kvMetaEnum* kvParticleFormat::getKV_GFX_PARTICLE_COORDMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"KV_GFX_PARTICLE_COORD_NONE", "KV_GFX_PARTICLE_COORD_CONSTANT",
                                        "KV_GFX_PARTICLE_COORD_LINEAR", "KV_GFX_PARTICLE_COORD_QUADRATIC"};
    static const int values[] = {0, 1, 2, 3};
    return kvLazyMetaEnum(&meta, "KV_GFX_PARTICLE_COORD", names, values, 4);
}

void kvParticleFormat::copyValues(const kvParticleFormat& other) {
    _position = other._position;
    _color = other._color;
    _width = other._width;
    _height = other._height;
    _textureCoord = other._textureCoord;
    _primType = other._primType;
    _spriteType = other._spriteType;
    _spriteSpace = other._spriteSpace;
    _rotation = other._rotation;
    _lifetime = other._lifetime;
}

KV_IMPLEMENT_CLASS_EX(kvParticleArray, kvObject, false, &kvParticleArray::userRegister, nullptr)
KV_FIELDS(kvParticleArray)
KV_GFX_LIBRARY_START;
KV_OBJECT_FIELD(_particleFormat, kvParticleFormat);
KV_FIELD(_maxNum, kvUnsignedIntMetaField);
KV_FIELD(_arrayIndex, kvUnsignedIntMetaField);
KV_FIELD(_particleLifeStart, kvFloatMetaField);
KV_FIELD(_particleLifeEnd, kvFloatMetaField)->setDefault(1.0f);
notSaved(KV_FIELD(_currentTime, kvFloatMetaField));
KV_FIELD(_particleDataSize, kvUnsignedIntMetaField);
blockOf(KV_FIELD(_particleArray, kvMemoryRefMetaField), kvFloatMetaField::getMetaField());
notSaved(KV_OBJECT_FIELD(_internalVertexArray, kvVertexArray));
notSaved(KV_OBJECT_FIELD(_context, kvVisualContext));
notSaved(KV_OBJECT_FIELD(_pointSpriteInterface, kvPointSpriteExt));
KV_FIELD(_particleOffset, kvUnsignedIntMetaField);
KV_FIELD(_particleNum, kvUnsignedIntMetaField);
KV_FIELD(_primLengthArrayNum, kvIntMetaField);
KV_FIELD(_primLengthArrayOffset, kvIntMetaField);
KV_OBJECT_FIELD(_primLengthArray, kvPrimLengthArray);
notSaved(KV_FIELD(_setConstant, kvBoolMetaField));
notSaved(KV_FIELD(_configured, kvBoolMetaField));
notSaved(KV_FIELD(_updateFunction, kvRawRefMetaField));
enumOf(KV_FIELD(_timeControlState, kvEnumMetaField),
       &kvParticleArray::getKV_GFX_PARTICLE_ARRAY_LIFE_CONTROLMetaEnum);
KV_FIELD(_particleLifetimeEndOffset, kvFloatMetaField);
notSaved(KV_FIELD(_aliveParticleNum, kvUnsignedIntMetaField));
KV_FIELD(_useIndexArray, kvBoolMetaField);
notSaved(KV_OBJECT_FIELD(_internalIndexArray, kvIndexArray));
KV_FIELD(_xImageCount, kvFloatMetaField)->setDefault(1.0f);
KV_FIELD(_yImageCount, kvFloatMetaField)->setDefault(1.0f);
KV_FIELD(_loopTime, kvBoolMetaField)->setDefault(true);
KV_FIELD(_continuousTime, kvBoolMetaField);
KV_FIELD(_startOffset, kvFloatMetaField);
KV_FIELD(_hasTextureCoordinates, kvBoolMetaField);
notSaved(KV_OBJECT_FIELD(_internalVertexArrayDouble, kvVertexArray));
notSaved(KV_FIELD(_whichVertexArray, kvBoolMetaField));
notSaved(KV_FIELD(_setConstantDouble, kvBoolMetaField));
notSaved(KV_FIELD(_hardwareSupport, kvBoolMetaField));
KV_FIELDS_END

kvMetaEnum* kvParticleArray::getKV_GFX_PARTICLE_ARRAY_LIFEMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"KV_GFX_PARTICLE_ARRAY_ACTIVE", "KV_GFX_PARTICLE_ARRAY_DEAD",
                                        "KV_GFX_PARTICLE_ARRAY_NOTACTIVE"};
    static const int values[] = {0, 1, 2};
    return kvLazyMetaEnum(&meta, "KV_GFX_PARTICLE_ARRAY_LIFE", names, values, 3);
}

kvMetaEnum* kvParticleArray::getKV_GFX_PARTICLE_ARRAY_LIFE_CONTROLMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"KV_GFX_PARTICLE_ARRAY_NONE", "KV_GFX_PARTICLE_ARRAY_LOOP",
                                        "KV_GFX_PARTICLE_ARRAY_START_END"};
    static const int values[] = {0, 1, 2};
    return kvLazyMetaEnum(&meta, "KV_GFX_PARTICLE_ARRAY_LIFE_CONTROL", names, values, 3);
}

void kvParticleArray::userRegister() {
    getKV_GFX_PARTICLE_ARRAY_LIFEMetaEnum();
    kvMetaObject::registerClassDestructor(&kvParticleArray::userUnregister);
}

void kvParticleArray::userUnregister() {
    if (_sharedIndexArray)
        _sharedIndexArray->release();
    _sharedIndexArray = nullptr;
}

KV_IMPLEMENT_CLASS(kvParticleArrayHelper, kvObject)
KV_FIELDS(kvParticleArrayHelper)
KV_GFX_LIBRARY_START;
KV_OBJECT_FIELD(_particleArray, kvParticleArray);
arrayOf(KV_FIELD(_randomVector, kvFloatArrayMetaField), 4)->setDefault(1.0f);
KV_FIELD(_globalRandomNumber, kvBoolMetaField);
KV_FIELDS_END

kvMetaEnum* kvParticleArrayHelper::getKV_GFX_PARTICLE_ARRAY_HELPER_COMPONENTMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {
        "KV_GFX_PARTICLE_ARRAY_HELPER_POSITION", "KV_GFX_PARTICLE_ARRAY_HELPER_COLOR",
        "KV_GFX_PARTICLE_ARRAY_HELPER_SIZE", "KV_GFX_PARTICLE_ARRAY_HELPER_RADIAN",
        "KV_GFX_PARTICLE_ARRAY_HELPER_LIFETIME"};
    static const int values[] = {0, 1, 2, 3, 4};
    return kvLazyMetaEnum(&meta, "KV_GFX_PARTICLE_ARRAY_HELPER_COMPONENT", names, values, 5);
}

// The specialised evaluators: one per combination of position, colour and
// size degree (int: not written, kvVec2f: linear, kvVec3f: quadratic) and
// size form (float: one value, kvVec2f: width and height).

template <class PositionType, class ColorType, class SizeType, class SizeForm> struct updateFormat {
    template <class T>
    static constexpr int degree = std::is_same_v<T, int>       ? 0
                                  : std::is_same_v<T, kvVec2f> ? 1
                                                               : 2;

    static void updateAll(float t, unsigned int count, unsigned int first, float* records,
                          unsigned int stride, kvVertexArray* vertexArray, kvPointSpriteExt* sprites) {
        constexpr int P = degree<PositionType>, C = degree<ColorType>, S = degree<SizeType>;
        const float q = t * t;
        kvIndexArray* keptIndex = nullptr;
        if (sprites) {
            keptIndex = sprites->_indexArray;
            sprites->bindArrays(vertexArray, keptIndex);
        }
        // Without the extension sizes go to the array only when it has them.
        const bool arraySizes = vertexArray && vertexArray->getVertexFormat().getSpriteSizeCount() > 0;
        for (unsigned i = first; i < first + count; ++i) {
            const kvParticle& p = *reinterpret_cast<const kvParticle*>(
                reinterpret_cast<unsigned char*>(records) + size_t(i) * stride);
            kvVec3f position = p.startPosition + p.positionLinear * t;
            if constexpr (P == 2)
                position = position + p.positionQuadratic * q;
            if (sprites)
                sprites->setPosition(i, position);
            else
                vertexArray->setPosition(i, position);
            if constexpr (C > 0) {
                kvVec4f color = p.startColor + p.colorLinear * t;
                if constexpr (C == 2)
                    color = color + p.colorQuadratic * q;
                if (sprites)
                    sprites->setColor(i, packRGBA(color));
                else
                    vertexArray->setColor(i, packRGBA(color));
            }
            if constexpr (S > 0) {
                if constexpr (std::is_same_v<SizeForm, float>) {
                    float width = p.startSize.x + p.sizeLinear.x * t;
                    if constexpr (S == 2)
                        width += p.sizeQuadratic.x * q;
                    if (sprites)
                        sprites->setPointSpriteSize(i, width);
                    else if (arraySizes)
                        vertexArray->setPointSpriteSize(i, width);
                } else {
                    kvVec2f size = p.startSize + p.sizeLinear * t;
                    if constexpr (S == 2)
                        size = size + p.sizeQuadratic * q;
                    if (sprites)
                        sprites->setPointSpriteSize(i, size);
                    else if (arraySizes)
                        vertexArray->setPointSpriteSize(i, size);
                }
            }
        }
        if (sprites)
            sprites->bindArrays(nullptr, keptIndex);
    }
};

namespace {

template <class T>
using TypeOf = std::conditional_t<T::value == 0, int, std::conditional_t<T::value == 1, kvVec2f, kvVec3f>>;

template <int Index> constexpr kvParticleUpdateFunction tableEntry() {
    constexpr int d = Index % 2;
    constexpr int w = (Index / 2) % 3;
    constexpr int c = (Index / 6) % 3;
    constexpr int p = Index / 18;
    using PositionType = std::conditional_t<p == 0, kvVec2f, kvVec3f>;
    using ColorType = TypeOf<std::integral_constant<int, c>>;
    using SizeType = TypeOf<std::integral_constant<int, w>>;
    // A size that is not written has only the one-value member.
    using SizeForm = std::conditional_t<w == 0 || d == 0, float, kvVec2f>;
    return &updateFormat<PositionType, ColorType, SizeType, SizeForm>::updateAll;
}

template <int... I>
constexpr std::array<kvParticleUpdateFunction, sizeof...(I)> makeTable(std::integer_sequence<int, I...>) {
    return {tableEntry<I>()...};
}

const std::array<kvParticleUpdateFunction, 36> gUpdateTable =
    makeTable(std::make_integer_sequence<int, 36>());

} // namespace

kvParticleUpdateFunction kvParticleArray::getUpdateFunction(unsigned index) {
    return index < gUpdateTable.size() ? gUpdateTable[index] : nullptr;
}

kvParticleUpdateFunction kvParticleArray::chooseUpdateFunction(const kvParticleFormat& format,
                                                               kvVertexFormat vertexFormat, float xImageCount,
                                                               float yImageCount, bool hasTextureCoordinates,
                                                               bool continuousTime) {
    const int p = int(format._position) - 2;
    if (p < 0 || p > 1 || vertexFormat.hasSpriteRadian() || format._lifetime != kNone || xImageCount > 1.0f ||
        yImageCount > 1.0f || hasTextureCoordinates || continuousTime)
        return nullptr;
    auto clampKind = [](int kind) { return kind < 1 ? 0 : kind > 3 ? 2 : kind - 1; };
    const int c = clampKind(int(format._color));
    const int w = clampKind(int(format._width));
    const int sizes = int(vertexFormat.getSpriteSizeCount());
    const int d = sizes > 1 ? 1 : 0;
    return gUpdateTable[size_t(d + 2 * (w + 3 * (c + 3 * p)))];
}

// Life cycle.

void kvParticleArray::unbindSpriteExtension() {
    if (!_pointSpriteInterface)
        return;
    kvPointSpriteExt* ext = _pointSpriteInterface;
    const bool boundHere = (ext->_vertexArray && (ext->_vertexArray == _internalVertexArray ||
                                                  ext->_vertexArray == _internalVertexArrayDouble)) ||
                           (ext->_indexArray && ext->_indexArray == _internalIndexArray);
    if (boundHere)
        ext->bindArrays(nullptr, nullptr);
}

void kvParticleArray::userDestruct() {
    unbindSpriteExtension();
    if (_particleArray)
        kvCoreHeap::release(_particleArray);
    _particleArray = nullptr;
    kvObject::userDestruct();
}

void kvParticleArray::userResetFields(bool byReference) {
    kvObject::userResetFields(byReference);
    _updateFunction = nullptr;
}

void kvParticleArray::postFileRead() {
    kvObject::postFileRead();
    if (kvVisualContext* context = kvVisualContext::findVisualContext())
        configure(_particleFormat, _maxNum, _particleLifeStart, _particleLifeEnd, context);
}

void kvParticleArray::reset() {
    unbindSpriteExtension();
    kvSmartPointerAssign(_context, static_cast<kvVisualContext*>(nullptr));
    kvSmartPointerAssign(_pointSpriteInterface, static_cast<kvPointSpriteExt*>(nullptr));
    if (_internalVertexArray)
        _internalVertexArray->reset();
    if (_internalVertexArrayDouble)
        _internalVertexArrayDouble->reset();
    if (_internalIndexArray)
        _internalIndexArray->reset();
    _setConstant = _setConstantDouble = _hardwareSupport = false;
    _updateFunction = nullptr;
    _configured = false;
}

// Set-up.

int kvParticleArray::configure(const kvParticleFormat* format, unsigned int maxNum, float lifeStart,
                               float lifeEnd, kvContext* context) {
    _particleLifeStart = lifeStart;
    _particleLifeEnd = lifeEnd;
    _maxNum = maxNum;
    _currentTime = 0.0f;
    kvVisualContext* visual = context && context->isOfType(kvVisualContext::getClassMetaSafe())
                                  ? static_cast<kvVisualContext*>(context)
                                  : nullptr;
    kvSmartPointerAssign(_context, visual);

    if (!_particleFormat) {
        kvParticleFormat* fresh = kvParticleFormat::_instantiateFromPool(getMemoryPool());
        if (!fresh)
            return 0;
        kvSmartPointerAssignNoRef(_particleFormat, fresh);
    }
    if (format && format != _particleFormat)
        _particleFormat->copyValues(*format);
    const kvParticleFormat& f = *_particleFormat;

    if (_particleDataSize == 0)
        _particleDataSize = kParticleSize;
    if (_particleDataSize < kParticleSize)
        return 0; // records too small to hold a particle
    const size_t bytes = size_t(maxNum) * _particleDataSize;
    if (!_particleArray && bytes > 0) {
        _particleArray = static_cast<float*>(kvCoreHeap::allocateZeroed(getMemoryPool(), bytes));
        if (!_particleArray)
            return 0;
    }
    if (!_context)
        return 0;

    for (kvVertexArray** slot : {&_internalVertexArray, &_internalVertexArrayDouble}) {
        if (*slot)
            continue;
        kvVertexArray* fresh = kvVertexArray::_instantiateFromPool(getMemoryPool());
        if (!fresh)
            return 0;
        kvSmartPointerAssignNoRef(*slot, fresh);
    }
    if (_useIndexArray) {
        if (!_sharedIndexArray)
            _sharedIndexArray = kvIndexArray::_instantiateFromPool(kvGetMemoryPool(kKVMemoryPoolStatic));
        kvSmartPointerAssign(_internalIndexArray, _sharedIndexArray);
    }

    kvVertexFormat vertexFormat(kvVertexFormat::kPosition);
    if (f._color != kNone)
        vertexFormat._format |= kvVertexFormat::kColor;
    if (f._textureCoord != kNone)
        vertexFormat.setTextureCoordCount(1);

    int total = int(bytes);
    if (f._spriteType == kvPointSpriteExt::KV_GFX_SPRITE_TYPE_NONE) {
        total += std::max(0, _internalVertexArray->configure(vertexFormat, maxNum, 0, nullptr));
        total += std::max(0, _internalVertexArrayDouble->configure(vertexFormat, maxNum, 0, nullptr));
    } else {
        vertexFormat.setSpriteSizeCount(f._height != kNone ? 2 : f._width != kNone ? 1 : 0);
        if (f._rotation != kNone)
            vertexFormat._format |= kvVertexFormat::kSpriteRadian;
        if (!_pointSpriteInterface) {
            kvContextExt* ext = _context->getExt("kvPointSpriteExt");
            if (ext && ext->isOfType(kvPointSpriteExt::getClassMetaSafe()))
                kvSmartPointerAssign(_pointSpriteInterface, static_cast<kvPointSpriteExt*>(ext));
        }
        // Sprites cannot be drawn without the context's sprite extension.
        if (!_pointSpriteInterface)
            return 0;
        _pointSpriteInterface->setSizeSpace(f._spriteSpace);
        kvIndexArray* indexArray = _useIndexArray ? _internalIndexArray : nullptr;
        total += std::max(
            0, _pointSpriteInterface->configure(_internalVertexArray, vertexFormat, maxNum, 0, indexArray));
        total += std::max(0, _pointSpriteInterface->configure(_internalVertexArrayDouble, vertexFormat,
                                                              maxNum, 0, indexArray));
        _pointSpriteInterface->bindArrays(nullptr, nullptr);
    }
    if (!_updateFunction)
        _updateFunction = chooseUpdateFunction(f, _internalVertexArray->getVertexFormat(), _xImageCount,
                                               _yImageCount, _hasTextureCoordinates, _continuousTime);
    if (total > 0)
        _configured = true;
    return total;
}

int kvParticleArray::appendParticle(kvParticle* particle) {
    setParticle(particle, _arrayIndex);
    return int(_arrayIndex) - 1;
}

void kvParticleArray::setParticle(kvParticle* particle, unsigned int slot) {
    // Slots at or past the allocated count have no memory behind them.
    if (!particle || !_particleArray || slot >= _maxNum)
        return;
    std::memcpy(record(slot), particle, kParticleSize);
    _setConstant = _setConstantDouble = false;
    if (slot >= _arrayIndex)
        _arrayIndex = slot + 1;
}

kvParticle* kvParticleArray::getEditableParticle(unsigned int slot) {
    return slot < _arrayIndex && _particleArray ? record(slot) : nullptr;
}

void kvParticleArray::commitParticleEdits(const kvParticle&) {
    _setConstant = _setConstantDouble = false;
}

void kvParticleArray::setPrimLengthArray(kvPrimLengthArray* array, unsigned int num, unsigned int offset) {
    kvSmartPointerAssign(_primLengthArray, array);
    _primLengthArrayNum = int32_t(num);
    _primLengthArrayOffset = int32_t(offset);
}

// Evaluation.

void kvParticleArray::snapToImageGrid(kvVec2f& corner) const {
    if (_xImageCount > 1.0f) {
        const float cell = 1.0f / _xImageCount;
        corner.x -= std::fmod(corner.x, cell);
    }
    if (_yImageCount > 1.0f) {
        const float cell = 1.0f / _yImageCount;
        corner.y -= std::fmod(corner.y, cell);
    }
}

bool kvParticleArray::computeParticleLifetime(const kvVec2f& lifetime, float& t) const {
    const Coord kind = _particleFormat ? _particleFormat->_lifetime : kNone;
    t = kind == kNone || kind == kConstant ? lifetime.y : _currentTime * lifetime.x + lifetime.y;
    if ((_timeControlState & KV_GFX_PARTICLE_ARRAY_START_END) &&
        (t < _particleLifeStart || t > _particleLifeEnd))
        return false;
    if (_timeControlState & KV_GFX_PARTICLE_ARRAY_LOOP)
        t = std::fmod(t, 1.0f);
    return true;
}

void kvParticleArray::setConstantParticle() {
    if (!_particleFormat || !_internalVertexArray || !_particleArray)
        return;
    const kvParticleFormat& f = *_particleFormat;
    kvPointSpriteExt* ext = _pointSpriteInterface;
    if (ext) {
        ext->bindArrays(_internalVertexArray, _internalIndexArray);
        ext->setSizeSpace(f._spriteSpace);
    }
    const unsigned end = std::min(_particleOffset + _particleNum, _maxNum);
    for (unsigned i = _particleOffset; i < end; ++i) {
        const kvParticle& p = *record(i);
        if (f._color == kConstant) {
            const uint32_t packed = packRGBA(p.startColor);
            if (ext)
                ext->setColor(i, packed);
            else
                _internalVertexArray->setColor(i, packed);
        }
        if (f._textureCoord == kConstant) {
            kvVec2f corner0 = p.startTexCoords[0], corner1 = p.startTexCoords[1];
            snapToImageGrid(corner0);
            snapToImageGrid(corner1);
            if (ext) {
                ext->setTextureCoord(0, i, corner0);
                ext->setTextureCoord(1, i, corner1);
            } else {
                _internalVertexArray->setTextureCoord(0, i, corner0);
            }
        }
        if (ext && f._spriteType != kvPointSpriteExt::KV_GFX_SPRITE_TYPE_NONE) {
            if (f._width < 2 && f._height == kConstant)
                ext->setPointSpriteSize(i, p.startSize);
            else if (f._width == kConstant && f._height == kNone)
                ext->setPointSpriteSize(i, p.startSize.x);
            if (f._rotation == kConstant)
                ext->setPointSpriteRadian(i, p.startRotation);
        }
    }
    if (ext)
        ext->bindArrays(nullptr, nullptr);
}

void kvParticleArray::setNonConstantParticle(bool perParticleTime, Coord threshold) {
    if (!_particleFormat || !_internalVertexArray || !_particleArray)
        return;
    const kvParticleFormat& f = *_particleFormat;
    kvPointSpriteExt* ext = _pointSpriteInterface;
    const unsigned end = std::min(_particleOffset + _particleNum, _maxNum);
    unsigned k = _particleOffset;
    if (ext) {
        ext->bindArrays(_internalVertexArray, _internalIndexArray);
        ext->setSizeSpace(f._spriteSpace);
    }
    for (unsigned i = _particleOffset; i < end; ++i) {
        const kvParticle& p = *record(i);
        float t = _currentTime;
        if (perParticleTime && !computeParticleLifetime(kvVec2f(p.lifetimeRate, p.lifetimeOffset), t))
            continue;
        const kvVec3f position = poly(p.startPosition, p.positionLinear, p.positionQuadratic, t);
        const bool writeColor = threshold < f._color;
        const uint32_t color =
            writeColor ? packRGBA(poly(p.startColor, p.colorLinear, p.colorQuadratic, t)) : 0u;
        if (!ext) {
            _internalVertexArray->setPosition(k, position);
            if (writeColor)
                _internalVertexArray->setColor(k, color);
            ++k;
            continue;
        }
        ext->setPosition(k, position);
        if (writeColor)
            ext->setColor(k, color);
        if (f._height == kNone && threshold < f._width)
            ext->setPointSpriteSize(k, poly(p.startSize.x, p.sizeLinear.x, p.sizeQuadratic.x, t));
        else if (f._height != kNone && threshold < f._height)
            ext->setPointSpriteSize(k, poly(p.startSize, p.sizeLinear, p.sizeQuadratic, t));
        if (threshold < f._rotation)
            ext->setPointSpriteRadian(k, poly(p.startRotation, p.rotationLinear, p.rotationQuadratic, t));
        if (threshold < f._textureCoord) {
            kvVec2f corner0 = poly(p.startTexCoords[0], p.texCoord0Linear, p.texCoord0Quadratic, t);
            kvVec2f corner1 = poly(p.startTexCoords[1], p.texCoord1Linear, p.texCoord1Quadratic, t);
            snapToImageGrid(corner0);
            snapToImageGrid(corner1);
            ext->setTextureCoord(0, k, corner0);
            ext->setTextureCoord(1, k, corner1);
        }
        ++k;
    }
    if (ext)
        ext->bindArrays(nullptr, nullptr);
    _aliveParticleNum = k - _particleOffset;
}

bool kvParticleArray::updateParticle(float time, unsigned int count, unsigned int offset,
                                     KV_GFX_PARTICLE_ARRAY_LIFE* status) {
    KV_GFX_PARTICLE_ARRAY_LIFE ignored;
    if (!status)
        status = &ignored;
    _currentTime = time;
    if (time > _particleLifeEnd + _particleLifetimeEndOffset) {
        *status = KV_GFX_PARTICLE_ARRAY_DEAD;
        return true;
    }
    if (time < _particleLifeStart) {
        *status = KV_GFX_PARTICLE_ARRAY_NOTACTIVE;
        return true;
    }
    float t = time;
    const float period = _particleLifeEnd + _startOffset;
    if (_loopTime && period > 0.0f) {
        t = std::fmod(time, period);
        if (t < 0.0f)
            t += period;
    }
    _currentTime = time - _startOffset;
    ++gStatParticleUpdateCount;

    if (!_context) {
        kvSmartPointerAssign(_context, kvVisualContext::findVisualContext());
        if (_context && _configured && _particleFormat &&
            _particleFormat->_spriteType != kvPointSpriteExt::KV_GFX_SPRITE_TYPE_NONE &&
            !_pointSpriteInterface) {
            kvContextExt* ext = _context->getExt("kvPointSpriteExt");
            if (ext && ext->isOfType(kvPointSpriteExt::getClassMetaSafe()))
                kvSmartPointerAssign(_pointSpriteInterface, static_cast<kvPointSpriteExt*>(ext));
        }
        if (!_context) {
            *status = KV_GFX_PARTICLE_ARRAY_DEAD;
            return false;
        }
        if (!_configured) {
            const float keptTime = _currentTime;
            configure(_particleFormat, _maxNum, _particleLifeStart, _particleLifeEnd, _context);
            _currentTime = keptTime;
        }
    }
    // A failed set-up leaves nothing to evaluate or draw.
    if (!_configured || !_internalVertexArray || !_internalVertexArrayDouble || !_particleFormat) {
        *status = KV_GFX_PARTICLE_ARRAY_DEAD;
        return false;
    }

    // Never more particles than there are slots.
    if (offset > _maxNum)
        offset = _maxNum;
    if (count > _maxNum - offset)
        count = _maxNum - offset;
    _particleNum = count;
    _aliveParticleNum = count;
    _particleOffset = offset;
    const bool perParticle = _particleFormat->_lifetime != kNone;

    std::swap(_internalVertexArray, _internalVertexArrayDouble);
    bool& constantsWritten = _whichVertexArray ? _setConstantDouble : _setConstant;
    _whichVertexArray = !_whichVertexArray;
    if (!constantsWritten && !perParticle) {
        setConstantParticle();
        constantsWritten = true;
    }
    if (!_updateFunction) {
        setNonConstantParticle(perParticle, perParticle ? kNone : kConstant);
    } else {
        if (_pointSpriteInterface)
            _pointSpriteInterface->setSizeSpace(_particleFormat->_spriteSpace);
        _updateFunction(t, count, offset, _particleArray, _particleDataSize, _internalVertexArray,
                        _pointSpriteInterface);
    }
    *status = KV_GFX_PARTICLE_ARRAY_ACTIVE;
    return true;
}

// Drawing.

void kvParticleArray::renderParticle() {
    if (_currentTime > _particleLifeEnd + _particleLifetimeEndOffset || _currentTime < _particleLifeStart)
        return;
    if (!_configured || !_context || !_internalVertexArray || !_particleFormat)
        return;
    kvVisualContext* context = _context;
    context->setVertexArray(_internalVertexArray);
    context->setIndexArray(_internalIndexArray);
    gStatParticleCount += _aliveParticleNum;
    const int n = int(_aliveParticleNum);
    const int first = int(_particleOffset);
    if (_pointSpriteInterface) {
        _pointSpriteInterface->beginSpriteDraw();
        _pointSpriteInterface->drawSprites(n, first);
        _pointSpriteInterface->endSpriteDraw();
    } else {
        const KV_GFX_DRAW type = _particleFormat->_primType;
        const int L = _primLengthArray && _primLengthArray->_numStrips > 0
                          ? int(_primLengthArray->getPrimLength(0))
                          : n;
        int primitives = 0;
        bool multiple = false;
        KV_GFX_DRAW_MULTIPLE kind = KV_GFX_DRAW_MULTIPLE_LINE_STRIPS;
        switch (type) {
        case KV_GFX_DRAW_POINTS:
            primitives = n;
            break;
        case KV_GFX_DRAW_LINES:
            primitives = n / 2;
            break;
        case KV_GFX_DRAW_LINE_STRIP:
            primitives = L - 1;
            multiple = true;
            kind = KV_GFX_DRAW_MULTIPLE_LINE_STRIPS;
            break;
        case KV_GFX_DRAW_TRIANGLES:
            primitives = n / 3;
            break;
        case KV_GFX_DRAW_TRIANGLE_STRIP:
            primitives = L - 2;
            multiple = true;
            kind = KV_GFX_DRAW_MULTIPLE_TRIANGLE_STRIPS;
            break;
        case KV_GFX_DRAW_TRIANGLE_FAN:
            primitives = L - 2;
            multiple = true;
            kind = KV_GFX_DRAW_MULTIPLE_TRIANGLE_FANS;
            break;
        default:
            primitives = 0;
            break;
        }
        if (multiple && _primLengthArrayNum > 1) {
            context->setPrimLengthArray(_primLengthArray);
            context->drawMultiple(kind, _primLengthArrayNum, first, _primLengthArrayOffset);
        } else if (primitives > 0) {
            context->draw(type, primitives, first);
        }
    }
    context->setVertexArray(static_cast<kvVertexArray*>(nullptr));
    context->setIndexArray(nullptr);
}

} // namespace Zuz::Gfx
