#pragma once

#include "main/race/control/SConfigPlay.h"
#include "main/race/geo/CMatrix.h"

#include <cstdint>

namespace Vorq {

// The traffic slots each cabinet runs, by the number of other linked cabinets: a solo race uses
// all twelve, a linked race shares them out (CLinx::nLxOtherNumPerPcb_Tbl names the same table).
inline constexpr int32_t kLxOtherNumPerPcb[4] = {12, 6, 3, 2};

// The link record of one traffic slot; serial 0 marks an empty slot.
struct SLxPacketOther {
    static constexpr int BYTES = 68;

    geo::CEuler Rot;    // body rotation, order 4
    geo::CVector3 vPos; // body position, mm
    geo::CAngle aSpin;  // wheel spin angle
    int16_t nReserved;  // not written
    float fSusAry[4];   // suspension travel of wheels 0 to 3
    ECarType eCarType;
    int32_t nSerial;
    float fSEBase;      // the traffic sound's base value
    geo::CVector3 vVel; // world velocity, mm/s

    // The wire layout, little-endian; the two bytes after the spin angle are written as 0.
    void Encode(uint8_t out[BYTES]) const;
    // False, leaving *out alone, for a record whose floats, kind, serial or rotation are not sound.
    static bool Decode(const uint8_t in[BYTES], SLxPacketOther* out);
};

} // namespace Vorq
