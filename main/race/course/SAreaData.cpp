#include "main/race/course/SAreaData.h"

#include "main/race/geo/CAngle.h"
#include "main/race/sys/VorqMessage.h"

#include <algorithm>
#include <cmath>

namespace Vorq {

void SHitBoxData::Print() const {
    MesPrint("(z,x): ");
    for (int i = 0; i < nVrt && i < 8; ++i)
        MesPrint("(%4.2f, %4.2f), ", vVrt[i].x * 0.001f, vVrt[i].y * 0.001f);
    MesPrint("\n  radius=%4.2f, fMass=%f\n", fRadius * 0.001f, fMass);
}

namespace {

// Index i in 0..n-1 whose record starts at or before az while the next one starts at or
// after it; a tie goes to the lower record. Reads keys 1..n-1 only.
template <class Key> int Bisect(int n, float az, Key key) {
    if (n <= 1)
        return 0;
    int lo = 0, hi = n - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (az > key(mid + 1))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

float Fraction(float az, float k0, float k1) {
    const float d = k1 - k0;
    return d != 0.0f ? (az - k0) / d : 0.0f;
}

float Clamp01(float t) {
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

template <class T> int CountBelow(const T* p, float limit, float (*key)(const T&)) {
    int n = 0;
    if (p == nullptr)
        return 0;
    while (key(p[n]) < limit)
        ++n;
    return n;
}

} // namespace

SSpeedCell SSpeedCell::Bridge(const SSpeedCell& to, float t) const {
    SSpeedCell r;
    r.fAZ = Lerp(fAZ, to.fAZ, t);
    r.fX = Lerp(fX, to.fX, t);
    for (int k = 0; k < 6; ++k)
        r.fSpeed[k] = Lerp(fSpeed[k], to.fSpeed[k], t);
    return r;
}

void SSpeedCell::Print() const {
    MesPrint(
        "ZX=(%f, %f) / speed = (norm)%3.0f, (10handle)%3.0f, (10pow)%3.0f, (600ps)%3.0f, (22handle)%3.0f, "
        "(22pow)%3.0f \n",
        fAZ * 0.001, fX * 0.001, fSpeed[0] * 0.0036, fSpeed[1] * 0.0036, fSpeed[2] * 0.0036,
        fSpeed[3] * 0.0036, fSpeed[4] * 0.0036, fSpeed[5] * 0.0036);
}

SLaneData SLaneData::Bridge(const SLaneData& to, float t) const {
    SLaneData r;
    r.fAZ = Lerp(fAZ, to.fAZ, t);
    r.nLaneMin = std::max(nLaneMin, to.nLaneMin);
    r.nLaneMax = std::min(nLaneMax, to.nLaneMax);
    r.fReserved = Lerp(fReserved, to.fReserved, t);
    for (int k = 0; k < 4; ++k)
        r.fLanePX[k] = Lerp(fLanePX[k], to.fLanePX[k], t);
    return r;
}

SOnComerOrigin SOnComerOrigin::Bridge(const SOnComerOrigin& to, float t) const {
    return {nCode != 0 ? nCode : to.nCode, Lerp(fOriginAZ, to.fOriginAZ, t)};
}

void SAreaData::InitAux() {
    nBankLeft = 0;
    while (pBankLeft[nBankLeft].nSection < nSection)
        ++nBankLeft;
    nBankRight = 0;
    while (pBankRight[nBankRight].nSection < nSection)
        ++nBankRight;
    const float L = fLength;
    nZebraLeft = CountBelow<SZebraCell>(pZebraLeft, L, [](const SZebraCell& c) { return c.fAZ; });
    nZebraRight = CountBelow<SZebraCell>(pZebraRight, L, [](const SZebraCell& c) { return c.fAZ; });
    nGap = CountBelow<float>(pGap, L, [](const float& g) { return g; });
    auto from = [](const SAZZone& z) { return z.fFrom; };
    nNonGuardLeft = CountBelow<SAZZone>(pNonGuardLeft, L, from);
    nNonGuardRight = CountBelow<SAZZone>(pNonGuardRight, L, from);
    nSpeed = CountBelow<SSpeedCell>(pSpeed, L, [](const SSpeedCell& c) { return c.fAZ; });
    nLane = CountBelow<SLaneData>(pLane, L, [](const SLaneData& c) { return c.fAZ; });
    nOther = CountBelow<SOtherSeed>(pOther, L, [](const SOtherSeed& c) { return c.fAZ; });
    nNonLaneChange = CountBelow<SAZZone>(pNonLaneChange, L, from);
    nSign = CountBelow<SSignCell>(pSign, L, [](const SSignCell& c) { return c.fFrom; });
    nNotice = CountBelow<SAZZone>(pNotice, L, from);
    nWatch = CountBelow<SAZZone>(pWatch, L, from);
    nOnComer = CountBelow<SOnComerZone>(pOnComer, L, [](const SOnComerZone& c) { return c.fAZ; });
}

void Init_AllArea() {
    for (int i = 0; i <= EAreaId_TERMINAL; ++i)
        if (pAreaAry[i] != nullptr)
            pAreaAry[i]->InitAux();
}

int SAreaData::SearchSectionCur(float az) const {
    return Bisect(nSection, az, [this](int i) { return pSection[i].fAZ; });
}

int SAreaData::GetSpeedCellCur(float az) const {
    return Bisect(nSpeed, az, [this](int i) { return pSpeed[i].fAZ; });
}

float SAreaData::GetSpeedCellKeyAZ(float az) const {
    return pSpeed[GetSpeedCellCur(az)].fAZ;
}

int SAreaData::GetOtherSeedCur(float az) const {
    return Bisect(nOther, az, [this](int i) { return pOther[i].fAZ; });
}

const SOtherSeed* SAreaData::pOtherSeed(int i) const {
    return (nOther > 0 && i >= 0 && i < nOther) ? &pOther[i] : nullptr;
}

int SAreaData::CheckAZZone(const SAZZone* zones, int count, float az) const {
    const int i = Bisect(count, az, [zones](int k) { return zones[k].fFrom; });
    return (zones[i].fFrom <= az && az < zones[i].fTo) ? zones[i].nValue : 0;
}

SSpeedCell SAreaData::GetSpeedCell(float az) const {
    const int i = GetSpeedCellCur(az);
    const float t = Clamp01(Fraction(az, pSpeed[i].fAZ, pSpeed[i + 1].fAZ));
    return pSpeed[i].Bridge(pSpeed[i + 1], t);
}

SLaneData SAreaData::GetLaneData(float az) const {
    const int i = Bisect(nLane, az, [this](int k) { return pLane[k].fAZ; });
    const float t = Clamp01(Fraction(az, pLane[i].fAZ, pLane[i + 1].fAZ));
    return pLane[i].Bridge(pLane[i + 1], t);
}

SOnComerOrigin SAreaData::GetOnComerOrigin(float az) const {
    const int i = Bisect(nOnComer, az, [this](int k) { return pOnComer[k].fAZ; });
    const SOnComerZone& a = pOnComer[i];
    if (a.nCode == 0)
        return {0, 0.0f};
    const SOnComerZone& b = pOnComer[i + 1];
    const float t = Fraction(az, a.fAZ, b.fAZ);
    return SOnComerOrigin{a.nCode, a.fOriginAZ}.Bridge(SOnComerOrigin{b.nCode, b.fOriginAZ}, t);
}

int SAreaData::CheckGuardRail(float az, float px) const {
    const int v = px >= 0.0f ? CheckAZZone(pNonGuardRight, nNonGuardRight, az)
                             : CheckAZZone(pNonGuardLeft, nNonGuardLeft, az);
    return v != 0 ? 0 : 1;
}

int SAreaData::CheckLaneChangeEnable(float az) const {
    return CheckAZZone(pNonLaneChange, nNonLaneChange, az) != 0 ? 0 : 1;
}

int SAreaData::GetNoticeFlag(float az) const {
    return CheckAZZone(pNotice, nNotice, az);
}

int SAreaData::GetWatchFlag(float az) const {
    return CheckAZZone(pWatch, nWatch, az);
}

int SAreaData::GetSign(float az, EJctState state) const {
    for (const SSignCell* c = pSign; c->nSign != 0; ++c)
        if (c->fFrom <= az && az < c->fTo && (c->eJctState == 0 || c->eJctState == state))
            return c->nSign;
    return 0;
}

int SAreaData::CheckGap(float az0, float az1) const {
    const float lo = std::min(az0, az1), hi = std::max(az0, az1);
    auto key = [this](int k) { return pGap[k]; };
    for (const float ofs : {1400.0f, -1400.0f}) {
        const float g = pGap[Bisect(nGap, hi + ofs, key)];
        if (lo + ofs <= g && g < hi + ofs)
            return 1;
    }
    return 0;
}

int SAreaData::CheckZebra_Sub(const SZebraCell* cells, int count, float az, float, float px) const {
    const int i = Bisect(count, az, [cells](int k) { return cells[k].fAZ; });
    if ((cells[i].bNone & 0xFFu) != 0)
        return 0;
    const float t = Fraction(az, cells[i].fAZ, cells[i + 1].fAZ);
    const float from = Lerp(cells[i].fFrom, cells[i + 1].fFrom, t);
    const float to = Lerp(cells[i].fTo, cells[i + 1].fTo, t);
    return (from - 950.0f <= px && px <= to + 950.0f) ? 1 : 0;
}

int SAreaData::CheckZebra(float az, float azPrev, float px) const {
    if (!CheckZebra_Sub(pZebraLeft, nZebraLeft, az, azPrev, px) &&
        !CheckZebra_Sub(pZebraRight, nZebraRight, az, azPrev, px))
        return 0;
    // a 3 m stripe edge crossed between the two positions
    const float lo = std::min(az, azPrev), hi = std::max(az, azPrev);
    const float b = std::floor(hi / 3000.0f) * 3000.0f;
    return (lo <= b && b < hi) ? 1 : 0;
}

bool SAreaData::BankAt(const SBankCell* cells, int count, int i, float t, float px, float* height,
                       int* surface) const {
    const int k = Bisect(count, float(i + 1), [cells](int m) { return float(cells[m].nSection); });
    if (cells[k].nSurface == 0)
        return false;
    const float width = Lerp(cells[k].fWidth, cells[k + 1].fWidth, t);
    const float slope = Lerp(cells[k].fSlope, cells[k + 1].fSlope, t);
    // The record after the last one is not there: the last record stands in for it.
    const SSectionData& r1 = pSection[std::min(i + 1, nSection)];
    const SSectionData& r2 = pSection[std::min(i + 2, nSection)];
    if (width > 0.0f) {
        const float edge = Lerp(r1.fLeft, r2.fLeft, t);
        if (!(px < edge + width))
            return false;
        *height = (edge + width - px) * slope;
    } else {
        const float edge = Lerp(r1.fRight, r2.fRight, t);
        if (!(px > edge + width))
            return false;
        *height = (px - edge - width) * slope;
    }
    *surface = cells[k].nSurface;
    return true;
}

int SAreaData::GetSurface_Sub(const SBankCell* cells, int count, int i, float t, float px) const {
    float h = 0.0f;
    int s = 0;
    return BankAt(cells, count, i, t, px, &h, &s) ? s : 0;
}

float SAreaData::GetBankOfsY_Sub(const SBankCell* cells, int count, int i, float t, float px) const {
    float h = 0.0f;
    int s = 0;
    return BankAt(cells, count, i, t, px, &h, &s) ? h : 0.0f;
}

int SAreaData::GetSurface(float az, float px) const {
    const int i = SearchSectionCur(az);
    const float t = Fraction(az, pSection[i].fAZ, pSection[i + 1].fAZ);
    if (const int s = GetSurface_Sub(pBankLeft, nBankLeft, i, t, px))
        return s;
    return GetSurface_Sub(pBankRight, nBankRight, i, t, px);
}

float SAreaData::GetBankOfsY(int i, float t, float px) const {
    return GetBankOfsY_Sub(pBankLeft, nBankLeft, i, t, px) +
           GetBankOfsY_Sub(pBankRight, nBankRight, i, t, px);
}

float SAreaData::GetBankOfsY(float az, float px) const {
    const int i = SearchSectionCur(az);
    return GetBankOfsY(i, Fraction(az, pSection[i].fAZ, pSection[i + 1].fAZ), px);
}

float SAreaData::GetInvRadiusApprox(float az) const {
    const int i = SearchSectionCur(az);
    int j = i > nSection / 2 ? i - 1 : i;
    j = std::max(0, std::min(j, nSection - 2));
    const SSectionData& a = pSection[j];
    const SSectionData& b = pSection[j + 1];
    const SSectionData& c = pSection[j + 2];
    const geo::CAngle h0 = geo::CAngle::FromRad(std::atan2(b.fPosX - a.fPosX, b.fPosZ - a.fPosZ));
    const geo::CAngle h1 = geo::CAngle::FromRad(std::atan2(c.fPosX - b.fPosX, c.fPosZ - b.fPosZ));
    const float d = float((h1 - h0).Units()) * 0.0000958738f;
    const float len =
        std::sqrt((b.fPosX - a.fPosX) * (b.fPosX - a.fPosX) + (b.fPosZ - a.fPosZ) * (b.fPosZ - a.fPosZ));
    return std::fabs(d) / len;
}

void SAreaData::GetCPLineApprox(geo::CVector3* left, geo::CVector3* right, float az) const {
    const int i = SearchSectionCur(az);
    const float t = Fraction(az, pSection[i].fAZ, pSection[i + 1].fAZ);
    const geo::CVector3 l0 = pSection[i].GetV3Left(), l1 = pSection[i + 1].GetV3Left();
    const geo::CVector3 r0 = pSection[i].GetV3Right(), r1 = pSection[i + 1].GetV3Right();
    *left = l0 + (l1 - l0) * t;
    *right = r0 + (r1 - r0) * t;
}

void SAreaData::GetCPLineApprox(geo::CVector3* left, geo::CVector3* right, geo::CVector3* point, float az,
                                float rate) const {
    GetCPLineApprox(left, right, az);
    *point = *left + (*right - *left) * ((rate + 1.0f) * 0.5f);
}

} // namespace Vorq
