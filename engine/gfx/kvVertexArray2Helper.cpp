#include <cmath>
#include <cstring>

#include "engine/gfx/kvGfxFields.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/gfx/kvVertexArray2.h"
#include "engine/math/kvColorPacking.h"
#include "engine/math/kvMathLists.h"
#include "engine/math/kvVec3uc.h"
#include "engine/math/kvVec4uc.h"

namespace Zuz::Gfx {

using namespace Core;
using Math::kvVec2fList;
using Math::kvVec3fList;
using Math::kvVec3ucList;
using Math::kvVec4fList;
using Math::kvVec4ucList;
using VD = kvVertexData;

KV_IMPLEMENT_CLASS(kvVertexArray2Helper, kvNamedObject)
KV_FIELDS(kvVertexArray2Helper)
KV_GFX_LIBRARY_START;
KV_OBJECT_FIELD(_vertexArray, kvVertexArray2);
KV_FIELDS_END

namespace {

template <class L> L* listOf(const kvVertexData* data) {
    return data && data->_data && data->_data->isOfType(L::getClassMetaSafe()) ? static_cast<L*>(data->_data)
                                                                               : nullptr;
}

template <class L> L* makeList(kvMemoryPool* pool, int count) {
    L* list = L::_instantiate(pool);
    if (!list)
        return nullptr;
    list->setCount(count);
    if (list->getCount() == count && count > 0)
        std::memset(list->getData(), 0, size_t(count) * size_t(list->getElementSize()));
    return list;
}

void appendData(kvObjectList* owner, kvMemoryPool* pool, KV_VERTEX_COMPONENT_TYPE type, kvDataList* list,
                unsigned index = 0, unsigned size = 1) {
    kvVertexData* data = kvVertexData::_instantiate(pool);
    if (!data) {
        if (list)
            list->release();
        return;
    }
    kvSmartPointerAssignNoRef(data->_data, list);
    data->_componentType = type;
    data->_componentIndex = index;
    data->_componentSize = size;
    owner->append(data);
    data->release();
}

constexpr int kRgba = Math::KV_MATH_COLORSPACE_FORMAT_RGBA;

} // namespace

kvVertexData* kvVertexArray2Helper::find(KV_VERTEX_COMPONENT_TYPE type, unsigned int index) const {
    return _vertexArray ? _vertexArray->findVertexData(type, index) : nullptr;
}

int kvVertexArray2Helper::configure(const kvVertexFormat& format, unsigned int count, unsigned int,
                                    kvVisualContext*) {
    if (_vertexArray)
        return 0;
    kvMemoryPool* pool = getMemoryPool();
    kvVertexArray2* array = kvVertexArray2::_instantiate(pool);
    if (!array)
        return 0;
    kvSmartPointerAssignNoRef(_vertexArray, array);
    kvObjectList* owner = array->_objList;
    if (!owner)
        return 0;
    const int n = int(count);
    if (format.hasPosition())
        appendData(owner, pool, VD::KV_VERTEX_COMPONENT_POSITION, makeList<kvVec3fList>(pool, n));
    if (format.hasNormal())
        appendData(owner, pool, VD::KV_VERTEX_COMPONENT_NORMAL, makeList<kvVec3fList>(pool, n));
    if (format.hasColor())
        appendData(owner, pool, VD::KV_VERTEX_COMPONENT_COLOR, makeList<kvVec4ucList>(pool, n));
    for (unsigned set = 0; set < format.getTextureCoordCount(); ++set)
        appendData(owner, pool, VD::KV_VERTEX_COMPONENT_TEXCOORD, makeList<kvVec2fList>(pool, n), set);
    if (const unsigned w = format.getWeightCount())
        appendData(owner, pool, VD::KV_VERTEX_COMPONENT_WEIGHT, makeList<kvFloatList>(pool, n * int(w)), 0,
                   w);
    if (const unsigned m = format.getBlendIndexCount())
        appendData(owner, pool, VD::KV_VERTEX_COMPONENT_INDEX, makeList<kvUnsignedCharList>(pool, n * int(m)),
                   0, m);
    if (format.getSpriteSizeCount() == 1)
        appendData(owner, pool, VD::KV_VERTEX_COMPONENT_SIZE, makeList<kvFloatList>(pool, n));
    else if (format.getSpriteSizeCount() == 2)
        appendData(owner, pool, VD::KV_VERTEX_COMPONENT_SIZE, makeList<kvVec2fList>(pool, n));
    if (format.hasBinormal())
        appendData(owner, pool, VD::KV_VERTEX_COMPONENT_BINORMAL, makeList<kvVec3fList>(pool, n));
    if (format.hasTangent())
        appendData(owner, pool, VD::KV_VERTEX_COMPONENT_TANGENT, makeList<kvVec3fList>(pool, n));
    return n;
}

unsigned int kvVertexArray2Helper::getWeightCount(const kvVertexData* data) {
    if (listOf<kvFloatList>(data) || listOf<kvCharList>(data) || listOf<kvUnsignedCharList>(data) ||
        listOf<kvShortList>(data) || listOf<kvUnsignedShortList>(data))
        return data->_componentSize;
    if (listOf<kvVec2fList>(data))
        return 2;
    if (listOf<kvVec3fList>(data))
        return 3;
    if (listOf<kvVec4fList>(data))
        return 4;
    return 0;
}

unsigned int kvVertexArray2Helper::getIndexCount(const kvVertexData* data) {
    if (listOf<kvUnsignedCharList>(data))
        return data->_componentSize;
    if (listOf<kvVec3ucList>(data))
        return 3;
    if (listOf<kvVec4ucList>(data))
        return 4;
    return 0;
}

unsigned int kvVertexArray2Helper::getWeightCount() const {
    return getWeightCount(find(VD::KV_VERTEX_COMPONENT_WEIGHT, 0));
}

unsigned int kvVertexArray2Helper::getIndexCount() const {
    return getIndexCount(find(VD::KV_VERTEX_COMPONENT_INDEX, 0));
}

void kvVertexArray2Helper::setUsageFlags(unsigned int flags) {
    if (!_vertexArray)
        return;
    const auto mode = (flags & KV_GFX_USAGE_WRITE_ONLY) ? kvVertexStream::KV_VERTEX_ACCESS_WRITE
                                                        : kvVertexStream::KV_VERTEX_ACCESS_READ_WRITE;
    if (!_vertexArray->_vertexStream)
        kvSmartPointerAssignNoRef(_vertexArray->_vertexStream, kvVertexStream::_instantiate(getMemoryPool()));
    if (_vertexArray->_vertexStream)
        _vertexArray->_vertexStream->_accessMode = mode;
}

unsigned int kvVertexArray2Helper::getUsageFlags() const {
    return _vertexArray && _vertexArray->_vertexStream &&
                   _vertexArray->_vertexStream->_accessMode == kvVertexStream::KV_VERTEX_ACCESS_WRITE
               ? 1u
               : 0u;
}

// Three-float components.

kvVec3f* kvVertexArray2Helper::vec3At(KV_VERTEX_COMPONENT_TYPE type, unsigned int v) const {
    kvVec3fList* list = listOf<kvVec3fList>(find(type, 0));
    return list && int(v) < list->getCount() ? &(*list)[int(v)] : nullptr;
}

#define KV_HELPER_VEC3(Name, Type)                                                                           \
    void kvVertexArray2Helper::set##Name(unsigned int v, const kvVec3f& value) {                             \
        if (kvVec3f* at = vec3At(Type, v))                                                                   \
            *at = value;                                                                                     \
    }                                                                                                        \
    void kvVertexArray2Helper::get##Name(unsigned int v, kvVec3f& value) const {                             \
        const kvVec3f* at = vec3At(Type, v);                                                                 \
        value = at ? *at : kvVec3f(0.0f, 0.0f, 0.0f);                                                        \
    }                                                                                                        \
    kvVec3f* kvVertexArray2Helper::get##Name(unsigned int v) const {                                         \
        return vec3At(Type, v);                                                                              \
    }

