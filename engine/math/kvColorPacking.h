#pragma once

#include <cstdint>

namespace Zuz::Math::ColorPacking {

// Internal helpers shared by the vector types' colour operations.
struct Bytes {
    unsigned r = 0, g = 0, b = 0, a = 0;
};

uint32_t pack(int format, const Bytes& bytes);
// False for HSV and unknown formats: the caller leaves its vector unchanged.
// hasAlpha tells whether the format carries an alpha byte.
bool unpack(int format, uint32_t word, Bytes& bytes, bool& hasAlpha);

unsigned floatToByte(float channel);
unsigned doubleToByte(double channel);

template <class Real> void rgbToHsv(Real& r, Real& g, Real& b);
// False when the hue is out of range and nothing was written.
template <class Real> bool hsvToRgb(Real& h, Real& s, Real& v);

} // namespace Zuz::Math::ColorPacking
