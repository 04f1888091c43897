#include "main/race/geo/CMatrix.h"

#include <cmath>

namespace geo {

const int CEuler::eul_order[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

CMatrix CMatrix::Identity() {
    CMatrix r;
    r.m[0][0] = r.m[1][1] = r.m[2][2] = 1.0f;
    return r;
}

CVector3 CMatrix::GetMul(const CVector3& p) const {
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
            p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
}

CMatrix CMatrix::GetMul(const CMatrix& b) const {
    CMatrix r;
    for (int row = 0; row < 3; ++row) {
        const CVector3 v = b.Row(row);
        r.SetRow(row, {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0],
                       v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                       v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]});
    }
    r.SetRow(3, GetMul(b.Row(3)));
    return r;
}

CVector2 CMatrix::GetMul(const CVector2& v) const {
    return {v.x * m[0][0] + v.y * m[1][0] + m[2][0], v.x * m[0][1] + v.y * m[1][1] + m[2][1]};
}

void CMatrix::Set(const CEuler& e, const CVector3& pos) {
    const int* o = CEuler::eul_order[e.order];
    const int i = o[0], j = o[1], k = o[2];
    float ti = e.Get(i).Rad(), tj = e.Get(j).Rad(), th = e.Get(k).Rad();
    if (e.order & 1) {
        ti = -ti;
        tj = -tj;
        th = -th;
    }
    const float ci = std::cos(ti), si = std::sin(ti);
    const float cj = std::cos(tj), sj = std::sin(tj);
    const float ch = std::cos(th), sh = std::sin(th);
    const float cc = ci * ch, cs = ci * sh, sc = si * ch, ss = si * sh;
    m[i][i] = cj * ch;
    m[i][j] = cj * sh;
    m[i][k] = -sj;
    m[j][i] = sj * sc - cs;
    m[j][j] = sj * ss + cc;
    m[j][k] = cj * si;
    m[k][i] = sj * cc + ss;
    m[k][j] = sj * cs - sc;
    m[k][k] = cj * ci;
    SetPos(pos);
}

void CMatrix::Set(CAngle a, int axis, const CVector3& pos) {
    const int j = (axis + 1) % 3;
    const int k = (j + 1) % 3;
    const float c = std::cos(a.Rad()), s = std::sin(a.Rad());
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            m[r][col] = r == col ? 1.0f : 0.0f;
    m[j][j] = c;
    m[j][k] = s;
    m[k][j] = -s;
    m[k][k] = c;
    SetPos(pos);
}

void CMatrix::Set(const RwMatrix* rw) {
    SetRow(0, {rw->right.x, rw->right.y, rw->right.z});
    SetRow(1, {rw->up.x, rw->up.y, rw->up.z});
    SetRow(2, {rw->at.x, rw->at.y, rw->at.z});
    SetRow(3, {rw->pos.x, rw->pos.y, rw->pos.z});
}

void CMatrix::Transpose() {
    for (int r = 0; r < 3; ++r)
        for (int c = r + 1; c < 3; ++c) {
            const float t = m[r][c];
            m[r][c] = m[c][r];
            m[c][r] = t;
        }
    SetPos({});
}

void CMatrix::Orthogonize() {
    const CVector3 z = Row(2).GetNormalize();
    const CVector3 y = z.Cross(Row(0)).GetNormalize();
    SetRow(0, y.Cross(z));
    SetRow(1, y);
    SetRow(2, z);
    SetPos({});
}

void CMatrix::LookAt(const CVector3& eye, const CVector3& target, const CVector3& up) {
    const CVector3 z = (eye - target).GetNormalize();
    const CVector3 x = up.Cross(z).GetNormalize();
    SetRow(0, x);
    SetRow(1, z.Cross(x));
    SetRow(2, z);
    SetPos(eye);
}

void CEuler::Set(const CMatrix& mat, Eorder o) {
    const int* ord = eul_order[o];
    const int i = ord[0], j = ord[1], k = ord[2];
    const auto& M = mat.m;
    const float cy = std::sqrt(M[i][i] * M[i][i] + M[i][j] * M[i][j]);
    float ai, aj, ak;
    if (cy > 1.6e-5f) {
        ai = std::atan2(M[j][k], M[k][k]);
        aj = std::atan2(-M[i][k], cy);
        ak = std::atan2(M[i][j], M[i][i]);
    } else {
        ai = std::atan2(-M[k][j], M[j][j]);
        aj = std::atan2(-M[i][k], cy);
        ak = 0.0f;
    }
    CAngle ri = CAngle::FromRad(ai), rj = CAngle::FromRad(aj), rk = CAngle::FromRad(ak);
    if (o & 1) {
        ri = -ri;
        rj = -rj;
        rk = -rk;
    }
    Put(i, ri);
    Put(j, rj);
    Put(k, rk);
    order = o;
}

} // namespace geo
