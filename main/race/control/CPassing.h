#pragma once

#include <cstdint>

namespace Vorq {

// Headlight flash of a car that wants to pass: three short flashes; a new trigger is taken
// once the owner's sequence length has run out.
class CPassing {
public:
    void Init(int length) {
        nLength = length;
        nCount = nFrame = 0;
        bActive = bOn = false;
    }
    bool Drive(bool bTrigger);

    int32_t nLength = 0;
    int32_t nCount = 0;
    int32_t nFrame = 0;
    bool bActive = false;
    bool bOn = false;
};

} // namespace Vorq
