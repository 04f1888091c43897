#pragma once

#include "main/race/control/clGameInput.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vorq {

// One recorded frame of raw driving input.
struct SInputSmpl {
    float fHandle;
    float fAccel;
    float fBrake;
    int8_t nGear; // the input's gear, -1 in no gate
    uint8_t bButton0;
    uint8_t bButton1;

    clGameInput GetInput() const;
};

// Records the raw input of a run and writes it out as the source text of a table.
class CIOSmplr {
public:
    explicit CIOSmplr(int capacity);

    void Sample(const clGameInput& input);
    bool WriteFile(const char* path) const;

    int Count() const { return nSmplNum; }
    const SInputSmpl& At(int i) const { return SmplAry[static_cast<std::size_t>(i)]; }

private:
    std::vector<SInputSmpl> SmplAry;
    int nSmplMax;
    int nSmplNum = 0;
};

} // namespace Vorq
