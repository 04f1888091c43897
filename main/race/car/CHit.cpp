#include "main/race/car/CHit.h"

#include <algorithm>
#include <cmath>

namespace Vorq {

using geo::CMatrix;
using geo::CVector2;
using geo::CVector3;

namespace {
#include "main/race/car/HitBoxTable.inc"
} // namespace

const SHitBoxData* const pHitBox[42] = {
#include "main/race/car/HitBoxList.inc"
};

namespace {

CVector3 To3(const CVector2& v) {
    return {v.y, 0.0f, v.x};
}

} // namespace

int CHit::Count() const {
    return pHitBox == nullptr ? 0 : std::clamp(pHitBox->nVrt, 0, 8);
}

void CHit::PlaceOutline(const CMatrix& m, const CVector3& p) {
    const CVector3 X = m.Row(0), Z = m.Row(2);
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const CVector2& b = pHitBox->vVrt[i];
        vVrt[i] = {b.x * Z.z + b.y * X.z + p.z, b.x * Z.x + b.y * X.x + p.x};
    }
    vVrt[n] = vVrt[0];
}

void CHit::SetFirstPos(const CMatrix& m, const CVector3& p) {
    Car = SHitPushBack();
    Wall = SHitPushBack();
    vPos = p;
    PlaceOutline(m, p);
    for (int i = 0; i < 9; ++i)
        vVrtPrev[i] = vVrt[i];
}

void CHit::Prep(const CMatrix& m, const CVector3& p, const CVector3& v) {
    Car.bHitPrev = Car.bHit;
    Car.Clear();
    Wall.bHitPrev = Wall.bHit;
    Wall.Clear();
    for (int i = 0; i < 9; ++i)
        vVrtPrev[i] = vVrt[i];
    vPos = p;
    PlaceOutline(m, p);
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        vDirNext[i] = (vVrt[i + 1] - vVrt[i]).GetNormalize();
        vDirPrev[i] = (vVrt[i == 0 ? n - 1 : i - 1] - vVrt[i]).GetNormalize();
    }
    vVel = {v.z, v.x};
}

void CHit::SetVrtAndPos(const CMatrix& m, const CVector3& p) {
    for (int i = 0; i < 9; ++i)
        vVrtPrev[i] = vVrt[i];
    vPos = p;
    PlaceOutline(m, p);
}

void CHit::PushBack(const CVector3& d) {
    vPos += d;
    for (auto& v : vVrt)
        v += CVector2(d.z, d.x);
}

void CHit::SetBodyPBSpeed() {
    const CVector3& p = Car.vPushBack;
    if (p.x == 0.0f && p.y == 0.0f && p.z == 0.0f) {
        Car.vNormal = {};
        Car.fDSpeed = 0.0f;
    } else {
        Car.vNormal = p * (1.0f / p.Length());
        Car.fDSpeed = std::max(0.0f, Car.vDSpeed.Dot(Car.vNormal));
    }
    Car.nReserved = 0;
}

void CHit::DrawHitBox(EDbgGrpColor colour) const {
    const int n = Count();
    for (int i = 0; i < n; ++i)
        PutLine({vVrt[i].y, vPos.y, vVrt[i].x}, {vVrt[i + 1].y, vPos.y, vVrt[i + 1].x}, colour);
}

void CHitPair::Reaction() {
    CHit& A = *pA;
    CHit& B = *pB;
    A.Car.bHit = B.Car.bHit = true;
    if (B.nKind < A.Car.nKind) {
        A.Car.nKind = B.nKind;
        A.Car.nCarType = B.nCarType;
    }
    if (A.nKind < B.Car.nKind) {
        B.Car.nKind = A.nKind;
        B.Car.nCarType = A.nCarType;
    }
    const CVector2 half = vPush * 0.5f;
    A.Car.vPushBack.z += half.x;
    A.Car.vPushBack.x += half.y;
    B.Car.vPushBack.z -= half.x;
    B.Car.vPushBack.x -= half.y;
    const float len = vPush.Length();
    if ((A.vVel - B.vVel).Dot(vPush) <= 0.0f && len > 0.0f) {
        const CVector2 n = vPush * (1.0f / len);
        const float va = A.vVel.Dot(n), vb = B.vVel.Dot(n);
        const float ma = A.pHitBox->fMass, mb = B.pHitBox->fMass;
        const float vcm = (va * ma + vb * mb) / (ma + mb);
        const float k = (va - vb) * 0.02f / (ma + mb);
        A.Car.vDSpeed += To3(n * ((vcm - k * mb) - va));
        B.Car.vDSpeed += To3(n * ((vcm + k * ma) - vb));
    }
}

