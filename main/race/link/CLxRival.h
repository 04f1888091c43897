#pragma once

#include "main/race/band/CBand.h"
#include "main/race/car/CHit.h"
#include "main/race/car/CRivalSetting.h"
#include "main/race/car/SLxPacketRival.h"
#include "main/race/control/SInfoCarDisp.h"
#include "main/race/trail/SSampleInfo070426.h"

namespace Vorq {

// A linked player's car as this cabinet shows it: placed every frame from the packet its
// own cabinet sent. Its cabinet computes its reactions; here it only takes part in the
// collisions as a body and carries the band its distance.
class CLxRival {
public:
    void Init(short slot, const SLxRivalSettingSet& set);
    void SetFirst();
    void PreDrive(const SLxPacketRival& packet);
    void PrepHit();
    void PostDrive() {}
    void PrepBand();
    void End() {}
    SSampleInfo070426 GetSampleInfo() const;
    void GetInfoCarDisp(SInfoCarDisp* out) const;

    bool bActive = false; // it has taken its first packet
    int16_t nSlot = 0;
    ECarType eCarType = ECarType_NONE;
    const SLxRivalSettingSet* pSet = nullptr;
    SLxPacketRival Packet = {};
    geo::CMatrix mBody;
    CHit Hit;
    CBand Band;
};

} // namespace Vorq
