#pragma once

#include "main/race/control/SInfoCarDisp.h"
#include "main/race/course/CAreaProcessor.h"
#include "main/race/geo/CMatrix.h"

#include <cstdint>
#include <memory>

namespace Vorq {

// The cars on the other carriageway: scenery only. A fixed pattern of cars on a 1 km loop
// scrolls at 140 km/h along the oncoming carriageway; those from 250 m ahead of the player to
// 100 m behind him take one of six display slots.
class COnComerManager {
public:
    static constexpr int DISP_MAX = 6;
    static constexpr float LOOP = 1000000.0f;
    static constexpr float WINDOW = 350000.0f;
    static constexpr float AHEAD = 250000.0f;

    COnComerManager() = default;
    ~COnComerManager() { End(); }
    COnComerManager(const COnComerManager&) = delete;
    COnComerManager& operator=(const COnComerManager&) = delete;

    void Init();
    void Drive(const SOnComerOrigin& origin);
    bool IsInDispArea(float pz) const;
    float Odo_FromPZ(float pz) const;
    SPathInfo PathInfo_FromOdo(float odo) const;
    int Cur_FromId(int slot) const;
    geo::CMatrix GetMatrix_FromPathInfo(const SPathInfo& path, int lane) const;
    bool GetInfoDisp(int slot, SInfoOnComerDisp* out) const;
    void Sweep();
    void End();

    // Offset of a loop position behind the window's front edge.
    float WindowOffset(float pz) const;

    uint8_t abDispUse[DISP_MAX] = {};
    std::unique_ptr<int32_t[]> pDispId;
    std::unique_ptr<int32_t[]> pDispIdPrev;
    int32_t nNum = 0;
    float fScroll = 0.0f;
    float fOdoMod = 0.0f;
    float fPZ = 0.0f;
    EStage eStage = EStage_NONE;
    float fOdo = 0.0f;
    float fStageLength = 1.0f;
};

// One car of the oncoming pattern.
struct SOnComerCar {
    float fPZ;
    int32_t nLane;
    int32_t eCarType;
};

extern const SOnComerCar OnComerPattern[14];

} // namespace Vorq