CHitDriver::CHitDriver(int capacity) {
    Init(capacity);
}

CHitDriver::~CHitDriver() {
    delete[] ppHit;
}

void CHitDriver::Init(int capacity) {
    delete[] ppHit;
    nCapacity = std::max(0, capacity);
    ppHit = new CHit*[static_cast<size_t>(nCapacity) + 1]();
    nHit = 0;
}

void CHitDriver::Regist(CHit& h) {
    if (nHit < nCapacity) {
        ppHit[nHit++] = &h;
        return;
    }
    MesPrint("ERROR! (CHitDriver::Regist()) regist overflow %d >= %d\n", nHit, nCapacity);
}

bool CHitDriver::CheckCircle(const CHit& a, const CHit& b) {
    const float dz = a.vPos.z - b.vPos.z, dx = a.vPos.x - b.vPos.x;
    const float r = a.pHitBox->fRadius + b.pHitBox->fRadius;
    return dz * dz + dx * dx < r * r;
}

bool CHitDriver::CheckVrtInside(CHitPair* pair, float* best, CHit& a, int i, CHit& b) {
    const CVector2& p = a.vVrt[i];
    const int n = b.Count();
    float d[8];
    CVector2 r[8];
    for (int j = 0; j < n; ++j) {
        r[j] = p - b.vVrt[j];
        d[j] = b.vDirNext[j].Cross(r[j]);
        if (d[j] <= 0.0f)
            return false;
    }
    bool found = false;
    for (int j = 0; j < n; ++j) {
        if (!(d[j] < *best))
            continue;
        const CVector2& e = b.vDirNext[j];
        const CVector2 push = (e * r[j].Dot(e) - r[j]) * 1.001f;
        if (push.Dot(a.vDirNext[i]) >= -0.001f && push.Dot(a.vDirPrev[i]) >= -0.001f) {
            *best = d[j];
            *pair = {&a, i, &b, j, d[j], push};
            found = true;
        }
    }
    return found;
}

bool CHitDriver::CheckHitPair(CHitPair* pair, CHit& a, CHit& b) {
    float best = 6000.0f;
    bool found = false;
    for (int i = 0; i < a.Count(); ++i)
        found |= CheckVrtInside(pair, &best, a, i, b);
    for (int i = 0; i < b.Count(); ++i)
        found |= CheckVrtInside(pair, &best, b, i, a);
    return found;
}

void CHitDriver::Drive() {
    for (int i = 0; i < nHit; ++i)
        for (int j = i + 1; j < nHit; ++j) {
            CHit& a = *ppHit[i];
            CHit& b = *ppHit[j];
            if (!CheckCircle(a, b))
                continue;
            CHitPair pair;
            if (CheckHitPair(&pair, a, b))
                pair.Reaction();
        }
    for (int i = 0; i < nHit; ++i) {
        CHit& h = *ppHit[i];
        h.PushBack(h.Car.vPushBack);
        h.SetBodyPBSpeed();
    }
}

namespace {

float Side(const CVector2& q, const CVector2& u, const CVector2& v) {
    return (q.x - u.x) * -(v.y - u.y) + (q.y - u.y) * (v.x - u.x);
}

bool Apart(float s1, float s2) {
    return (s1 < 0.0f) != (s2 < 0.0f);
}

} // namespace

bool CheckEdgeCross(const CVector2& a1, const CVector2& a2, const CVector2& b1, const CVector2& b2) {
    return Apart(Side(b1, a1, a2), Side(b2, a1, a2)) && Apart(Side(a1, b1, b2), Side(a2, b1, b2));
}

int CheckVrtInside(const CVector2* points, const CVector2* dirs, int n, const CVector2& p) {
    int best = 0;
    float bestD = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float d = dirs[i].Cross(p - points[i]);
        if (d < 0.0f)
            return -1;
        if (i == 0 || d < bestD) {
            best = i;
            bestD = d;
        }
    }
    return best;
}

CVector3 GetInsidePushBack(const CVector2* points, const CVector2* dirs, int i, const CVector2& p) {
    const CVector2& e = dirs[i];
    const CVector2 m(-e.y, e.x);
    const float depth = m.Dot(points[i] - p) - 10.0f;
    return {depth * e.x, 0.0f, -depth * e.y};
}

CVector3 GetEdgePushBack(const CVector2& a, const CVector2& b, const CVector2& p) {
    const CVector2 m = CVector2(-(b.y - a.y), b.x - a.x).GetNormalize();
    const float L = m.Dot(a - p);
    MesPrint("EdgePB.fLen = %f\n", L);
    return {(L - 10.0f) * m.y, 0.0f, (L - 10.0f) * m.x};
}

} // namespace Vorq