KV_HELPER_VEC3(Position, VD::KV_VERTEX_COMPONENT_POSITION)
KV_HELPER_VEC3(Normal, VD::KV_VERTEX_COMPONENT_NORMAL)
KV_HELPER_VEC3(Binormal, VD::KV_VERTEX_COMPONENT_BINORMAL)
KV_HELPER_VEC3(Tangent, VD::KV_VERTEX_COMPONENT_TANGENT)

#undef KV_HELPER_VEC3

// Colours: the stream's word of a vertex is its packed RGBA colour.

namespace {
uint32_t* colorWord(const kvVertexData* data, unsigned int v) {
    kvDataList* list = listOf<kvUnsignedIntList>(data);
    if (!list)
        list = listOf<kvVec4ucList>(data);
    if (!list || int(v) >= list->getCount())
        return nullptr;
    return static_cast<uint32_t*>(list->elementAt(int(v), 4));
}
} // namespace

void kvVertexArray2Helper::setColor(unsigned int v, unsigned int packed) {
    if (uint32_t* at = colorWord(find(VD::KV_VERTEX_COMPONENT_COLOR, 0), v))
        std::memcpy(at, &packed, 4);
}

void kvVertexArray2Helper::setColor(unsigned int v, const kvVec4f& color) {
    setColor(v, color.packColor(kRgba));
}

