#pragma once
#include <array>
#include <cstdint>
#include <string>

// Initialisation vector of one enciphered card section; all zero means none yet.
class clDesIv {
public:
    std::array<std::uint8_t, 8> bytes{};

    void clear() { bytes.fill(0); }
    bool empty() const;
    // Seeded from the nanoseconds since program start, so two cabinets writing
    // at once still get different vectors.
    void setRandom();
    // The fill used by setRandom, apart so that a chosen seed can be checked.
    void setRandom(std::uint32_t seed);

    bool operator==(const clDesIv&) const = default;

    template <class Ar> void apply(Ar& ar) {
        for (int i = 0; i < 8; ++i) {
            auto v = static_cast<signed char>(bytes[i]);
            ar(v, "data" + std::to_string(i) + "_");
            bytes[i] = static_cast<std::uint8_t>(v);
        }
    }
};
