#include "main/race/sound/CInfoSEMc.h"

namespace Vorq {

void CInfoSEMc::Init(bool hasTurbine, bool hasRev) {
    *this = CInfoSEMc();
    bHasTurbine = hasTurbine;
    bHasRev = hasRev;
}

void CInfoSEMc::Config(float a1, float a2, float a3, float a4, float a5, float a6, int n) {
    fConfig[0] = a1;
    fConfig[2] = a2;
    fConfig[4] = a3;
    fConfig[5] = a4;
    fConfig[1] = a5;
    fConfig[3] = a6;
    nConfig = n;
}

} // namespace Vorq
