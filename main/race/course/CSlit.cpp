#include "main/race/course/CSlit.h"

#include "main/race/sys/VorqMessage.h"

#include <algorithm>
#include <cmath>

namespace Vorq {

using geo::CVector2;
using geo::CVector3;

namespace {

CVector2 Lerp(const CVector2& a, const CVector2& b, float t) {
    return a * (1.0f - t) + b * t;
}

} // namespace

geo::CMatrix CPlain::GetMatrix() const {
    const CVector3 n = vNormal;
    geo::CMatrix m;
    m.SetRow(1, n.GetNormalize());
    m.SetRow(0, CVector3{n.y, -n.x, 0.0f}.GetNormalize());
    m.SetRow(2, CVector3{-n.z * n.x, -n.y * n.z, n.x * n.x + n.y * n.y}.GetNormalize());
    m.SetRow(3, vPos);
    return m;
}

// ---------------------------------------------------------------- sections

void CSection::Set(const SSectionData& rec, float base, const SSectionData& next) {
    const CVector2 p0 = rec.GetPos2(), p1 = next.GetPos2();
    const CVector2 s0 = rec.GetSide2(), s1 = next.GetSide2();
    LineSide.v2Dir = s0;
    LineSide.v2Pos = p0;
    const CVector2 l0 = p0 + s0 * rec.fLeft, l1 = p1 + s1 * next.fLeft;
    LineLeft.v2Pos = l0;
    LineLeft.v2Dir = (l1 - l0).GetNormalize();
    const CVector2 r0 = p0 + s0 * rec.fRight, r1 = p1 + s1 * next.fRight;
    LineRight.v2Pos = r0;
    LineRight.v2Dir = (r1 - r0).GetNormalize();
    vDir = (p1 - p0).GetNormalize();
    const float w = std::max(rec.fRight - rec.fLeft, next.fRight - next.fLeft);
    vGuide0 = p0 + s0 * (2.0f * w);
    CLine2D nextSide{s1, p1};
    vGuide1 = nextSide.GetIntersection(vDir, vGuide0);
    fLeft = rec.fLeft;
    fRight = rec.fRight;
    fY = rec.fY;
    fSideY = rec.fSideY;
    fInvR = rec.fReserved;
    fOdo = base + rec.fAZ;
}

void CSection::GetPair(CSection* a, CSection* b, const SSectionData& rec, float base,
                       const SSectionData& next) {
    a->Set(rec, base, next);
    *b = *a;
    b->LineSide.v2Dir = next.GetSide2();
    b->LineSide.v2Pos = next.GetPos2();
    b->LineLeft.v2Pos = next.GetPos2() + next.GetSide2() * rec.fLeft;
    b->LineRight.v2Pos = next.GetPos2() + next.GetSide2() * rec.fRight;
    b->vGuide0 = a->vGuide1;
    b->vGuide1 = a->vGuide1 + (a->vGuide1 - a->vGuide0);
    b->fLeft = next.fLeft;
    b->fRight = next.fRight;
    b->fY = next.fY;
    b->fSideY = next.fSideY;
    b->fInvR = next.fReserved;
    b->fOdo = base + next.fAZ;
}

// ---------------------------------------------------------------- window

const SSectionData& CSectionManager::Record(int i, SAreaData* prev, SAreaData* now, SAreaData* next,
                                            float* base) const {
    // Before the course's first area and after its last there is no road: the
    // window holds the area's first or end line there.
    if (i < 0 && prev != nullptr) {
        *base = fSigmaAZMax - prev->fLength;
        return prev->pSection[std::max(0, i + prev->nSection)];
    }
    if (i < now->nSection || next == nullptr) {
        *base = fSigmaAZMax;
        return now->pSection[std::clamp(i, 0, now->nSection)];
    }
    *base = fSigmaAZMax + now->fLength;
    return next->pSection[std::min(i - now->nSection, next->nSection)];
}

void CSectionManager::Set_Sections() {
    SAreaData* prev = pAreaProc->GetAreaPrev(AreaInfo);
    SAreaData* now = pAreaProc->GetAreaNow(AreaInfo);
    SAreaData* next = pAreaProc->GetAreaNext(AreaInfo);
    for (int k = 0; k < 4; ++k) {
        const int i = nSectionCur - 1 + k;
        float base = 0.0f, unused = 0.0f;
        const SSectionData& r = Record(i, prev, now, next, &base);
        const SSectionData& n = Record(i + 1, prev, now, next, &unused);
        SectionAry[k].Set(r, base, n);
    }
}

void CSectionManager::Cover_PrevOrNext() {
    SAreaData* prev = pAreaProc->GetAreaPrev(AreaInfo);
    SAreaData* now = pAreaProc->GetAreaNow(AreaInfo);
    if (nSectionCur < 0 && prev == nullptr) {
        nSectionCur = 0;
    } else if (nSectionCur >= now->nSection && pAreaProc->GetAreaNext(AreaInfo) == nullptr) {
        nSectionCur = now->nSection - 1;
    } else if (nSectionCur < 0) {
        nSectionCur += prev->nSection;
        fSigmaAZMax -= prev->fLength;
        pAreaProc->MoveToPrev(AreaInfo);
    } else if (nSectionCur >= now->nSection) {
        nSectionCur -= now->nSection;
        fSigmaAZMax += now->fLength;
        pAreaProc->MoveToNext(AreaInfo);
    }
}

void CSectionManager::Drive(float odo) {
    int b = 4;
    for (int k = 0; k < 4; ++k) {
        if (odo < SectionAry[k].fOdo) {
            b = k;
            break;
        }
    }
    if (b == 2)
        return;
    nSectionCur += b - 2;
    Cover_PrevOrNext();
    Set_Sections();
}

void CSectionManager::Drive(const CVector2& p) {
    const int before = nSectionCur;
    if (!SectionAry[0].IsAhead(p)) {
        nSectionCur -= 2;
    } else if (SectionAry[3].IsAhead(p)) {
        nSectionCur += 2;
    } else {
        for (int k = 0; k < 3; ++k)
            if (SectionAry[k].IsAhead(p) && !SectionAry[k + 1].IsAhead(p))
                nSectionCur += k - 1;
    }
    if (nSectionCur != before) {
        Cover_PrevOrNext();
        Set_Sections();
    }
}

float CSectionManager::SetFirst(const SFirstPoint& fp) {
    AreaInfo.nIndex = fp.nAreaCur;
    const float az = pAreaProc->GetFirstInfo(&AreaInfo, fp.pArea, fp.fAZ);
    fSigmaAZMax = fp.fSigmaAZMax;
    nSectionCur = AreaInfo.pArea->SearchSectionCur(az);
    Set_Sections();
    return az;
}

int CSectionManager::GetPrevCur_OfNeighbor(float odo) const {
    if (odo < SectionAry[1].fOdo)
        return 0;
    return odo >= SectionAry[2].fOdo ? 2 : 1;
}

int CSectionManager::GetPrevCur_OfNeighbor(const CVector2& p) const {
    if (!SectionAry[1].IsAhead(p))
        return 0;
    return SectionAry[2].IsAhead(p) ? 2 : 1;
}

SPathInfo CSectionManager::GetPathInfo_InterArea(float odo) const {
    const CAreaProcessorKeep keep(pAreaProc);
    SAreaProcessorInfo c = AreaInfo;
    float az = odo - fSigmaAZMax;
    while (az < 0.0f) {
        pAreaProc->MoveToPrev(c);
        az += c.pArea->fLength;
    }
    while (az >= c.pArea->fLength) {
        if (pAreaProc->ReferAreaNext(c) == nullptr) {
            az = c.pArea->fLength;
            break;
        }
        az -= c.pArea->fLength;
        pAreaProc->MoveToNext(c);
    }
    return {c.pArea, az};
}

SSectInfo CSectionManager::GetSectInfo_InterArea(float odo) const {
    const SPathInfo p = GetPathInfo_InterArea(odo);
    const int i = p.pArea->SearchSectionCur(p.fAZ);
    const SSectionData* s = p.pArea->pSection;
    return {p.pArea, i, (p.fAZ - s[i].fAZ) / (s[i + 1].fAZ - s[i].fAZ)};
}

SSectInfo CSectionManager::GetSectInfo_InterArea(int d) const {
    const CAreaProcessorKeep keep(pAreaProc);
    SAreaProcessorInfo c = AreaInfo;
    int index = nSectionCur + d;
    while (index < 0) {
        pAreaProc->MoveToPrev(c);
        index += c.pArea->nSection;
    }
    while (index >= c.pArea->nSection) {
        if (pAreaProc->ReferAreaNext(c) == nullptr) {
            index = c.pArea->nSection;
            break;
        }
        index -= c.pArea->nSection;
        pAreaProc->MoveToNext(c);
    }
    return {c.pArea, index, 0.0f};
}

EJctState CSectionManager::GetJctState() const {
    const SAreaData* now = pAreaProc->GetAreaNow(AreaInfo);
    const SAreaData* ahead = pAreaProc->ReferAreaNext(AreaInfo);
    if (ahead != nullptr && ahead == now->pNext[1] && ahead != now->pNext[0])
        return EJctState_Right;
    return EJctState_Left;
}

void SFirstPoint::Print(const char* title) const {
    MesPrint("%s: cur %d, area %s, az %.3f m, sigma %.3f m, odo %.3f m, px %.1f mm\n", title, nAreaCur,
             pArea != nullptr ? pArea->pName : "(none)", fAZ * 0.001, fSigmaAZMax * 0.001,
             (fAZ + fSigmaAZMax) * 0.001, fPX);
}

// ---------------------------------------------------------------- position

// The smooth centre point relative to window entry 1's centre point: world coordinates
// run to millions of millimetres, and differences of neighbouring points stay exact.
CVector2 CSlit::SplineOffset(float t) const {
    int first = 0;
    float u = t + 0.5f;
    if (t >= 0.5f) {
        first = 1;
        u = t - 0.5f;
    }
    const float b0 = 0.5f - u + u * u * 0.5f, b1 = 0.5f + u - u * u, b2 = u * u * 0.5f;
    const CVector2 o = SectionAry[1].LineSide.v2Pos;
    return (SectionAry[first].LineSide.v2Pos - o) * b0 + (SectionAry[first + 1].LineSide.v2Pos - o) * b1 +
           (SectionAry[first + 2].LineSide.v2Pos - o) * b2;
}

CVector2 CSlit::SplinePoint(float t) const {
    return SectionAry[1].LineSide.v2Pos + SplineOffset(t);
}

void CSlit::Get_InterPara2(float* t, CVector2* center, CVector2* side, float* sxSpline, float* sx,
                           CVector2* pos, const CSection& a, const CSection& b, float odo, float px) const {
    const float tt = (odo - a.fOdo) / (b.fOdo - a.fOdo);
    const CVector2 o = SectionAry[1].LineSide.v2Pos;
    const CVector2 cRel = (a.LineSide.v2Pos - o) + (b.LineSide.v2Pos - a.LineSide.v2Pos) * tt;
    const CVector2 sp = b.LineSide.GetVectorProjection(a.vDir, a.LineSide.v2Dir);
    const CVector2 s = Lerp(a.LineSide.v2Dir, sp, tt).GetNormalize();
    *t = tt;
    *center = o + cRel;
    *side = s;
    const float spl = (SplineOffset(tt) - cRel).Dot(vSide);
    *sxSpline = spl;
    *sx = px + spl;
    *pos = o + (cRel + s * (px + spl));
}

void CSlit::Get_InterPara(float* t, CVector2* center, CVector2* side, float* sx, const CSection& a,
                          const CSection& b, const CVector2& p) const {
    const float l1 = a.LineSide.GetIntersectLength(a.vDir, p);
    const float l2 = b.LineSide.GetIntersectLength(a.vDir, p);
    const float tt = l1 / (l1 + l2);
    const CVector2 c = Lerp(a.LineSide.v2Pos, b.LineSide.v2Pos, tt);
    const CVector2 guide = Lerp(a.vGuide0, a.vGuide1, tt);
    const CVector2 s = (guide - p).GetNormalize();
    *t = tt;
    *center = c;
    *side = s;
    *sx = (p - c).Dot(s);
}

void CSlit::Set_AdditionalPara() {
    const CSection& e0 = SectionAry[0];
    const CSection& e1 = SectionAry[1];
    const CSection& e2 = SectionAry[2];
    fSXLeft = (e1.LineLeft.GetIntersection(vSide, vCenter) - vCenter).Dot(vSide);
    fSXRight = (e1.LineRight.GetIntersection(vSide, vCenter) - vCenter).Dot(vSide);
    fPXLeft = fSXLeft - fSXSpline;
    fPXRight = fSXRight - fSXSpline;
    fInvR = e1.fInvR + (e2.fInvR - e1.fInvR) * fT;
    fY = (e1.fSideY + (e2.fSideY - e1.fSideY) * fT) * fSX + e1.fY + (e2.fY - e1.fY) * fT +
         AreaInfo.pArea->GetBankOfsY(nSectionCur, fT, fSX);
    CVector2 d;
    if (fT >= 0.5f) {
        const float u = fT - 0.5f;
        d = e1.vDir * (1.0f - u) + e2.vDir * u;
    } else {
        const float u = fT + 0.5f;
        d = e0.vDir * (1.0f - u) + e1.vDir * u;
    }
    vTangent = d.GetNormalize();
    aPhi = geo::CAngle::FromRad(std::atan2(vTangent.y, vTangent.x));
}

void CSlit::Consist(float odo, float px) {
    fPX = px;
    fOdo = odo;
    CSectionManager::Drive(fOdo);
    Get_InterPara2(&fT, &vCenter, &vSide, &fSXSpline, &fSX, &vPos, SectionAry[1], SectionAry[2], fOdo, fPX);
    Set_AdditionalPara();
}

void CSlit::Consist(const CVector2& p) {
    vPos = p;
    CSectionManager::Drive(p);
    const CSection& e1 = SectionAry[1];
    const CSection& e2 = SectionAry[2];
    const float l1 = e1.LineSide.GetIntersectLength(e1.vDir, p);
    const float l2 = e2.LineSide.GetIntersectLength(e1.vDir, p);
    fT = l1 / (l1 + l2);
    const CVector2 o = e1.LineSide.v2Pos;
    const CVector2 d = p - o;
    const CVector2 cRel = (e2.LineSide.v2Pos - o) * fT;
    vCenter = o + cRel;
    vSide = (Lerp(e1.vGuide0 - o, e1.vGuide1 - o, fT) - d).GetNormalize();
    fSX = (d - cRel).Dot(vSide);
    fSXSpline = (SplineOffset(fT) - cRel).Dot(vSide);
    fPX = fSX - fSXSpline;
    fOdo = e1.fOdo + fT * (e2.fOdo - e1.fOdo);
    Set_AdditionalPara();
}

void CSlit::SetFirst(const SFirstPoint& fp) {
    const float az = CSectionManager::SetFirst(fp);
    Consist(az + fSigmaAZMax, fp.fPX);
}

void CSlit::SetFirst(SAreaData* area, float az, float sigmaAZMax, float px) {
    SFirstPoint fp;
    fp.nAreaCur = 0;
    fp.pArea = area;
    fp.fAZ = az;
    fp.fSigmaAZMax = sigmaAZMax;
    fp.fPX = px;
    SetFirst(fp);
}

void CSlit::MoveSX(float sx) {
    fSX = sx;
    fPX = sx - fSXSpline;
    const CVector2 o = SectionAry[1].LineSide.v2Pos;
    vPos = o + ((vCenter - o) + vSide * sx);
    const CSection& e1 = SectionAry[1];
    const CSection& e2 = SectionAry[2];
    fY = (e1.fSideY + (e2.fSideY - e1.fSideY) * fT) * fSX + e1.fY + (e2.fY - e1.fY) * fT +
         AreaInfo.pArea->GetBankOfsY(nSectionCur, fT, fSX);
}

SFirstPoint CSlit::GetFirstPoint(float odo, float px) const {
    const CAreaProcessorKeep keep(pAreaProc);
    SAreaProcessorInfo c = AreaInfo;
    SFirstPoint r;
    r.fSigmaAZMax = fSigmaAZMax;
    r.fAZ = odo - fSigmaAZMax;
    while (r.fAZ < 0.0f) {
        pAreaProc->MoveToPrev(c);
        r.fSigmaAZMax -= c.pArea->fLength;
        r.fAZ += c.pArea->fLength;
    }
    while (r.fAZ >= c.pArea->fLength) {
        r.fSigmaAZMax += c.pArea->fLength;
        r.fAZ -= c.pArea->fLength;
        pAreaProc->MoveToNext(c);
    }
    r.pArea = c.pArea;
    r.nAreaCur = c.nIndex;
    r.fPX = px;
    return r;
}

// ---------------------------------------------------------------- road queries

geo::CVector3 CSlit::GetN() const {
    const CSection& e1 = SectionAry[1];
    const CSection& e2 = SectionAry[2];
    const float t2 = fT + 0.01f;
    const CVector2 c2 = Lerp(e1.LineSide.v2Pos, e2.LineSide.v2Pos, t2);
    const CVector2 sp = e2.LineSide.GetVectorProjection(e1.vDir, e1.LineSide.v2Dir);
    const CVector2 s2 = Lerp(e1.LineSide.v2Dir, sp, t2).GetNormalize();
    const CVector2 w2 = c2 + s2 * fSX;
    const float dY = (e1.fY + (e2.fY - e1.fY) * t2) + (e1.fSideY + (e2.fSideY - e1.fSideY) * t2) * fSX - fY;
    const CVector3 f{w2.y - vPos.y, dY, w2.x - vPos.x};
    const float s = e1.fSideY + (e2.fSideY - e1.fSideY) * fT;
    const CVector3 l{vSide.y, s, vSide.x};
    return l.Cross(f).GetNormalize();
}

geo::CMatrix CSlit::GetMatrix() const {
    const CVector3 n = GetN();
    const CVector3 b{-vTangent.y, 0.0f, -vTangent.x};
    geo::CMatrix m;
    const CVector3 x = n.Cross(b).GetNormalize();
    m.SetRow(0, x);
    m.SetRow(1, n);
    m.SetRow(2, x.Cross(n));
    m.SetRow(3, {});
    return m;
}

CVector2 CSlit::Get_SplinePos(float t) const {
    return SplinePoint(t);
}

CVector3 CSlit::OdoSX2World(float odo, float sx) const {
    const CAreaProcessorKeep keep(pAreaProc);
    SAreaProcessorInfo c = AreaInfo;
    float az = odo - fSigmaAZMax;
    while (az < 0.0f) {
        pAreaProc->MoveToPrev(c);
        az += c.pArea->fLength;
    }
    while (az >= c.pArea->fLength) {
        az -= c.pArea->fLength;
        pAreaProc->MoveToNext(c);
    }
    const SAreaData* a = c.pArea;
    const int i = a->SearchSectionCur(az);
    const SSectionData& r = a->pSection[i];
    const SSectionData& n = a->pSection[i + 1];
    const float t = (az - r.fAZ) / (n.fAZ - r.fAZ);
    const CVector2 lat = (r.GetSide2() + n.GetSide2()).GetNormalize();
    return {r.fPosX + (n.fPosX - r.fPosX) * t + sx * lat.y,
            r.fY + (n.fY - r.fY) * t + (r.fSideY + (n.fSideY - r.fSideY) * t) * sx,
            r.fPosZ + (n.fPosZ - r.fPosZ) * t + sx * lat.x};
}

CVector2 CSlit::OdoPX2World_OfNeighbor(float odo, float px) const {
    const int k = odo < SectionAry[1].fOdo ? 0 : (odo < SectionAry[2].fOdo ? 1 : 2);
    float t, spl, sx;
    CVector2 c, s, pos;
    Get_InterPara2(&t, &c, &s, &spl, &sx, &pos, SectionAry[k], SectionAry[k + 1], odo, px);
    return pos;
}

void CSlit::PlaneOnPair(int k, const CVector2& p, float* t, CVector2* center, CVector2* side) const {
    float sx;
    Get_InterPara(t, center, side, &sx, SectionAry[k], SectionAry[k + 1], p);
}

float CSlit::GetY_OfNeighbor(const CVector2& p) const {
    const int k = GetPrevCur_OfNeighbor(p);
    float t;
    CVector2 c, s;
    PlaneOnPair(k, p, &t, &c, &s);
    const float sx = (p - c).Dot(s);
    const CSection& a = SectionAry[k];
    const CSection& b = SectionAry[k + 1];
    const float bank = AreaInfo.pArea->GetBankOfsY(std::max(0, nSectionCur + k - 1), t, sx);
    return a.fY + (b.fY - a.fY) * t + sx * (a.fSideY + (b.fSideY - a.fSideY) * t) + bank;
}

bool CSlit::GetHit_OfNeighbor(CVector2* push, CVector2* wall, const CVector2& p) const {
    const int k = GetPrevCur_OfNeighbor(p);
    float t;
    CVector2 o, l;
    PlaneOnPair(k, p, &t, &o, &l);
    const float sx = l.Dot(p - o);
    const CSection& a = SectionAry[k];
    const float eL = vSide.Dot(a.LineLeft.GetIntersection(l, o) - o);
    const float eR = vSide.Dot(a.LineRight.GetIntersection(l, o) - o);
    if (sx < eL) {
        *push = l * (eL - sx);
        const CVector2 d = a.LineLeft.v2Dir;
        *wall = {d.y, -d.x};
        return true;
    }
    if (eR < sx) {
        *push = l * (eR - sx);
        const CVector2 d = a.LineRight.v2Dir;
        *wall = {-d.y, d.x};
        return true;
    }
    *push = {};
    return false;
}

CVector2 CSlit::ChordPointAt(float odo) const {
    const SSectInfo si = GetSectInfo_InterArea(odo);
    const SSectionData& r = si.pArea->pSection[si.nSection];
    const SSectionData& n = si.pArea->pSection[si.nSection + 1];
    return Lerp(r.GetPos2(), n.GetPos2(), si.fT);
}

float CSlit::GetApproxInvR_Sporadically(float ahead, float half) const {
    const CVector2 pp = ChordPointAt(fOdo + ahead + half);
    const CVector2 p0 = ChordPointAt(fOdo + ahead);
    const CVector2 pm = ChordPointAt(fOdo + ahead - half);
    const geo::CAngle h1 = geo::CAngle::FromRad(std::atan2(pp.y - p0.y, pp.x - p0.x));
    const geo::CAngle h2 = geo::CAngle::FromRad(std::atan2(p0.y - pm.y, p0.x - pm.x));
    return float((h1 - h2).Units()) * geo::CAngle::ANG2RAD / half;
}

float CSlit::GetPXCompensationRate(float dOdo) const {
    float t, spl, sx;
    CVector2 c, l, w;
    Get_InterPara2(&t, &c, &l, &spl, &sx, &w, SectionAry[1], SectionAry[2], fOdo + dOdo, fPX);
    const float a = ((vCenter + vSide * fSXSpline) - (c + l * spl)).Length();
    const float b = (vPos - w).Length();
    return a / b;
}

void CSlit::GetTenRivalLine(CVector3* left, CVector3* right, float dAZ) const {
    SAreaData* area = AreaInfo.pArea;
    float az = fOdo - fSigmaAZMax + dAZ;
    if (az >= area->fLength) {
        az -= area->fLength;
        area = pAreaProc->GetAreaNext(AreaInfo);
    }
    area->GetCPLineApprox(left, right, az);
}

int CSlit::GetNeighborPolygon(SRoadPoly* out, int max, float ahead, float behind) const {
    if (out == nullptr || max < 1)
        return 0;
    auto length = [this](int d) {
        const SSectInfo si = GetSectInfo_InterArea(d);
        const SSectionData* r = si.pArea->pSection;
        const int i = std::min(si.nSection, si.pArea->nSection - 1);
        return r[i + 1].fAZ - r[i].fAZ;
    };
    int k = 0;
    for (float sum = 0.0f; ahead > 0.0f && sum < ahead && k < 4096; ++k) {
        const SSectInfo si = GetSectInfo_InterArea(k);
        if (si.nSection >= si.pArea->nSection)
            break; // the road ahead is not decided yet
        sum += length(k);
    }
    int j = -1;
    if (behind > 0.0f) {
        for (float sum = 0.0f; sum < behind && j > -4096;) {
            sum += length(j);
            --j;
        }
    }
    int n = k - j;
    if (n > max) {
        j = k - max;
        n = max;
    }
    auto line = [this](int d, CVector3* l, CVector3* r) {
        const SSectInfo si = GetSectInfo_InterArea(d);
        const SSectionData& s = si.pArea->pSection[si.nSection];
        *l = s.GetV3Left();
        *r = s.GetV3Right();
    };
    CVector3 l0, r0;
    line(j, &l0, &r0);
    for (int i = 0; i < n; ++i) {
        CVector3 l1, r1;
        line(j + i + 1, &l1, &r1);
        out[i] = {l0, r0, r1, l1};
        l0 = l1;
        r0 = r1;
    }
    return n;
}

EAreaId CSlit::GetAreaId_Next() const {
    const SAreaData* n = pAreaProc->ReferAreaNext(AreaInfo);
    return n != nullptr ? n->eAreaId : EAreaId_NONE;
}

geo::CAngle CSlitAdv::GetApproxPhi_Sporadically(float ahead, float half) const {
    const CVector2 pp = ChordPointAt(fOdo + ahead + half);
    const CVector2 pm = ChordPointAt(fOdo + ahead - half);
    return geo::CAngle::FromRad(std::atan2(pp.y - pm.y, pp.x - pm.x));
}

bool CSlitAdv::LimitReverse(CVector3* out, const CVector3& pos, float back, float speed) const {
    const float L = fOdoMax - back;
    if (L < fOdo) {
        *out = {};
        return false;
    }
    const float o = L + 20.0f;
    const CVector2 w = OdoPX2World_OfNeighbor(o, fPX);
    *out = {w.y - pos.x, 0.0f, w.x - pos.z};
    return (L - fOdo) * 60.0f > speed;
}

} // namespace Vorq