unsigned int kvVertexArray2Helper::getColor(unsigned int v) const {
    uint32_t value = 0;
    if (const uint32_t* at = colorWord(find(VD::KV_VERTEX_COMPONENT_COLOR, 0), v))
        std::memcpy(&value, at, 4);
    return value;
}

void kvVertexArray2Helper::getColor(unsigned int v, kvVec4f& color) const {
    color.unpackColor(kRgba, getColor(v));
}

// Weights and blend indices.

namespace {
float* weightAt(const kvVertexData* data, unsigned int i, unsigned int v) {
    if (kvFloatList* list = listOf<kvFloatList>(data)) {
        const int at = int(i + v * data->_componentSize);
        return at < list->getCount() ? &(*list)[at] : nullptr;
    }
    kvDataList* list = nullptr;
    unsigned width = 0;
    if ((list = listOf<kvVec2fList>(data)))
        width = 2;
    else if ((list = listOf<kvVec3fList>(data)))
        width = 3;
    else if ((list = listOf<kvVec4fList>(data)))
        width = 4;
    if (!list || i >= width || int(v) >= list->getCount())
        return nullptr;
    return static_cast<float*>(list->elementAt(int(v), width * 4)) + i;
}

unsigned char* indexAt(const kvVertexData* data, unsigned int i, unsigned int v) {
    if (kvUnsignedCharList* list = listOf<kvUnsignedCharList>(data)) {
        const int at = int(i + v * data->_componentSize);
        return at < list->getCount() ? &(*list)[at] : nullptr;
    }
    kvDataList* list = nullptr;
    unsigned width = 0;
    if ((list = listOf<kvVec3ucList>(data)))
        width = 3;
    else if ((list = listOf<kvVec4ucList>(data)))
        width = 4;
    if (!list || i >= width || int(v) >= list->getCount())
        return nullptr;
    return static_cast<unsigned char*>(list->elementAt(int(v), width)) + i;
}
} // namespace

void kvVertexArray2Helper::setWeight(unsigned int i, unsigned int v, float weight) {
    if (float* at = weightAt(find(VD::KV_VERTEX_COMPONENT_WEIGHT, 0), i, v))
        *at = weight;
}

float kvVertexArray2Helper::getWeight(unsigned int i, unsigned int v) const {
    const float* at = weightAt(find(VD::KV_VERTEX_COMPONENT_WEIGHT, 0), i, v);
    return at ? *at : 0.0f;
}

void kvVertexArray2Helper::setBlendMatrixIndex(unsigned int i, unsigned int v, unsigned char index) {
    if (unsigned char* at = indexAt(find(VD::KV_VERTEX_COMPONENT_INDEX, 0), i, v))
        *at = index;
}

unsigned char kvVertexArray2Helper::getBlendMatrixIndex(unsigned int i, unsigned int v) const {
    const unsigned char* at = indexAt(find(VD::KV_VERTEX_COMPONENT_INDEX, 0), i, v);
    return at ? *at : 0;
}

// Texture coordinates and sprite sizes.

kvVec2f* kvVertexArray2Helper::getTextureCoord(unsigned int set, unsigned int v) const {
    kvVec2fList* list = listOf<kvVec2fList>(find(VD::KV_VERTEX_COMPONENT_TEXCOORD, set));
    return list && int(v) < list->getCount() ? &(*list)[int(v)] : nullptr;
}

