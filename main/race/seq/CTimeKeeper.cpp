#include "main/race/seq/CTimeKeeper.h"

#include "main/race/control/CConfigLoader.h"
#include "main/util/system/nsSettings.h"

#include <algorithm>
#include <cstring>

namespace Vorq {

void CTimeKeeper::Init(const float* pOdo, const float* pTime, int n) {
    End();
    nNum = std::max(n, 1);
    pOdoAry = new float[size_t(nNum)]();
    pTimeAry = new float[size_t(nNum)]();
    pSplitAry = new float[size_t(nNum)]();
    if (n > 0) {
        std::memcpy(pOdoAry, pOdo, sizeof(float) * size_t(n));
        std::memcpy(pTimeAry, pTime, sizeof(float) * size_t(n));
    }
    fDeltaT = 0.016666668f;
    fTime = 0.0f;
    nNext = 1;
    fLastOdo = 0.0f;
    fExtendTime = 0.0f;
    fLastRivalOdo = 0.0f;
    bDefeat_10 = false;
}

void CTimeKeeper::Drive(float fOdo, bool bCount) {
    if (nNext >= nNum) {
        fTime = pSplitAry[nNum - 1];
        return;
    }
    const float cp = pOdoAry[nNext];
    if (fOdo <= cp) {
        fLastOdo = fOdo;
        if (bCount)
            fTime += fDeltaT;
        return;
    }
    const float d = fOdo - fLastOdo;
    pSplitAry[nNext] = d == 0.0f ? fTime : fTime + fDeltaT * (cp - fLastOdo) / d;
    fExtendTime = pTimeAry[nNext];
    ++nNext;
    fLastOdo = fOdo;
    if (bCount)
        fTime += fDeltaT;
}

void CTimeKeeper::Drive_10(float fOdo, const float* pRivalOdo, bool bPassEnable) {
    if (bDefeat_10)
        return;
    const float r = std::max(pRivalOdo != nullptr ? *pRivalOdo : 3.4028235e38f, 0.0f);
    if (bPassEnable && fOdo - 4000.0f > r) {
        bDefeat_10 = true;
        const float g0 = fLastOdo - fLastRivalOdo;
        const float D = (fOdo - fLastOdo) + (fLastRivalOdo - r);
        const float f = D == 0.0f ? 0.0f : (4000.0f - g0) / D;
        fTime += f * fDeltaT;
        if (nNext < nNum) {
            pSplitAry[nNext] = fTime;
            fExtendTime = pTimeAry[nNext];
            ++nNext;
        }
    } else {
        fTime += fDeltaT;
    }
    fLastRivalOdo = r;
    fLastOdo = fOdo;
}

float CTimeKeeper::GetExtendTime() {
    const float t = fExtendTime;
    fExtendTime = 0.0f;
    return t;
}

void CTimeKeeper::End() {
    delete[] pOdoAry;
    delete[] pTimeAry;
    delete[] pSplitAry;
    pOdoAry = pTimeAry = pSplitAry = nullptr;
    nNum = 0;
}

void CTenSeq::SetMoments() {
    fTDec_NameOn = 6.0f;
    fTDec_NameOff = 4.75f;
    fTDec_CutInOn = 4.25f;
    fTDec_CutInOff = 3.25f;
    fTDec_GearOn = 2.0f;
    fTDec_GearOff = 0.1f;
    fTDec_SoundOn = 2.75f;
    fTDec_TimeKeeperOn = 2.75f;
    fTDec_2DOn = 2.75f;
    fTDec_Force3rdViewOff = 2.75f;
}

void CTenSeq::Init(int nLevel) {
    const int level = std::clamp(nLevel, 0, 10);
    const std::string path = nsSettings::dataPath("carconfig/VorqConfigTenFight.txt");
    const STenFightTime t = CConfigLoader::GetTenFightTime(path.c_str(), level);
    fRestTime = t.fRestTime;
    fExtendTime = t.fExtendTime;
    fResultRestTime = t.fResultRestTime;
    fResultRestTime2 = t.fResultRestTime2;
    nMaxPhase = level < 10 ? 10 : 31;
    fTotalTime = 0.0f;
    nPhase = -1;
    SetMoments();
    fTDec_CountDown = fTDec_CountDown_ = 6.5f;
}

float CTenSeq::GetCountDownSec() {
    if (nPhase == 0)
        return 7.5f;
    if (nPhase >= nMaxPhase - 1)
        return 8.0f;
    return 6.5f;
}

void CTenSeq::PrepPhase() {
    SetMoments();
    fTDec_CountDown = fTDec_CountDown_ = GetCountDownSec();
}

bool CTenSeq::NextPhase() {
    if (nPhase >= nMaxPhase - 1)
        return false;
    ++nPhase;
    PrepPhase();
    return true;
}

void CTenSeq::Drive_CountDown() {
    fTDec_CountDown_ = fTDec_CountDown;
    fTDec_CountDown = std::max(fTDec_CountDown - 0.016666668f, 0.0f);
}

int CTenSeq::GetResult(float fRest) {
    if (fRest > fResultRestTime)
        return 3;
    if (fRest > fResultRestTime2)
        return 2;
    return 1;
}

} // namespace Vorq
