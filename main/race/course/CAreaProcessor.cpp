#include "main/race/course/CAreaProcessor.h"

#include <algorithm>

namespace Vorq {

SInfoJctBlockDisp CAreaProcessorBase::GetInfoJctBlockDisp(const SAreaProcessorInfo& info) const {
    SInfoJctBlockDisp r{EJctBlockId(0), EJctBlockId(0)};
    SAreaData* now = GetAreaNow(info);
    SAreaData* prev = GetAreaPrev(info);
    SAreaData* next = ReferAreaNext(info);
    if (now == nullptr)
        return r;
    if (now->pPrev[1] != nullptr) {
        SAreaData* other = now->pPrev[0] == prev ? now->pPrev[1] : now->pPrev[0];
        r.eBehind = other->eBlockExit;
    } else if (SAreaData* p = now->pPrev[0]) {
        SAreaData* other = p->pNext[0] == now ? p->pNext[1] : p->pNext[0];
        r.eBehind = other != nullptr ? other->eBlockEntrance : EJctBlockId(0);
    }
    if (next == nullptr)
        return r;
    if (now->pNext[1] != nullptr) {
        SAreaData* other = now->pNext[0] == next ? now->pNext[1] : now->pNext[0];
        r.eAhead = other->eBlockEntrance;
    } else if (SAreaData* n = now->pNext[0]) {
        SAreaData* other = n->pPrev[0] == now ? n->pPrev[1] : n->pPrev[0];
        r.eAhead = other != nullptr ? other->eBlockExit : EJctBlockId(0);
    }
    return r;
}

// ---- lists

void CAreaProcessorList::Init(SAreaData* const* list) {
    ppArea = list;
    nArea = 0;
    while (list != nullptr && list[nArea] != nullptr)
        ++nArea;
}

int CAreaProcessorList::Find(const SAreaProcessorInfo& info, const SAreaData* area) const {
    if (nArea < 1)
        return -1;
    const int hint = std::clamp(int(info.nIndex), 0, nArea - 1);
    for (int i = hint; i < nArea; ++i)
        if (ppArea[i] == area)
            return i;
    return -1;
}

float CAreaProcessorList::GetLZ(const SPathInfo& path) const {
    float sum = 0.0f;
    for (int i = 0; i < nArea; ++i) {
        if (ppArea[i] == path.pArea)
            return sum + path.fAZ;
        sum += ppArea[i]->fLength;
    }
    return 0.0f;
}

float CAreaProcessorList::GetMaxLZ() const {
    float sum = 0.0f;
    for (int i = 0; i < nArea; ++i)
        sum += ppArea[i]->fLength;
    return sum;
}

float CAreaProcessorStraight::GetFirstInfo(SAreaProcessorInfo* info, SAreaData* area, float az) const {
    if (nArea < 1) {
        *info = {area, 0};
        return 0.0f;
    }
    int i = Find(*info, area);
    if (i < 0) {
        *info = {ppArea[0], 0};
        return 0.0f;
    }
    while (az >= ppArea[i]->fLength) {
        az -= ppArea[i]->fLength;
        if (++i >= nArea) {
            *info = {ppArea[nArea - 1], nArea - 1};
            return 0.0f;
        }
    }
    *info = {ppArea[i], i};
    return az;
}

SAreaData* CAreaProcessorStraight::GetAreaPrev(const SAreaProcessorInfo& info) const {
    if (info.nIndex < 1 || info.nIndex > nArea - 1)
        return info.pArea->pPrev[0];
    return ppArea[info.nIndex - 1];
}

SAreaData* CAreaProcessorStraight::GetAreaNext(const SAreaProcessorInfo& info) const {
    if (info.nIndex < 0 || info.nIndex > nArea - 2)
        return info.pArea->pNext[0];
    return ppArea[info.nIndex + 1];
}

void CAreaProcessorStraight::MoveToPrev(SAreaProcessorInfo& info) const {
    info.pArea = GetAreaPrev(info);
    --info.nIndex;
}

void CAreaProcessorStraight::MoveToNext(SAreaProcessorInfo& info) const {
    info.pArea = GetAreaNext(info);
    ++info.nIndex;
}

float CAreaProcessorLoop::GetFirstInfo(SAreaProcessorInfo* info, SAreaData* area, float az) const {
    if (nArea < 1) {
        *info = {area, 0};
        return 0.0f;
    }
    int i = Find(*info, area);
    if (i < 0)
        i = 0;
    while (az >= ppArea[i]->fLength) {
        az -= ppArea[i]->fLength;
        i = (i + 1) % nArea;
    }
    *info = {ppArea[i], i};
    return az;
}

SAreaData* CAreaProcessorLoop::GetAreaPrev(const SAreaProcessorInfo& info) const {
    const int i = info.nIndex <= 0 ? nArea - 1 : info.nIndex - 1;
    return ppArea[std::clamp(i, 0, nArea - 1)];
}

SAreaData* CAreaProcessorLoop::GetAreaNext(const SAreaProcessorInfo& info) const {
    const int i = info.nIndex >= nArea - 1 ? 0 : info.nIndex + 1;
    return ppArea[std::clamp(i, 0, nArea - 1)];
}

void CAreaProcessorLoop::MoveToPrev(SAreaProcessorInfo& info) const {
    info.pArea = GetAreaPrev(info);
    info.nIndex = info.nIndex <= 0 ? nArea - 1 : info.nIndex - 1;
}

void CAreaProcessorLoop::MoveToNext(SAreaProcessorInfo& info) const {
    info.pArea = GetAreaNext(info);
    info.nIndex = info.nIndex >= nArea - 1 ? 0 : info.nIndex + 1;
}

// ---- free run

float CAreaProcessorFreeRun::GetFirstInfo(SAreaProcessorInfo* info, SAreaData*, float az) const {
    *info = {pAreaNow, 0};
    const float L = pAreaNow->fLength;
    if (az <= L - 30000.0f)
        return std::max(az, 30000.0f);
    return L - 30000.0f;
}

void CAreaProcessorFreeRun::BranchFreely(float az, float px) {
    const float L = pAreaNow->fLength;
    if (az > L - 15000.0f) {
        if (pAreaNext == nullptr)
            pAreaNext =
                (pAreaNow->pNext[1] != nullptr && px >= 0.0f) ? pAreaNow->pNext[1] : pAreaNow->pNext[0];
    } else if (az >= 15000.0f) {
        pAreaNext = nullptr;
        pAreaPrev = nullptr;
    } else if (pAreaPrev == nullptr) {
        pAreaPrev = (pAreaNow->pPrev[1] != nullptr && px >= 0.0f) ? pAreaNow->pPrev[1] : pAreaNow->pPrev[0];
    }
}

SAreaData* CAreaProcessorFreeRun::GetAreaPrev(const SAreaProcessorInfo&) const {
    return pAreaPrev != nullptr ? pAreaPrev : pAreaNow->pPrev[0];
}

SAreaData* CAreaProcessorFreeRun::GetAreaNext(const SAreaProcessorInfo&) const {
    return pAreaNext != nullptr ? pAreaNext : pAreaNow->pNext[0];
}

// The neighbours are chosen per race, not per cursor: stepping moves the processor itself.
void CAreaProcessorFreeRun::MoveToNext(SAreaProcessorInfo& info) const {
    SAreaData* next = GetAreaNext(info);
    pAreaPrev = pAreaNow;
    pAreaNow = next;
    pAreaNext = nullptr;
    info = {pAreaNow, 0};
}

void CAreaProcessorFreeRun::MoveToPrev(SAreaProcessorInfo& info) const {
    SAreaData* prev = GetAreaPrev(info);
    pAreaNext = pAreaNow;
    pAreaNow = prev;
    pAreaPrev = nullptr;
    info = {pAreaNow, 0};
}

CAreaProcessorKeep::CAreaProcessorKeep(const CAreaProcessorBase* processor) {
    if (processor == nullptr || processor->GetJctOperation() != EJctOperation_FreeRun)
        return;
    pFreeRun = static_cast<const CAreaProcessorFreeRun*>(processor);
    pNow = pFreeRun->pAreaNow;
    pPrev = pFreeRun->pAreaPrev;
    pNext = pFreeRun->pAreaNext;
}

CAreaProcessorKeep::~CAreaProcessorKeep() {
    if (pFreeRun == nullptr)
        return;
    pFreeRun->pAreaNow = pNow;
    pFreeRun->pAreaPrev = pPrev;
    pFreeRun->pAreaNext = pNext;
}

// ---- one way

SAreaData* CAreaProcessorUniDirectional::GetAreaPrev(const SAreaProcessorInfo& info) const {
    SAreaData* a = info.pArea;
    return (a->pPrev[1] != nullptr) ? a->pPrev[nSide != 0 ? 1 : 0] : a->pPrev[0];
}

SAreaData* CAreaProcessorUniDirectional::GetAreaNext(const SAreaProcessorInfo& info) const {
    SAreaData* a = info.pArea;
    return (a->pNext[1] != nullptr) ? a->pNext[nSide != 0 ? 1 : 0] : a->pNext[0];
}

float CAreaProcessorUniDirectional::GetFirstInfo(SAreaProcessorInfo* info, SAreaData* area, float az) const {
    SAreaProcessorInfo cur{area, 0};
    if (!(az == az))
        az = 0.0f;
    while (az < 0.0f) {
        cur.pArea = GetAreaPrev(cur);
        az += cur.pArea->fLength;
    }
    while (az >= cur.pArea->fLength) {
        az -= cur.pArea->fLength;
        cur.pArea = GetAreaNext(cur);
    }
    *info = cur;
    return az;
}

void CAreaProcessorUniDirectional::MoveToPrev(SAreaProcessorInfo& info) const {
    info = {GetAreaPrev(info), 0};
}

void CAreaProcessorUniDirectional::MoveToNext(SAreaProcessorInfo& info) const {
    info = {GetAreaNext(info), 0};
}

// ---- junction list

void CAreaProcessorJunction::Init(SAreaData* area) {
    ppArea.clear();
    ppArea.reserve(96);
    ppArea.push_back(area->pPrev[0]);
    ppArea.push_back(area);
    Extend();
}

// A loop of areas without a fork (the mountain course) has no next fork: the list then
// stops after one round instead of growing without end.
void CAreaProcessorJunction::Extend() {
    for (int n = 0; n <= EAreaId_TERMINAL; ++n) {
        SAreaData* last = ppArea.back();
        if (last->pNext[1] != nullptr || last->pNext[0] == nullptr)
            return;
        ppArea.push_back(last->pNext[0]);
    }
}

SAreaData* CAreaProcessorJunction::Entry(int i) const {
    return ppArea[std::clamp(i, 0, int(ppArea.size()) - 1)];
}

float CAreaProcessorJunction::GetFirstInfo(SAreaProcessorInfo* info, SAreaData* area, float az) const {
    int i = int(ppArea.size()) - 1;
    while (i >= 0 && ppArea[i] != area)
        --i;
    if (i < 0)
        i = int(ppArea.size()) - 1;
    *info = {ppArea[i], i};
    const float L = area->fLength;
    if (az > L - 10.0f)
        return L - 10.0f;
    if (az <= 0.0f)
        return 0.0f;
    return az;
}

SAreaData* CAreaProcessorJunction::GetAreaPrev(const SAreaProcessorInfo& info) const {
    // entry 0 has no predecessor in the list; the road's own does
    if (info.nIndex <= 0)
        return Entry(0)->pPrev[0];
    return Entry(info.nIndex - 1);
}

SAreaData* CAreaProcessorJunction::GetAreaNext(const SAreaProcessorInfo& info) const {
    if (info.nIndex >= int(ppArea.size()) - 1)
        return ppArea.back()->pNext[0];
    return Entry(info.nIndex + 1);
}

SAreaData* CAreaProcessorJunction::ReferAreaNext(const SAreaProcessorInfo& info) const {
    if (info.nIndex >= int(ppArea.size()) - 1)
        return nullptr;
    return Entry(info.nIndex + 1);
}

void CAreaProcessorJunction::MoveToPrev(SAreaProcessorInfo& info) const {
    info.pArea = GetAreaPrev(info);
    info.nIndex = std::max(0, info.nIndex - 1);
}

void CAreaProcessorJunction::MoveToNext(SAreaProcessorInfo& info) const {
    // past an undecided fork the road's first branch is taken rather than reading past the list
    info.pArea = GetAreaNext(info);
    if (info.nIndex < int(ppArea.size()) - 1)
        ++info.nIndex;
}

void CAreaProcessorJunction::DecideBranch(bool bRight) {
    SAreaData* fork = ppArea.back();
    SAreaData* next = (bRight && fork->pNext[1] != nullptr) ? fork->pNext[1] : fork->pNext[0];
    if (next == nullptr)
        return;
    ppArea.push_back(next);
    Extend();
}

void CAreaProcessorJunction::DecideBranch(float rate) {
    DecideBranch(rate > ppArea.back()->fDecideRate);
}

int CAreaProcessorJunction::JudgeBranch(int index, float az, float rate) {
    if (index < int(ppArea.size()) - 1)
        return 0;
    SAreaData* last = ppArea.back();
    if (last->pNext[1] != nullptr) {
        if (az >= last->fDecideAZ)
            DecideBranch(rate > last->fDecideRate);
    } else {
        Extend();
    }
    return 0;
}

SAreaData* CAreaProcessorJunction::ForwardToNextBranchArea() {
    Extend();
    return ppArea.back()->pNext[1];
}

void CAreaProcessorJunction::GetDecideLine(geo::CVector3* left, geo::CVector3* right,
                                           geo::CVector3* point) const {
    const SAreaData* fork = ppArea.back();
    fork->GetCPLineApprox(left, right, point, fork->fDecideAZ, fork->fDecideRate);
}

float CAreaProcessorJunction::OdoTo(const SAreaProcessorInfo& info, float odo, float az) const {
    const int last = int(ppArea.size()) - 1;
    if (info.nIndex >= last)
        return odo + az;
    for (int i = std::max(0, int(info.nIndex)); i < last; ++i)
        odo += ppArea[i]->fLength;
    return odo + az;
}

float CAreaProcessorJunction::GetDecideOdo(const SAreaProcessorInfo& info, float odo) const {
    return OdoTo(info, odo, ppArea.back()->fDecideAZ);
}

float CAreaProcessorJunction::GetDecidePrepOdo(const SAreaProcessorInfo& info, float odo) const {
    return OdoTo(info, odo, ppArea.back()->fDecidePrepAZ);
}

} // namespace Vorq
