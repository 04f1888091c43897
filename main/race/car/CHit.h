#pragma once

#include "main/race/course/SAreaData.h"
#include "main/race/geo/CMatrix.h"
#include "main/race/sys/VorqMessage.h"

#include <cstdint>

// Car-to-car and car-to-course collision in the horizontal plane. Planar points and vectors
// are (z, x): CVector2::x holds world z and CVector2::y world x.
namespace Vorq {

class CSlit;

// Hit boxes by car type.
extern const SHitBoxData* const pHitBox[42];

struct SHitPushBack {
    bool bHit = false;
    bool bHitPrev = false;
    int32_t nKind = 32767;
    int32_t nCarType = 0;
    geo::CVector3 vPoint;
    geo::CVector3 vPushBack; // mm, y stays 0
    geo::CVector3 vNormal;
    geo::CVector3 vDSpeed; // mm/s
    float fDSpeed = 0.0f;  // along vNormal, never negative
    int16_t nReserved = 0;

    // keeps nothing but the flags of the frame before
    void Clear() {
        const bool prev = bHitPrev;
        *this = SHitPushBack();
        bHitPrev = prev;
    }
};

class CHit {
public:
    void Init(const SHitBoxData& box, int kind, int carType) {
        pHitBox = &box;
        nKind = kind;
        nCarType = carType;
    }
    void SetFirstPos(const geo::CMatrix& m, const geo::CVector3& p);
    void Prep(const geo::CMatrix& m, const geo::CVector3& p, const geo::CVector3& v);
    void SetVrtAndPos(const geo::CMatrix& m, const geo::CVector3& p);
    void PushBack(const geo::CVector3& d);
    void SetBodyPBSpeed();
    void DrawHitBox(EDbgGrpColor colour) const;
    // Keeps the body out of the course's pillars and road edges; ref is the car body's
    // position of the previous frame.
    void CourseHit(const geo::CVector3& ref, CSlit& slit);

    int Count() const;

    SHitPushBack Car;
    SHitPushBack Wall;
    const SHitBoxData* pHitBox = nullptr;
    int32_t nKind = 0;
    int32_t nCarType = 0;
    geo::CVector2 vVrt[9];
    geo::CVector2 vVrtPrev[9];
    geo::CVector2 vDirNext[8];
    geo::CVector2 vDirPrev[8];
    geo::CVector3 vPos;
    geo::CVector2 vVel; // (z, x), mm/s

private:
    void PlaceOutline(const geo::CMatrix& m, const geo::CVector3& p);
    void ApplyMove(const geo::CVector3& m, geo::CVector3* total);
};

class CHitPair {
public:
    void Reaction();

    CHit* pA = nullptr;
    int32_t nVrtA = 0;
    CHit* pB = nullptr;
    int32_t nEdgeB = 0;
    float fDepth = 0.0f;
    geo::CVector2 vPush; // moves A's point out of B
};

class CHitDriver {
public:
    CHitDriver() = default;
    explicit CHitDriver(int capacity);
    ~CHitDriver();
    CHitDriver(const CHitDriver&) = delete;
    CHitDriver& operator=(const CHitDriver&) = delete;

    void Init(int capacity);
    void Regist(CHit& h);
    static bool CheckCircle(const CHit& a, const CHit& b);
    static bool CheckVrtInside(CHitPair* pair, float* best, CHit& a, int i, CHit& b);
    static bool CheckHitPair(CHitPair* pair, CHit& a, CHit& b);
    void Drive();

    CHit** ppHit = nullptr;
    int32_t nCapacity = 0;
    int32_t nHit = 0;
};

bool CheckEdgeCross(const geo::CVector2& a1, const geo::CVector2& a2, const geo::CVector2& b1,
                    const geo::CVector2& b2);
// -1 outside, else the index of the nearest edge; a point on an edge is inside.
int CheckVrtInside(const geo::CVector2* points, const geo::CVector2* dirs, int n, const geo::CVector2& p);
geo::CVector3 GetInsidePushBack(const geo::CVector2* points, const geo::CVector2* dirs, int i,
                                const geo::CVector2& p);
geo::CVector3 GetEdgePushBack(const geo::CVector2& a, const geo::CVector2& b, const geo::CVector2& p);

} // namespace Vorq
