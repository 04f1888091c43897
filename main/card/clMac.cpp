#include "main/card/clMac.h"

#include <cstring>

void clMac::assign(const char* in) {
    std::memcpy(bytes.data(), in, bytes.size());
}
void clMac::get(char* out) const {
    std::memcpy(out, bytes.data(), bytes.size());
}
