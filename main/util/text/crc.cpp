#include "main/util/text/crc.h"

namespace {

// One bit, most significant first: shift left and fold in the polynomial when
// the bit shifted out differs from the data bit.
inline unsigned step(unsigned reg, unsigned byte, int bit) {
    const unsigned out = (reg >> 15) & 1u;
    const unsigned in = (byte >> bit) & 1u;
    reg = (reg << 1) & 0xFFFFu;
    return (out ^ in) ? reg ^ 0x1021u : reg;
}

} // namespace

int crc(const char* data, unsigned int length) {
    unsigned reg = 0xFFFFu;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
    for (unsigned int i = 0; i < length; ++i) {
        const unsigned b = p[i];
        reg = step(reg, b, 7);
        reg = step(reg, b, 6);
        reg = step(reg, b, 5);
        reg = step(reg, b, 4);
        reg = step(reg, b, 3);
        reg = step(reg, b, 2);
        reg = step(reg, b, 1);
        reg = step(reg, b, 0);
    }
    return static_cast<int>(reg);
}
