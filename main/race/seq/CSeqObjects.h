#pragma once
// Everything the facade owns, for its own translation units.
#include "main/race/band/CBandDriver.h"
#include "main/race/band/CBandSetting.h"
#include "main/race/car/CLogger.h"
#include "main/race/car/CMachine.h"
#include "main/race/car/CRivalSetting.h"
#include "main/race/car/CSetting.h"
#include "main/race/car/STireDimension.h"
#include "main/race/control/CConfigLoader.h"
#include "main/race/control/CIO.h"
#include "main/race/control/CReactive.h"
#include "main/race/control/CSeq.h"
#include "main/race/control/SCarryover.h"
#include "main/race/control/clCarDispManager.h"
#include "main/race/course/CAreaProcessor.h"
#include "main/race/course/StageData.h"
#include "main/race/ghost/CGhost.h"
#include "main/race/ghost/CGhostSetting.h"
#include "main/race/ghost/CTarget.h"
#include "main/race/link/CLinx.h"
#include "main/race/link/CLxOtherGen.h"
#include "main/race/link/CLxRival.h"
#include "main/race/oncomer/COnComerManager.h"
#include "main/race/other/COtherGen.h"
#include "main/race/rival/CRivalAI.h"
#include "main/race/rival/CRivalCar.h"
#include "main/race/runner/CMapRunner.h"
#include "main/race/seq/CBranch.h"
#include "main/race/seq/CSeqCam.h"
#include "main/race/seq/CState.h"
#include "main/race/seq/CTenRolling.h"
#include "main/race/seq/CTimeKeeper.h"
#include "main/race/seq/CTitle.h"
#include "main/race/seq/SeqField.h"
#include "main/race/sound/CSE.h"
#include "main/race/sys/VorqMessage.h"
#include "main/race/trail/CSampler.h"

namespace Vorq {

inline clCarDispManager* CarDisp() {
    return teSingleton<clCarDispManager>::getInstance();
}

inline EGameMode SeqMode() {
    return CSeq::pConfig != nullptr ? CSeq::pConfig->eGameMode : EGameMode_NONE;
}

// The player's odometer and its change in this frame × 60.
inline float McOdo() {
    return CSeq::pMachine->Slit.fOdo;
}
inline float McOdoSpeed() {
    return (CSeq::pMachine->Slit.fOdo - CSeq::pMachine->Slit.fOdoPrev) * 60.0f;
}

// One rival made for a slot: driver and car started at a point, stepped once so every
// output is valid. Used by the set-up and by the Ten mode's rival cycle.
void SeqMakeRivalFinish(int entry, const SRivalSettingSet& set);

} // namespace Vorq
