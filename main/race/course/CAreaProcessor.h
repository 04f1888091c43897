#pragma once

#include "main/race/course/SAreaData.h"

#include <cstdint>
#include <vector>

struct SInfoJctBlockDisp {
    EJctBlockId eBehind;
    EJctBlockId eAhead;
};

namespace Vorq {

struct SAreaProcessorInfo {
    SAreaData* pArea = nullptr;
    int32_t nIndex = 0;
};

struct SPathInfo {
    SAreaData* pArea = nullptr;
    float fAZ = 0.0f;
};

class CAreaProcessorBase {
public:
    static constexpr float NEVER = 3.4028235e38f;

    virtual ~CAreaProcessorBase() = default;
    virtual float GetFirstInfo(SAreaProcessorInfo* info, SAreaData* area, float az) const = 0;
    virtual SAreaData* GetAreaNow(const SAreaProcessorInfo& info) const = 0;
    virtual SAreaData* GetAreaPrev(const SAreaProcessorInfo& info) const = 0;
    virtual SAreaData* GetAreaNext(const SAreaProcessorInfo& info) const = 0;
    virtual SAreaData* ReferAreaNext(const SAreaProcessorInfo& info) const = 0;
    virtual void MoveToPrev(SAreaProcessorInfo& info) const = 0;
    virtual void MoveToNext(SAreaProcessorInfo& info) const = 0;
    virtual EJctOperation GetJctOperation() const = 0;
    virtual float GetDecideOdo(const SAreaProcessorInfo&, float) const { return NEVER; }
    virtual float GetDecidePrepOdo(const SAreaProcessorInfo&, float) const { return NEVER; }
    virtual float GetLZ(const SPathInfo&) const { return 0.0f; }
    virtual float GetMaxLZ() const { return NEVER; }

    SInfoJctBlockDisp GetInfoJctBlockDisp(const SAreaProcessorInfo& info) const;
};

// A fixed list of areas (not owned), driven once (straight) or round and round (loop).
class CAreaProcessorList : public CAreaProcessorBase {
public:
    void Init(SAreaData* const* list);
    SAreaData* GetAreaNow(const SAreaProcessorInfo& info) const override { return info.pArea; }
    float GetLZ(const SPathInfo& path) const override;
    float GetMaxLZ() const override;

protected:
    // hint-based forward search; -1 when absent
    int Find(const SAreaProcessorInfo& info, const SAreaData* area) const;

    SAreaData* const* ppArea = nullptr;
    int32_t nArea = 0;
};

class CAreaProcessorStraight : public CAreaProcessorList {
public:
    float GetFirstInfo(SAreaProcessorInfo* info, SAreaData* area, float az) const override;
    SAreaData* GetAreaPrev(const SAreaProcessorInfo& info) const override;
    SAreaData* GetAreaNext(const SAreaProcessorInfo& info) const override;
    SAreaData* ReferAreaNext(const SAreaProcessorInfo& info) const override { return GetAreaNext(info); }
    void MoveToPrev(SAreaProcessorInfo& info) const override;
    void MoveToNext(SAreaProcessorInfo& info) const override;
    EJctOperation GetJctOperation() const override { return EJctOperation_Straight; }
};

class CAreaProcessorLoop : public CAreaProcessorList {
public:
    float GetFirstInfo(SAreaProcessorInfo* info, SAreaData* area, float az) const override;
    SAreaData* GetAreaPrev(const SAreaProcessorInfo& info) const override;
    SAreaData* GetAreaNext(const SAreaProcessorInfo& info) const override;
    SAreaData* ReferAreaNext(const SAreaProcessorInfo& info) const override { return GetAreaNext(info); }
    void MoveToPrev(SAreaProcessorInfo& info) const override;
    void MoveToNext(SAreaProcessorInfo& info) const override;
    EJctOperation GetJctOperation() const override { return EJctOperation_Loop; }
};

class CAreaProcessorFreeRun : public CAreaProcessorBase {
public:
    explicit CAreaProcessorFreeRun(SAreaData* start = nullptr) : pAreaNow(start) {}
    float GetFirstInfo(SAreaProcessorInfo* info, SAreaData* area, float az) const override;
    SAreaData* GetAreaNow(const SAreaProcessorInfo&) const override { return pAreaNow; }
    SAreaData* GetAreaPrev(const SAreaProcessorInfo& info) const override;
    SAreaData* GetAreaNext(const SAreaProcessorInfo& info) const override;
    SAreaData* ReferAreaNext(const SAreaProcessorInfo&) const override { return pAreaNext; }
    void MoveToPrev(SAreaProcessorInfo& info) const override;
    void MoveToNext(SAreaProcessorInfo& info) const override;
    EJctOperation GetJctOperation() const override { return EJctOperation_FreeRun; }
    void BranchFreely(float az, float px);