void kvVertexArray2Helper::setTextureCoord(unsigned int set, unsigned int v, const kvVec2f& uv) {
    if (kvVec2f* at = getTextureCoord(set, v))
        *at = uv;
}

void kvVertexArray2Helper::getTextureCoord(unsigned int set, unsigned int v, kvVec2f& uv) const {
    const kvVec2f* at = getTextureCoord(set, v);
    uv = at ? *at : kvVec2f(0.0f, 0.0f);
}

void kvVertexArray2Helper::setPointSpriteSize(unsigned int v, float size) {
    kvFloatList* list = listOf<kvFloatList>(find(VD::KV_VERTEX_COMPONENT_SIZE, 0));
    if (list && int(v) < list->getCount())
        (*list)[int(v)] = size;
}

float kvVertexArray2Helper::getPointSpriteSize(unsigned int v) const {
    kvFloatList* list = listOf<kvFloatList>(find(VD::KV_VERTEX_COMPONENT_SIZE, 0));
    return list && int(v) < list->getCount() ? (*list)[int(v)] : 0.0f;
}

void kvVertexArray2Helper::setPointSpriteSize(unsigned int v, kvVec2f& size) {
    kvVec2fList* list = listOf<kvVec2fList>(find(VD::KV_VERTEX_COMPONENT_SIZE, 0));
    if (list && int(v) < list->getCount())
        (*list)[int(v)] = size;
}

void kvVertexArray2Helper::getPointSpriteSize(unsigned int v, kvVec2f& size) const {
    kvVec2fList* list = listOf<kvVec2fList>(find(VD::KV_VERTEX_COMPONENT_SIZE, 0));
    size = list && int(v) < list->getCount() ? (*list)[int(v)] : kvVec2f(0.0f, 0.0f);
}

void kvVertexArray2Helper::reset() {
    kvSmartPointerAssign(_vertexArray, static_cast<kvVertexArray2*>(nullptr));
}

// The format the streams describe; ORed into the caller's word.

void kvVertexArray2Helper::getVertexFormat(kvVertexFormat* format) const {
    if (!format)
        return;
    if (find(VD::KV_VERTEX_COMPONENT_POSITION, 0))
        format->_format |= kvVertexFormat::kPosition;
    if (find(VD::KV_VERTEX_COMPONENT_NORMAL, 0))
        format->_format |= kvVertexFormat::kNormal;
    if (find(VD::KV_VERTEX_COMPONENT_COLOR, 0))
        format->_format |= kvVertexFormat::kColor;
    if (find(VD::KV_VERTEX_COMPONENT_WEIGHT, 0))
        format->setWeightCount(getWeightCount());
    if (find(VD::KV_VERTEX_COMPONENT_INDEX, 0))
        format->setBlendIndexCount(getIndexCount());
    if (find(VD::KV_VERTEX_COMPONENT_TANGENT, 0))
        format->_format |= kvVertexFormat::kTangent;
    if (find(VD::KV_VERTEX_COMPONENT_BINORMAL, 0))
        format->_format |= kvVertexFormat::kBinormal;
    if (const kvVertexData* size = find(VD::KV_VERTEX_COMPONENT_SIZE, 0))
        format->setSpriteSizeCount(listOf<kvFloatList>(size) ? 1 : 2);
    unsigned sets = 0;
    while (sets < 15 && find(VD::KV_VERTEX_COMPONENT_TEXCOORD, sets))
        ++sets;
    format->setTextureCoordCount(sets);
}

// Vertex copies.

