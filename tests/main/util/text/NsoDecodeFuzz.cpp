// Fuzz target: the run-length/Huffman decoder on arbitrary streams; what
// decodes must encode and decode back to the same bytes.
#include "main/util/text/NsoCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 16)
        return 0;
    static std::vector<unsigned char> out(1 << 20);
    int in = static_cast<int>(size);
    int outLength = 0;
    if (decode_NSO(data, &in, out.data(), static_cast<int>(out.size()), &outLength) != 0)
        return 0;
    if (in < 0 || in > static_cast<int>(size) || outLength < 0 || outLength > static_cast<int>(out.size()))
        __builtin_trap();
    std::vector<unsigned char> packed(static_cast<std::size_t>(outLength) * 2 + 1024);
    int packedLength = 0;
    if (encode_NSO(out.data(), outLength, packed.data(), static_cast<int>(packed.size()), &packedLength) != 0)
        __builtin_trap();
    std::vector<unsigned char> back(static_cast<std::size_t>(outLength) + 1);
    int in2 = packedLength;
    int backLength = 0;
    if (decode_NSO(packed.data(), &in2, back.data(), static_cast<int>(back.size()), &backLength) != 0 ||
        backLength != outLength || in2 != packedLength ||
        (outLength && std::memcmp(back.data(), out.data(), static_cast<std::size_t>(outLength)) != 0))
        __builtin_trap();
    return 0;
}
