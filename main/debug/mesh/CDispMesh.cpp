#include "main/debug/mesh/CDispMesh.h"

#include "main/race/boundary/VorqConv.h"
#include "main/render/clDrawPrimitive.h"

#include <algorithm>
#include <cmath>

namespace Vorq {

namespace {

using Zuz::Math::kvVec3f;

void Quad(bool road, const geo::CVector3& a, const geo::CVector3& b, const geo::CVector3& c,
          const geo::CVector3& d) {
    const kvVec3f q[4] = {ConvVec(a * 0.01f), ConvVec(b * 0.01f), ConvVec(c * 0.01f), ConvVec(d * 0.01f)};
    clDrawPrimitive* p = clDrawPrimitive::getInstance();
    if (!p)
        return; // no render layer: nothing to draw into
    if (road)
        p->entryRoad(q);
    else
        p->entryWall(q);
}

geo::CVector3 Up(const geo::CVector3& v, float h) {
    return {v.x, v.y + h, v.z};
}

// The bank cell covering a section, by the course tables' rule: the last cell starting at or
// before it.
int CellAt(const SBankCell* cells, int count, int section) {
    int k = 0;
    while (k + 1 < count && cells[k + 1].nSection <= section)
        ++k;
    return k;
}

} // namespace

void CDispMesh::Disp_Sub(const SSectionData* sec, int from, int to) {
    for (int j = from; j < to; ++j) {
        const geo::CVector3 L0 = sec[j].GetV3Left(), R0 = sec[j].GetV3Right();
        const geo::CVector3 L1 = sec[j + 1].GetV3Left(), R1 = sec[j + 1].GetV3Right();
        Quad(true, L0, R0, R1, L1);
        Quad(false, L0, L1, Up(L1, 500.0f), Up(L0, 500.0f));
        Quad(false, R1, R0, Up(R0, 500.0f), Up(R1, 500.0f));
    }
}

void CDispMesh::DispBank_Sub(const SSectionData* sec, int from, int to, const SBankCell* cells, int count) {
    if (cells == nullptr || count < 2)
        return;
    const int first = CellAt(cells, count, from);
    const int last = CellAt(cells, count, to);
    for (int k = first; k <= last && k + 1 < count; ++k) {
        const SBankCell& c0 = cells[k];
        const SBankCell& c1 = cells[k + 1];
        if (c0.nSurface == 0)
            continue;
        const int n = c0.nSection;
        if (n < 0 || n >= to) // the cell's interval must lie inside the area's sections
            continue;
        const geo::CVector3 L0 = sec[n].GetV3Left(), R0 = sec[n].GetV3Right();
        const geo::CVector3 L1 = sec[n + 1].GetV3Left(), R1 = sec[n + 1].GetV3Right();
        const float w0 = (L0 - R0).Length(), w1 = (L1 - R1).Length();
        if (w0 <= 0.0f || w1 <= 0.0f)
            continue;
        if (c0.fWidth <= 0.0f) {
            const float h0 = -c0.fWidth * c0.fSlope, h1 = -c1.fWidth * c1.fSlope;
            const geo::CVector3 P0 = R0 + (L0 - R0) * (-c0.fWidth / w0);
            const geo::CVector3 P1 = R1 + (L1 - R1) * (-c1.fWidth / w1);
            Quad(false, P0, Up(R0, h0), Up(R1, h1), P1);
        } else {
            const float h0 = c0.fWidth * c0.fSlope, h1 = c1.fWidth * c1.fSlope;
            const geo::CVector3 P0 = L0 + (R0 - L0) * (c0.fWidth / w0);
            const geo::CVector3 P1 = L1 + (R1 - L1) * (c1.fWidth / w1);
            Quad(false, Up(L0, h0), P0, P1, Up(L1, h1));
        }
    }
}

void CDispMesh::Disp() {
    if (!bRequested || pAreaData == nullptr)
        return;
    SAreaData* a = pAreaData;
    int from = nSectionCur - 12;
    int to = nSectionCur + 32;
    if (from < 0) {
        if (SAreaData* prev = a->pPrev[0])
            Disp_Sub(prev->pSection, std::max(prev->nSection + from, 0), prev->nSection);
        from = 0;
    }
    if (to > a->nSection) {
        for (SAreaData* next : a->pNext)
            if (next != nullptr)
                Disp_Sub(next->pSection, 0, std::min(to - a->nSection, next->nSection));
        to = a->nSection;
    }
    Disp_Sub(a->pSection, from, to);
    DispBank_Sub(a->pSection, from, to, a->pBankLeft, a->nBankLeft);
    DispBank_Sub(a->pSection, from, to, a->pBankRight, a->nBankRight);
    bRequested = false;
}

void CDispMesh::Disp2() {
    if (!bRequested || pSlit == nullptr)
        return;
    SRoadPoly poly[12];
    const int n = pSlit->GetNeighborPolygon(poly, 12, 100000.0f, 50000.0f);
    for (int i = 0; i < n; ++i)
        Quad(true, poly[i].vLeft0, poly[i].vRight0, poly[i].vRight1, poly[i].vLeft1);
    bRequested = false;
}

} // namespace Vorq
