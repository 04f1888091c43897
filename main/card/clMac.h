#pragma once
#include <array>
#include <cstdint>
#include <string>

// Authentication code of a card image.
class clMac {
public:
    std::array<std::uint8_t, 8> bytes{};

    void assign(const char* in);
    void get(char* out) const;
    bool operator==(const clMac&) const = default;

    template <class Ar> void apply(Ar& ar) {
        for (int i = 0; i < 8; ++i) {
            auto v = static_cast<signed char>(bytes[i]);
            ar(v, "data" + std::to_string(i) + "_");
            bytes[i] = static_cast<std::uint8_t>(v);
        }
    }
};
