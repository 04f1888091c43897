#pragma once

// The vocabulary every vertex array shares: the 32-bit format word, the
// component selector and the record that locks a component for direct editing.

#include <cstdint>

#include "engine/gfx/kvGfxEnums.h"

namespace Zuz::Gfx {

// Which components a vertex has and how many of each. Bits, lowest first:
// 0 positions, 1 normals, 2 colours, 3 unused, 4-7 blend weights, 8-11 blend
// matrix indices, 12-15 unused, 16-19 texture-coordinate sets, 20-21
// point-sprite size components, 22 binormals, 23 tangents, 24 sprite rotation.
struct kvVertexFormat {
    uint32_t _format = 0;

    static constexpr uint32_t kPosition = 1u << 0;
    static constexpr uint32_t kNormal = 1u << 1;
    static constexpr uint32_t kColor = 1u << 2;
    static constexpr uint32_t kBinormal = 1u << 22;
    static constexpr uint32_t kTangent = 1u << 23;
    static constexpr uint32_t kSpriteRadian = 1u << 24;

    constexpr kvVertexFormat() = default;
    constexpr explicit kvVertexFormat(uint32_t word) : _format(word) {}

    bool hasPosition() const { return _format & kPosition; }
    bool hasNormal() const { return _format & kNormal; }
    bool hasColor() const { return _format & kColor; }
    bool hasBinormal() const { return _format & kBinormal; }
    bool hasTangent() const { return _format & kTangent; }
    bool hasSpriteRadian() const { return _format & kSpriteRadian; }
    unsigned getWeightCount() const { return (_format >> 4) & 15u; }
    unsigned getBlendIndexCount() const { return (_format >> 8) & 15u; }
    unsigned getTextureCoordCount() const { return (_format >> 16) & 15u; }
    unsigned getSpriteSizeCount() const { return (_format >> 20) & 3u; }

    void setWeightCount(unsigned n) { _format = (_format & ~0xF0u) | ((n & 15u) << 4); }
    void setBlendIndexCount(unsigned n) { _format = (_format & ~0xF00u) | ((n & 15u) << 8); }
    void setTextureCoordCount(unsigned n) { _format = (_format & ~0xF0000u) | ((n & 15u) << 16); }
    void setSpriteSizeCount(unsigned n) { _format = (_format & ~0x300000u) | ((n & 3u) << 20); }

    // Union and intersection: the flag bits ORed or ANDed, the three counts
    // (weights, indices, texture sets) the larger or the smaller.
    kvVertexFormat operator|(const kvVertexFormat& other) const;
    kvVertexFormat operator&(const kvVertexFormat& other) const;
    bool operator==(const kvVertexFormat& other) const { return _format == other._format; }
};

// Number of set bits.
unsigned getBitCount(unsigned int value);
// A format word from the old one-bit-per-field word (KV_GFX_VERTEX_FIELDS).
kvVertexFormat getVertexFormatFromOldFlags(unsigned int old);

// One component of a vertex: which set, which kind.
struct kvVertexComponent {
    uint32_t _index = 0;
    KV_GFX_VERTEX_COMPONENT _component = KV_GFX_POSITION;

    bool isCompatible(kvVertexFormat format) const;
};

// A range of one component opened for direct access. The caller fills the
// first four fields; the array fills the data address, the stride and the
// vertex count when it was 0.
struct kvComponentEditInfo {
    uint32_t _componentIndex = 0;
    KV_GFX_VERTEX_COMPONENT _component = KV_GFX_POSITION;
    uint32_t _firstVertex = 0;
    uint32_t _vertexCount = 0;
    void* _data = nullptr;
    uint32_t _stride = 0;
    uint32_t _platformData = 0;

    kvComponentEditInfo() = default;
    kvComponentEditInfo(KV_GFX_VERTEX_COMPONENT component, uint32_t index, uint32_t first = 0,
                        uint32_t count = 0)
        : _componentIndex(index), _component(component), _firstVertex(first), _vertexCount(count) {}
};

} // namespace Zuz::Gfx
