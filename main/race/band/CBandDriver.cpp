#include "main/race/band/CBandDriver.h"

#include "main/race/sys/VorqMessage.h"

namespace Vorq {

void CBandDriver::Init(float startOdo, float goalOdo, int capacity) {
    if (capacity < 0)
        capacity = 0;
    // Arrays made for a smaller race are too short for this one.
    if (capacity > nBandMax) {
        pBandAry.reset();
        pSortedAry.reset();
    }
    fStartOdo = startOdo;
    fGoalOdo = goalOdo;
    if (!pBandAry || !pSortedAry) {
        pBandAry = std::make_unique<CBand*[]>(static_cast<size_t>(capacity));
        pSortedAry = std::make_unique<CBand*[]>(static_cast<size_t>(capacity));
    }
    nBandMax = capacity;
    nBandNum = 0;
}

bool CBandDriver::Regist(CBand* band) {
    if (band == nullptr || !pBandAry || nBandNum >= nBandMax) {
        MesPrint(" === CBandDriver::Regist : no room for another band (%d)\n", nBandNum);
        return false;
    }
    pBandAry[nBandNum++] = band;
    return true;
}

void CBandDriver::SetSorted() {
    const int n = nBandNum;
    for (int i = 0; i < n; ++i)
        pSortedAry[i] = pBandAry[i];
    for (int i = 0; i < n - 1; ++i) {
        for (int j = n - 1; j > i; --j) {
            if (pSortedAry[j - 1]->fOdo < pSortedAry[j]->fOdo) {
                CBand* t = pSortedAry[j - 1];
                pSortedAry[j - 1] = pSortedAry[j];
                pSortedAry[j] = t;
            }
        }
    }
}

float CBandDriver::GetProgress() const {
    if (nBandNum < 1)
        return 0.0f;
    const CBand* leader = pSortedAry[0];
    for (int i = 0; i < nBandNum; ++i) {
        if (pSortedAry[i]->nKind != CBand::KIND_RIVAL) {
            leader = pSortedAry[i];
            break;
        }
    }
    const float p = (leader->fOdo - fStartOdo) / (fGoalOdo - fStartOdo);
    if (p > 1.0f)
        return 1.0f;
    return p > 0.0f ? p : 0.0f;
}

void CBandDriver::Drive() {
    const int n = nBandNum;
    if (n < 1)
        return;
    SetSorted();
    const float p = GetProgress();
    for (int i = 0; i < n; ++i)
        pSortedAry[i]->nRank = i;

    CBand* player = pBandAry[0];
    float gaps[SBandData::BEHAVIOR_MAX] = {};
    const int behaviors = player->BehaviorNum();
    // A behaviour without a car to react to sees a level gap.
    for (int i = 0; i < behaviors && i + 1 < n; ++i)
        gaps[i] = player->fOdo - pBandAry[i + 1]->fOdo;
    player->Drive(gaps, p);

    for (int k = 1; k < n; ++k) {
        float g[SBandData::BEHAVIOR_MAX] = {pBandAry[k]->fOdo - player->fOdo, 0.0f, 0.0f};
        pBandAry[k]->Drive(g, p);
    }
}

void CBandDriver::End() {
    pBandAry.reset();
    pSortedAry.reset();
    nBandMax = 0;
    nBandNum = 0;
}

} // namespace Vorq
