#pragma once
// The back buffer's size at start: "data/config.lua" sets it before the
// graphics object is made.
namespace nsScreenDefault {
inline float BACKBUFFER_XSIZE = 640.0f;
inline float BACKBUFFER_YSIZE = 480.0f;
} // namespace nsScreenDefault
