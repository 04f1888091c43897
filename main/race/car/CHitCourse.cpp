#include "main/race/car/CHit.h"
#include "main/race/course/CSlit.h"

#include <algorithm>
#include <cmath>

namespace Vorq {

using geo::CVector2;
using geo::CVector3;

namespace {

CVector3 To3(const CVector2& v) {
    return {v.y, 0.0f, v.x};
}

// A pillar outline closed on itself with its edge directions.
struct SPillar {
    CVector2 P[9];
    CVector2 E[9];
    CVector2 R[9];
    int n = 0;

    explicit SPillar(const SHitBoxData& box) {
        n = std::clamp(box.nVrt, 0, 8);
        for (int j = 0; j < n; ++j)
            P[j] = box.vVrt[j];
        P[n] = P[0];
        for (int j = 0; j < n; ++j) {
            E[j] = (P[j + 1] - P[j]).GetNormalize();
            R[j] = (P[j == 0 ? n - 1 : j - 1] - P[j]).GetNormalize();
        }
    }
};

bool InRange(const SPillerCell& cell, float a) {
    return cell.fFrom < a && a < cell.fTo;
}

} // namespace

void CHit::ApplyMove(const CVector3& m, CVector3* total) {
    *total += m;
    PushBack(m);
}

void CHit::CourseHit(const CVector3& ref, CSlit& slit) {
    const SAreaData* area = slit.GetArea();
    const float a = slit.fOdo - slit.fSigmaAZMax;
    const int nv = Count();
    CVector3 total;
    auto pillarMove = [&](const CVector3& m) {
        ApplyMove(m, &total);
        Wall.bHit = true;
        Wall.nKind = 1;
        Wall.nCarType = 0;
    };
    const SPillerCell* cells = area != nullptr ? area->pPiller : nullptr;

    // pass 1: car corners against pillars
    for (const SPillerCell* cell = cells; cell != nullptr && cell->pPoly != nullptr; ++cell) {
        if (!InRange(*cell, a))
            continue;
        const SPillar pl(*cell->pPoly);
        for (int j = 0; j < pl.n; ++j)
            for (int k = 0; k < nv; ++k) {
                if (!CheckEdgeCross(pl.P[j], pl.P[j + 1], vVrt[k], vVrtPrev[k]))
                    continue;
                if (!(pl.E[j].Cross(vDirNext[k]) < 0.0f && pl.E[j].Cross(vDirPrev[k]) < 0.0f))
                    continue;
                const CVector2 m =
                    CVector2(-(pl.P[j + 1].y - pl.P[j].y), pl.P[j + 1].x - pl.P[j].x).GetNormalize();
                const float L = m.Dot(pl.P[j] - vVrt[k]);
                MesPrint("EdgePB.fLen = %f\n", L);
                pillarMove(To3(m * (L - 10.0f)));
            }
        for (int k = 0; k < nv; ++k) {
            const int i = CheckVrtInside(pl.P, pl.E, pl.n, vVrt[k]);
            if (i >= 0)
                pillarMove(GetInsidePushBack(pl.P, pl.E, i, vVrt[k]));
        }
    }

    // pass 2: pillar corners against the car
    for (const SPillerCell* cell = cells; cell != nullptr && cell->pPoly != nullptr; ++cell) {
        if (!InRange(*cell, a))
            continue;
        const SPillar pl(*cell->pPoly);
        for (int k = 0; k < nv; ++k)
            for (int j = 0; j < pl.n; ++j) {
                const CVector2 D(vPos.z - ref.z, vPos.x - ref.x);
                const float lenD = D.Length();
                if (lenD == 0.0f)
                    continue;
                if (!CheckEdgeCross(vVrt[k], vVrt[k + 1], pl.P[j], pl.P[j] + D))
                    continue;
                if (!(vDirNext[k].Cross(pl.E[j]) < 0.0f && vDirNext[k].Cross(pl.R[j]) < 0.0f))
                    continue;
                const CVector2 m =
                    CVector2(-(vVrt[k + 1].y - vVrt[k].y), vVrt[k + 1].x - vVrt[k].x).GetNormalize();
                const float L = m.Dot(vVrt[k] - pl.P[j]);
                MesPrint("EdgePB.fLen = %f\n", L);
                CVector2 w = m * (10.0f - L);
                const float lw = w.Length();
                if (9.259259f < lenD && lenD < 462.96298f && lw > 0.0f)
                    w = w * ((lw + lenD * 0.5f + 150.0f) / lw);
                pillarMove(To3(w));
            }
        for (int j = 0; j < pl.n; ++j) {
            const int i = CheckVrtInside(vVrt, vDirNext, nv, pl.P[j]);
            if (i < 0)
                continue;
            const CVector2& e = vDirNext[i];
            const CVector2 m(-e.y, e.x);
            const float d = m.Dot(vVrt[i] - pl.P[j]) - 10.0f;
            pillarMove(To3(m * -d));
        }
    }

    const float lt = total.Length();
    Wall.vNormal = lt > 0.0f ? total * (1.0f / lt) : CVector3();

    // pass 3: road edges
    for (int k = 0; k < nv; ++k) {
        CVector2 push, wall;
        if (!slit.GetHit_OfNeighbor(&push, &wall, vVrt[k]))
            continue;
        Wall.bHit = true;
        Wall.nKind = 0;
        Wall.nCarType = 0;
        Wall.vPoint = {vVrt[k].y + push.y, vPos.y, vVrt[k].x + push.x};
        Wall.vNormal = {wall.y, 0.0f, wall.x};
        ApplyMove(To3(push), &total);
    }

    Wall.vPushBack = total;
    if (!Wall.bHit) {
        Wall.vDSpeed = {};
        Wall.fDSpeed = 0.0f;
    } else {
        const float s = std::max(0.0f, -(vVel.y * Wall.vNormal.x + vVel.x * Wall.vNormal.z));
        Wall.fDSpeed = s;
        Wall.vDSpeed = Wall.vNormal * s;
    }
    Wall.nReserved = 0;
}

} // namespace Vorq
