// Card images come off cards, the backup store and other cabinets.
#include "main/card/clK3V9Card.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    char image[clK3V9Card::kImageSize] = {};
    std::memcpy(image, data, size < sizeof image ? size : sizeof image);
    // Lead the fuzzer to the known marks and the previous edition's sum.
    if (size > sizeof image) {
        static const std::uint16_t marks[] = {0x0FDE, 0x2B10, 0x4816};
        const std::uint16_t mark = marks[data[sizeof image] % 3];
        image[0] = static_cast<char>(mark & 0xFF);
        image[1] = static_cast<char>(mark >> 8);
        unsigned sum = 0;
        for (int i = 0; i <= 66; ++i)
            sum += static_cast<unsigned char>(image[i]);
        image[67] = static_cast<char>(sum);
    }
    clK3V9Card card;
    card.assign(image);
    if (card) {
        std::ostringstream out;
        card << out;
        clK3V9Card again;
        again.assign(card.data(false));
    }
    return 0;
}
