#include "main/race/control/CPassing.h"

namespace Vorq {

bool CPassing::Drive(bool bTrigger) {
    if (bActive) {
        bOn = nFrame < 60 && nFrame % 20 < 8;
        ++nFrame;
        if (nFrame >= nLength)
            bActive = false;
        return bOn;
    }
    bOn = false;
    if (bTrigger) {
        ++nCount;
        bActive = true;
        nFrame = 0;
    }
    return false;
}

} // namespace Vorq
