#include "main/race/band/CBand.h"

#include "main/race/sys/VorqMessage.h"

namespace Vorq {

bool CBand::bDebugSw = false;

void CBandSwitching::Init(const SBandSwitching& data) {
    pData = &data;
    Reset();
}

void CBandSwitching::Reset() {
    fTime = 0.0f;
    eState = WAITING;
    fRateofChase = 0.0f;
}

void CBandSwitching::Drive(float gap) {
    if (pData == nullptr)
        return;
    fTime += kBandFrameTime;
    const float hold = pData->fTimeHolding;
    const float sw = pData->fTimeSwitching;
    if (!(hold > 0.0f))
        MesPrint(" ======= FATAL ERROR !! CBandSwitching::Drive() : pData->fTimeHolding = %f <= 0\n", hold);
    if (!(sw > 0.0f))
        MesPrint(" ======= FATAL ERROR !! CBandSwitching::Drive() : pData->fTimeSwitching = %f <= 0\n", sw);

    switch (eState) {
    case CHASING:
        fRateofChase = 1.0f;
        if (fTime >= hold && gap >= 0.0f) {
            fTime = 0.0f;
            eState = CHASEtoWAIT;
        }
        break;
    case CHASEtoWAIT:
        fRateofChase = 1.0f - fTime / sw;
        if (fTime >= sw) {
            fTime = 0.0f;
            eState = WAITING;
        }
        break;
    case WAITING:
        fRateofChase = 0.0f;
        if (fTime >= hold && gap < 0.0f) {
            fTime = 0.0f;
            eState = WAITtoCHASE;
        }
        break;
    case WAITtoCHASE:
        fRateofChase = fTime / sw;
        if (fTime >= sw) {
            fTime = 0.0f;
            eState = CHASING;
        }
        break;
    default:
        break;
    }
}

const char* CBandSwitching::StateName(int32_t state) {
    switch (state) {
    case CHASING:
        return "CHASING";
    case CHASEtoWAIT:
        return "CHASEtoWAIT";
    case WAITING:
        return "WAITING";
    case WAITtoCHASE:
        return "WAITtoCHASE";
    default:
        return "";
    }
}

void CBandSwitching::PrintStatus() const {
    MesPrint("CBandSw:  fRateofChase=%f, state:%s\n", fRateofChase, StateName(eState));
}

int CBand::BehaviorNum() const {
    if (pData == nullptr || pData->nBehaviorNum < 1)
        return 0;
    return pData->nBehaviorNum < SBandData::BEHAVIOR_MAX ? pData->nBehaviorNum : SBandData::BEHAVIOR_MAX;
}

void CBand::Init(const SBandData& data, int kind) {
    pData = &data;
    const int n = BehaviorNum();
    for (int i = 0; i < n; ++i)
        aSwitching[i].Init(data.aBehavior[i].Switching);
    nKind = kind;
    Reset();
}

void CBand::Reset() {
    fTime = 0.0f;
    fBattle = fBarrier = fHelp = fBoost = 1.0f;
    nRank = 0;
    fOdo = 0.0f;
}

void CBand::Drive(const float* gaps, float p) {
    if (pData == nullptr)
        return;
    const SBandData& d = *pData;
    const int n = BehaviorNum();
    fTime += kBandFrameTime;

    if (n < 1) {
        fBattle = fBarrier = fHelp = fBoost = 1.0f;
    } else {
        float battle = 0.0f;
        float barrier = 2.0f;
        float help = 2.0f;
        for (int i = 0; i < n; ++i) {
            const SBandBehavior& b = d.aBehavior[i];
            const float g = gaps[i];
            const float c = b.Chase.GetBoost(g);
            const float w = b.Wait.GetBoost(g);
            aSwitching[i].Drive(g);
            const float bi = w + (c - w) * aSwitching[i].fRateofChase;
            if (bi > battle)
                battle = bi;
            const float bar = b.Barrier.GetBoost(g);
            if (bar < barrier)
                barrier = bar;
            const float hlp = b.Help.GetBoost(g);
            if (hlp < help)
                help = hlp;
        }
        fBattle = battle;
        fBarrier = barrier;
        fHelp = help;
        const float ans = (fBattle - 1.0f) + (fBarrier - 1.0f) + 1.0f;
        fBoost = ans > fHelp ? ans : fHelp;
        if (bDebugSw) {
            MesFont(4, 8, "num:%d", n);
            MesFont(4, 12, " Battle:%f", fBattle);
            MesFont(4, 13, "Barrier:%f", fBarrier);
            MesFont(4, 14, "Help   :%f", fHelp);
            MesFont(4, 15, " Ans ->\t  :%f", fBoost);
        }
    }

    const float shift = d.Progress.GetBoostShift(p);
    const float variant = d.Progress.GetVariantRate(p);
    const float v = 1.0f + shift + variant * (fBoost - 1.0f);
    if (v > 2.0f)
        fBoost = 2.0f;
    else
        fBoost = v > 0.35f ? v : 0.35f;

    const float timeBoost = d.Time.GetTimeBoost(fTime);
    fBoost *= timeBoost;
    if (bDebugSw)
        MesFont(4, 16, " ( * Time(%f)  -> %f)", timeBoost, fBoost);
    fBoost *= d.fBaseBoost;
    if (bDebugSw)
        MesFont(4, 17, " ( * Base(%f)  -> %f)", d.fBaseBoost, fBoost);
}

} // namespace Vorq
