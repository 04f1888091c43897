#pragma once

// Small plain records that pass through the visual context.

#include <cstdint>

#include "engine/gfx/kvGfxEnums.h"

namespace Zuz::Gfx {

// Which vertex components drawing uses, in the bit layout of the vertex
// format word; all bits set means every component.
struct kvVertexComponentFilter {
    uint32_t _mask = 0xFFFFFFFFu;

    kvVertexComponentFilter() = default;
    explicit kvVertexComponentFilter(uint32_t mask) : _mask(mask) {}
    bool operator==(const kvVertexComponentFilter& other) const { return _mask == other._mask; }
};

// The request for a new render destination.
struct kvRenderDestinationFormat {
    KV_GFX_RENDERDESTINATION_TYPE _type = KV_GFX_RENDERDESTINATION_DOUBLE_BUFFERED_VISUAL;
    int _width = 0;
    int _height = 0;
    int _colorBits = 24;
    int _alphaBits = 8;
    int _depthBits = 16;
    int _stencilBits = 0;
    float _pixelAspectRatio = 1.0f;
    // Not read by the context; every caller sets them to -1.
    int _reserved0 = -1;
    int _reserved1 = -1;
    int _reserved2 = -1;
};

// A video mode as the game asks for it.
struct kvVideoFormat {
    bool _fullScreen = false;
    bool _interlaced = false;
    int32_t _format = 0; // KV_GFX_VIDEO_FORMAT; not read by the OpenGL context
    int32_t _mode = 0;   // KV_GFX_VIDEO_MODE; not read by the OpenGL context
    float _refreshRate = 0.0f;
    int _swapInterval = 0;
};

} // namespace Zuz::Gfx
