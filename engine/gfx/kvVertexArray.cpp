#include "engine/gfx/kvVertexArray.h"

#include <algorithm>

#include "engine/core/object/kvPlatformClass.h"
#include "engine/gfx/kvGfxFields.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvGfxPlatform.h"

namespace Zuz::Gfx {

using namespace Core;

// Vertex format word.

namespace {

constexpr uint32_t kCountFields[3][2] = {{4, 0xF0u}, {8, 0xF00u}, {16, 0xF0000u}};

template <class Pick> kvVertexFormat combine(uint32_t bits, uint32_t a, uint32_t b, Pick pick) {
    for (const auto& field : kCountFields) {
        const uint32_t na = (a & field[1]) >> field[0];
        const uint32_t nb = (b & field[1]) >> field[0];
        bits = (bits & ~field[1]) | (pick(na, nb) << field[0]);
    }
    return kvVertexFormat(bits);
}

} // namespace

kvVertexFormat kvVertexFormat::operator|(const kvVertexFormat& other) const {
    return combine(_format | other._format, _format, other._format,
                   [](uint32_t x, uint32_t y) { return std::max(x, y); });
}

kvVertexFormat kvVertexFormat::operator&(const kvVertexFormat& other) const {
    return combine(_format & other._format, _format, other._format,
                   [](uint32_t x, uint32_t y) { return std::min(x, y); });
}

unsigned getBitCount(unsigned int value) {
    return unsigned(__builtin_popcount(value));
}

kvVertexFormat getVertexFormatFromOldFlags(unsigned int old) {
    kvVertexFormat format;
    if (old & KV_GFX_VERTEX_FIELD_MASK_POSITION)
        format._format |= kvVertexFormat::kPosition;
    if (old & KV_GFX_VERTEX_FIELD_MASK_NORMAL)
        format._format |= kvVertexFormat::kNormal;
    if (old & KV_GFX_VERTEX_FIELD_MASK_COLOR)
        format._format |= kvVertexFormat::kColor;
    format.setTextureCoordCount(getBitCount(old & KV_GFX_VERTEX_FIELD_MASK_TEXTURE_COORD));
    format.setWeightCount(getBitCount(old & KV_GFX_VERTEX_FIELD_MASK_BLEND_WEIGHT));
    format.setBlendIndexCount(getBitCount(old & KV_GFX_VERTEX_FIELD_MASK_BLEND_MATRIX_INDEX));
    return format;
}

bool kvVertexComponent::isCompatible(kvVertexFormat format) const {
    switch (_component) {
    case KV_GFX_POSITION:
        return format.hasPosition();
    case KV_GFX_NORMAL:
        return format.hasNormal();
    case KV_GFX_COLOR:
        return format.hasColor();
    case KV_GFX_TEXTURE_COORD:
        return _index < format.getTextureCoordCount();
    case KV_GFX_BLEND_WEIGHT:
        return _index < format.getWeightCount();
    case KV_GFX_BLEND_INDEX:
        return _index < format.getBlendIndexCount();
    case KV_GFX_POINT_SPRITE_SIZE:
        return _index < format.getSpriteSizeCount();
    case KV_GFX_BINORMAL:
        return format.hasBinormal();
    case KV_GFX_TANGENT:
        return format.hasTangent();
    case KV_GFX_POINT_SPRITE_RADIAN:
        return format.hasSpriteRadian();
    }
    return false;
}

// The abstract array.

KV_IMPLEMENT_CLASS_EX(kvVertexArray, kvObject, true, &kvVertexArray::userRegister, nullptr)

KV_FIELDS(kvVertexArray)
KV_GFX_LIBRARY_START;
{
    kvMemoryRefMetaField* table = KV_FIELD(_vdata, kvMemoryRefMetaField);
    table->_memType = kvMemoryRefMetaField::getMetaField();
    // The array owns its table (and frees it with the component blocks), also when it was
    // read from a scene file.
    table->_destruct = true;
}
KV_FIELD(_numVerts, kvUnsignedIntMetaField);
KV_FIELD(_vtype, kvUnsignedIntMetaField);
KV_FIELD(_usageFlags, kvUnsignedIntMetaField);
KV_FIELDS_END

void kvVertexArray::userRegister() {
    kvSetPlatformProxy(_Meta, &kvPlatformVertexArrayMeta);
}

KV_IMPLEMENT_OBJECT_LIST(kvVertexArrayList, kvObjectList, kvVertexArray)

int kvVertexArray::configure(unsigned int oldFlags, unsigned int count, unsigned int usage,
                             kvVisualContext* context) {
    return configure(getVertexFormatFromOldFlags(oldFlags), count, usage, context);
}

void kvVertexArray::copyVertex(kvVertexArray* dst, unsigned int dv, const kvVertexArray* src, unsigned int sv,
                               const kvVertexFormat& format) {
    kvVec3f v;
    if (format.hasPosition()) {
        src->getPosition(sv, v);
        dst->setPosition(dv, v);
    }
    if (format.hasNormal()) {
        src->getNormal(sv, v);
        dst->setNormal(dv, v);
    }
    if (format.hasColor())
        dst->setColor(dv, src->getColor(sv));
    if (const unsigned n = format.getWeightCount(); n > 0) {
        float sum = 0.0f;
        for (unsigned i = 0; i + 1 < n; ++i) {
            const float w = src->getWeight(i, sv);
            dst->setWeight(i, dv, w);
            sum += w;
        }
        const float last = 1.0f - sum;
        dst->setWeight(n - 1, dv, last < 0.0f ? 0.0f : last);
    }
    for (unsigned i = 0; i < format.getBlendIndexCount(); ++i)
        dst->setBlendMatrixIndex(i, dv, src->getBlendMatrixIndex(i, sv));
    for (unsigned i = 0; i < format.getTextureCoordCount(); ++i) {
        kvVec2f uv;
        src->getTextureCoord(i, sv, uv);
        dst->setTextureCoord(i, dv, uv);
    }
    if (format.getSpriteSizeCount() == 1) {
        dst->setPointSpriteSize(dv, src->getPointSpriteSize(sv));
    } else if (format.getSpriteSizeCount() == 2) {
        kvVec2f size;
        src->getPointSpriteSize(sv, size);
        dst->setPointSpriteSize(dv, size);
    }
    if (format.hasBinormal()) {
        src->getBinormal(sv, v);
        dst->setBinormal(dv, v);
    }
    if (format.hasTangent()) {
        src->getTangent(sv, v);
        dst->setTangent(dv, v);
    }
}

} // namespace Zuz::Gfx
