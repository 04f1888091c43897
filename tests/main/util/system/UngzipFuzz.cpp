// Fuzz target: Ungzip on arbitrary input (target files from USB memory and other cabinets).
#include "main/util/system/FileHelpers.h"

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Stops a decompression bomb from filling memory: refuses output beyond a limit.
class clLimitedBuf : public std::streambuf {
public:
    std::size_t size = 0;

protected:
    std::streamsize xsputn(const char*, std::streamsize n) override {
        if (size + static_cast<std::size_t>(n) > (64u << 20))
            return 0;
        size += static_cast<std::size_t>(n);
        return n;
    }
    int_type overflow(int_type c) override {
        if (size + 1 > (64u << 20))
            return traits_type::eof();
        ++size;
        return traits_type::not_eof(c);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        std::clog.rdbuf(nullptr);
        return true;
    }();
    (void)quiet;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    clLimitedBuf sink;
    std::ostream out(&sink);
    Ungzip(in, out);
    return 0;
}