void kvVertexArray2Helper::copyVertex(unsigned int dv, const kvVertexArray2Helper* src, unsigned int sv,
                                      const kvVertexFormat& format) {
    kvVec3f p;
    if (format.hasPosition()) {
        src->getPosition(sv, p);
        setPosition(dv, p);
    }
    if (format.hasNormal()) {
        src->getNormal(sv, p);
        setNormal(dv, p);
    }
    if (format.hasBinormal()) {
        src->getBinormal(sv, p);
        setBinormal(dv, p);
    }
    if (format.hasTangent()) {
        src->getTangent(sv, p);
        setTangent(dv, p);
    }
    if (format.hasColor())
        setColor(dv, src->getColor(sv));
    for (unsigned i = 0; i < format.getWeightCount(); ++i)
        setWeight(i, dv, src->getWeight(i, sv));
    for (unsigned i = 0; i < format.getBlendIndexCount(); ++i)
        setBlendMatrixIndex(i, dv, src->getBlendMatrixIndex(i, sv));
    if (format.getSpriteSizeCount() == 1) {
        setPointSpriteSize(dv, src->getPointSpriteSize(sv));
    } else if (format.getSpriteSizeCount() == 2) {
        kvVec2f size;
        src->getPointSpriteSize(sv, size);
        setPointSpriteSize(dv, size);
    }
    for (unsigned i = 0; i < format.getTextureCoordCount(); ++i) {
        kvVec2f uv;
        src->getTextureCoord(i, sv, uv);
        setTextureCoord(i, dv, uv);
    }
}

void kvVertexArray2Helper::copyVertex(unsigned int dv, const kvVertexArray* src, unsigned int sv,
                                      const kvVertexFormat& format) {
    kvVec3f p;
    if (format.hasPosition()) {
        src->getPosition(sv, p);
        setPosition(dv, p);
    }
    if (format.hasNormal()) {
        src->getNormal(sv, p);
        setNormal(dv, p);
    }
    if (format.hasBinormal()) {
        src->getBinormal(sv, p);
        setBinormal(dv, p);
    }
    if (format.hasTangent()) {
        src->getTangent(sv, p);
        setTangent(dv, p);
    }
    if (format.hasColor())
        setColor(dv, src->getColor(sv));
    for (unsigned i = 0; i < format.getWeightCount(); ++i)
        setWeight(i, dv, src->getWeight(i, sv));
    for (unsigned i = 0; i < format.getBlendIndexCount(); ++i)
        setBlendMatrixIndex(i, dv, src->getBlendMatrixIndex(i, sv));
    if (format.getSpriteSizeCount() == 1) {
        setPointSpriteSize(dv, src->getPointSpriteSize(sv));
    } else if (format.getSpriteSizeCount() == 2) {
        kvVec2f size;
        src->getPointSpriteSize(sv, size);
        setPointSpriteSize(dv, size);
    }
    for (unsigned i = 0; i < format.getTextureCoordCount(); ++i) {
        kvVec2f uv;
        src->getTextureCoord(i, sv, uv);
        setTextureCoord(i, dv, uv);
    }
}

// Value ranges.

void kvVertexArray2Helper::scanRange(KV_VERTEX_COMPONENT_TYPE type, float& value, int index,
                                     bool minimum) const {
    value = minimum ? 1e23f : -1e23f;
    const kvVertexData* data = find(type, unsigned(index));
    kvDataList* list = nullptr;
    unsigned width = 0;
    switch (type) {
    case VD::KV_VERTEX_COMPONENT_POSITION:
    case VD::KV_VERTEX_COMPONENT_NORMAL:
    case VD::KV_VERTEX_COMPONENT_BINORMAL:
    case VD::KV_VERTEX_COMPONENT_TANGENT:
        if ((list = listOf<kvVec3fList>(data)))
            width = 3;
        break;
    case VD::KV_VERTEX_COMPONENT_TEXCOORD:
        if ((list = listOf<kvVec2fList>(data)))
            width = 2;
        break;
    case VD::KV_VERTEX_COMPONENT_WEIGHT:
    case VD::KV_VERTEX_COMPONENT_SIZE:
        if ((list = listOf<kvFloatList>(data)))
            width = 1;
        else if ((list = listOf<kvVec2fList>(data)))
            width = 2;
        else if ((list = listOf<kvVec3fList>(data)))
            width = 3;
        else if ((list = listOf<kvVec4fList>(data)))
            width = 4;
        break;
    default:
        break;
    }
    if (!list)
        return;
    const float* values = static_cast<const float*>(list->getData());
    const size_t n = size_t(list->getCount()) * width;
    for (size_t k = 0; k < n; ++k)
        if (minimum ? values[k] < value : values[k] > value)
            value = values[k];
}

void kvVertexArray2Helper::getMinValue(KV_VERTEX_COMPONENT_TYPE type, float& value, int index) const {
    scanRange(type, value, index, true);
}

