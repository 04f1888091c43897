#pragma once
// One target summary as the link's target lists carry it: 192 bytes, of
// which the first 173 hold the bit-packed summary and the rest are zero.
#include <array>
#include <cstddef>

struct stMergeJudgeData {
    static constexpr std::size_t kSize = 192;
    std::array<unsigned char, kSize> data_{};
};