    mutable SAreaData* pAreaNow = nullptr;
    mutable SAreaData* pAreaPrev = nullptr;
    mutable SAreaData* pAreaNext = nullptr;
};

// A free-run processor keeps the player's neighbouring areas in itself, and stepping any cursor
// along it moves them. A lookup that walks a copy of a cursor (a point ahead or behind, a speed
// profile) holds one of these for the walk: the processor's areas are put back when it ends.
// Other kinds keep nothing and are left alone.
class CAreaProcessorKeep {
public:
    explicit CAreaProcessorKeep(const CAreaProcessorBase* processor);
    ~CAreaProcessorKeep();
    CAreaProcessorKeep(const CAreaProcessorKeep&) = delete;
    CAreaProcessorKeep& operator=(const CAreaProcessorKeep&) = delete;

private:
    const CAreaProcessorFreeRun* pFreeRun = nullptr;
    SAreaData* pNow = nullptr;
    SAreaData* pPrev = nullptr;
    SAreaData* pNext = nullptr;
};

class CAreaProcessorUniDirectional : public CAreaProcessorBase {
public:
    explicit CAreaProcessorUniDirectional(int side = 0) : nSide(side) {}
    float GetFirstInfo(SAreaProcessorInfo* info, SAreaData* area, float az) const override;
    SAreaData* GetAreaNow(const SAreaProcessorInfo& info) const override { return info.pArea; }
    SAreaData* GetAreaPrev(const SAreaProcessorInfo& info) const override;
    SAreaData* GetAreaNext(const SAreaProcessorInfo& info) const override;
    SAreaData* ReferAreaNext(const SAreaProcessorInfo& info) const override { return GetAreaNext(info); }
    void MoveToPrev(SAreaProcessorInfo& info) const override;
    void MoveToNext(SAreaProcessorInfo& info) const override;
    EJctOperation GetJctOperation() const override {
        return nSide == 0 ? EJctOperation_OnlyLeft : EJctOperation_OnlyRight;
    }

    int32_t nSide;
};

// The list grows to the next fork as branches are decided. It is not capped at a fixed
// size: a long race keeps every cursor index valid.
class CAreaProcessorJunction : public CAreaProcessorBase {
public:
    void Init(SAreaData* area);
    float GetFirstInfo(SAreaProcessorInfo* info, SAreaData* area, float az) const override;
    SAreaData* GetAreaNow(const SAreaProcessorInfo& info) const override { return info.pArea; }
    SAreaData* GetAreaPrev(const SAreaProcessorInfo& info) const override;
    SAreaData* GetAreaNext(const SAreaProcessorInfo& info) const override;
    SAreaData* ReferAreaNext(const SAreaProcessorInfo& info) const override;
    void MoveToPrev(SAreaProcessorInfo& info) const override;
    void MoveToNext(SAreaProcessorInfo& info) const override;
    EJctOperation GetJctOperation() const override { return EJctOperation_Junction; }
    float GetDecideOdo(const SAreaProcessorInfo& info, float odo) const override;
    float GetDecidePrepOdo(const SAreaProcessorInfo& info, float odo) const override;

    void DecideBranch(bool bRight);
    void DecideBranch(float rate);
    int JudgeBranch(int index, float az, float rate);
    SAreaData* ForwardToNextBranchArea();
    void GetDecideLine(geo::CVector3* left, geo::CVector3* right, geo::CVector3* point) const;
    int Count() const { return int(ppArea.size()); }
    SAreaData* At(int i) const { return ppArea[i]; }

private:
    void Extend();
    SAreaData* Entry(int i) const;
    float OdoTo(const SAreaProcessorInfo& info, float odo, float az) const;

    std::vector<SAreaData*> ppArea;
};

} // namespace Vorq