void kvVertexArray2Helper::getMaxValue(KV_VERTEX_COMPONENT_TYPE type, float& value, int index) const {
    scanRange(type, value, index, false);
}

// Fixed-point compression.

int calculate2sComplement(float value, int fractionBits, int integerBits) {
    const bool negative = value < 0.0f;
    const float magnitude = negative ? -value : value;
    const int whole = int(magnitude);
    const int mask = (1 << fractionBits) - 1;
    const int fraction = int(std::fabs(magnitude - float(whole)) * float(1 << fractionBits));
    int code = (whole << fractionBits) | (fraction & mask);
    if (negative)
        code |= fractionBits + integerBits <= 8 ? 0x80 : 0x8000;
    return code;
}

float calculate2sComplement(int code, int fractionBits, int integerBits) {
    const int signBit = fractionBits + integerBits <= 8 ? 0x80 : 0x8000;
    const bool negative = (code & signBit) != 0;
    if (negative)
        code &= ~signBit;
    const int mask = (1 << fractionBits) - 1;
    // With no fraction bits the fraction field is empty (and the divisor 0).
    const float fraction = mask > 0 ? float(code & mask) / float(mask) : 0.0f;
    const float value = float(code >> fractionBits) + fraction;
    return negative ? -value : value;
}

float kvVertexArray2Helper::compressVertexData(KV_VERTEX_COMPONENT_TYPE type, int bytesPerValue,
                                               bool twosComplement, bool isSigned, unsigned int fractionBits,
                                               int index) {
    kvVertexData* data = find(type, unsigned(index));
    if (!data)
        return -1.0f;
    kvDataList* source = nullptr;
    unsigned width = 0;
    if ((source = listOf<kvFloatList>(data)))
        width = 1;
    else if ((source = listOf<kvVec2fList>(data)))
        width = 2;
    else if ((source = listOf<kvVec3fList>(data)))
        width = 3;
    else if ((source = listOf<kvVec4fList>(data)))
        width = 4;
    if (!source)
        return -1.0f;

    kvDataList* output = nullptr;
    kvMemoryPool* pool = getMemoryPool();
    if (bytesPerValue == 1)
        output = isSigned ? static_cast<kvDataList*>(kvCharList::_instantiate(pool))
                          : static_cast<kvDataList*>(kvUnsignedCharList::_instantiate(pool));
    else if (bytesPerValue == 2)
        output = isSigned ? static_cast<kvDataList*>(kvShortList::_instantiate(pool))
                          : static_cast<kvDataList*>(kvUnsignedShortList::_instantiate(pool));

    const int bits = 8 * (bytesPerValue > 0 ? bytesPerValue : 0);
    const int signBits = isSigned ? 1 : 0;
    const int f = int(fractionBits) + signBits <= bits ? int(fractionBits) : 2;
    const int g = bits - f - signBits;
    const float scale = std::ldexp(1.0f, f);
    const float offset = std::ldexp(1.0f, g);
    const uint32_t codeMask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;

    const float* values = static_cast<const float*>(source->getData());
    const size_t n = size_t(source->getCount()) * width;
    if (output && bits > 0)
        output->resizeAndSetCount(int(n), unsigned(bytesPerValue));
    float largest = 0.0f;
    for (size_t k = 0; k < n; ++k) {
        const float x = values[k];
        uint32_t code;
        float represented;
        if (twosComplement) {
            code = uint32_t(calculate2sComplement(x, f, g)) & codeMask;
            represented = calculate2sComplement(int(code), f, g);
        } else {
            code = uint32_t(int64_t((x + offset) * scale)) & codeMask;
            represented = float(code) / scale - (isSigned ? offset : 0.0f);
        }
        const float error = x - represented;
        if (std::fabs(error) > std::fabs(largest))
            largest = error;
        if (output && output->getCount() == int(n)) {
            if (bytesPerValue == 1)
                static_cast<unsigned char*>(output->getData())[k] = static_cast<unsigned char>(code);
            else
                static_cast<uint16_t*>(output->getData())[k] = static_cast<uint16_t>(code);
        }
    }
    if (output) {
        kvSmartPointerAssignNoRef(data->_data, output);
        data->_componentFraction = uint32_t(f);
        if (width > 1)
            data->_componentSize = width;
    }
    return largest;
}

} // namespace Zuz::Gfx
