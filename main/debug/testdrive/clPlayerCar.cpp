#include "main/debug/testdrive/clPlayerCar.h"

#include "main/debug/testdrive/CalcPosture.h"
#include "main/debug/testdrive/clGroundColl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

const stGearPoint kGearCurve[] = {
    {0.0f, 0.0f},          {500.0f, 8.6388893f},  {1000.0f, 17.2777786f}, {2000.0f, 25.9444466f},
    {3000.0f, 34.5555573f}, {4000.0f, 43.1944466f}, {5000.0f, 55.5555573f},
};

const stCarGear kGears[] = {{kGearCurve, 7, 5000.0f, 21.0f, 0.1f, 0.15f}};

stVector3 row(const stMatrix& m, int r) {
    return {m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2]};
}

void setRow(stMatrix& m, int r, const stVector3& v) {
    m.m[4 * r] = v.x;
    m.m[4 * r + 1] = v.y;
    m.m[4 * r + 2] = v.z;
}

stVector3 cross(const stVector3& a, const stVector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float length(const stVector3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

stVector3 normalised(const stVector3& v) {
    const float len = length(v);
    if (!(len > 0.0f))
        return {0.0f, 0.0f, 0.0f};
    return {v.x / len, v.y / len, v.z / len};
}

// The (x, z) part of a vector at unit length, zero when it has none.
void horizontalUnit(const stVector3& v, float& x, float& z) {
    const float len = std::sqrt(v.x * v.x + v.z * v.z);
    if (!(len > 0.0f)) {
        x = z = 0.0f;
        return;
    }
    x = v.x / len;
    z = v.z / len;
}

const stSuspensionParam& axle(int tire) {
    return tire < 2 ? g_suspFront : g_suspRear;
}

stMatrix identity() {
    return stMatrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

} // namespace

namespace nsCarData {
const _st_car_status_ CarStatusCarData = {
    1.0f,     0.19f,   0.012f, 1.0f,  1.0f,  1.0f,     1.0f,    1.0f, 0,     0.001111f, 12.0f,
    0.01f,    22.0f,   0.012f, 0.00002f, 0.1f, 0.003f, 0.0024f, 3.14f, 3.14f,
    {{7.21f, 0.0f, 12.6f}, {-7.21f, 0.0f, 12.6f}, {7.21f, 0.0f, -12.6f}, {-7.21f, 0.0f, -12.6f}},
    kGears,   1,
};
} // namespace nsCarData

const stSuspensionParam g_suspFront = {1.0f, 0.0f, 0.1f, 0.15f, 0.0f, 0.0f};
const stSuspensionParam g_suspRear = {1.0f, 0.0f, 0.01f, 0.01f, 0.0f, 0.0f};

clPlayerCar::clPlayerCar(int id, const _st_car_status_* status, float x, float z, float dirDeg)
    : m_id(id), m_status(status), m_gearTable(status->gearTable), m_gearCount(status->gearCount),
      m_gripLimit(status->gripLimit), m_slipGrip(status->slipGrip), m_pos{x, 0.0f, z}, m_prevPos{x, 0.0f, z},
      m_posture(identity()), m_dispPosture(identity()), m_drawPosture(identity()), m_dir(dirDeg),
      m_prevDir(dirDeg) {
    const float t = dirDeg * kDegToRad;
    const float c = std::cos(t);
    const float s = std::sin(t);
    m_posture = stMatrix{{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}};
    m_dispPosture = m_posture;
    for (int i = 0; i < 4; ++i)
        m_suspension[i] = axle(i).restStroke;
    float h = 0.0f;
    if (clGroundColl::chkPointHeightDifference(&m_pos, 10.0f, &h, nullptr, nullptr)) {
        m_pos.y = h;
        m_prevPos.y = h;
    }
}

float clPlayerCar::getSpeedKM(bool) const {
    return length(m_vel) * 3.6f;
}

void clPlayerCar::addForce(const stVector3* v) {
    m_vel.x += v->x;
    m_vel.y += v->y;
    m_vel.z += v->z;
}

void clPlayerCar::setReverse(bool reverse) {
    m_reverse = reverse;
    m_steerReverse = reverse;
}

void clPlayerCar::execDrawFunc() {
    m_drawPosture = m_posture;
    m_dispPosture = m_posture;
}

void clPlayerCar::setTranslate(const clVector3* p, bool withPrevious) {
    setRow(m_posture, 3, *p);
    m_pos = *p;
    if (withPrevious)
        m_prevPos = *p;
}

void clPlayerCar::setRPM(float rpm) {
    m_rpm = std::min(rpm, m_gearTable[m_gear].topRpm);
}

// ---- tyres, posture and roll ----

void clPlayerCar::addRoll(const clVector3* v) {
    if (v->x == 0.0f && v->z == 0.0f)
        return;
    float sx = 0.0f, sz = 0.0f;
    horizontalUnit(row(m_posture, 0), sx, sz);
    const float p = v->x * sx + v->z * sz;
    m_roll.x += p * sx * 0.01f + v->x;
    m_roll.z += p * sz * 0.01f + v->z;
    const float len = length(m_roll);
    if (len > 1000.0f) {
        const float k = 1000.0f / len;
        m_roll = {m_roll.x * k, m_roll.y * k, m_roll.z * k};
    }
}

void clPlayerCar::orthonormalise() {
    const stVector3 side = row(m_posture, 0);
    const stVector3 forward = row(m_posture, 2);
    const stVector3 up = cross(forward, side);
    const stVector3 side2 = cross(up, forward);
    setRow(m_posture, 0, normalised(side2));
    setRow(m_posture, 1, normalised(up));
    setRow(m_posture, 2, normalised(forward));
}

void clPlayerCar::calcPosture() {
    float fx = 0.0f, fz = 0.0f;
    horizontalUnit(row(m_posture, 2), fx, fz);
    const float dir = m_dir * kDegToRad;
    const float phi = std::sin(dir) * fz - std::cos(dir) * fx;
    if (phi != 0.0f) {
        const float sh = std::sin(phi * 0.5f);
        const float ch = std::cos(phi * 0.5f);
        const float c = 1.0f - 2.0f * sh * sh;
        const float s = 2.0f * sh * ch;
        for (int r = 0; r < 4; ++r) {
            const float x = m_posture.m[4 * r];
            const float z = m_posture.m[4 * r + 2];
            m_posture.m[4 * r] = x * c + z * s;
            m_posture.m[4 * r + 2] = -x * s + z * c;
        }
        orthonormalise();
    }
    setRow(m_posture, 3, m_pos);
}

void clPlayerCar::execTireAction() {
    m_groundNormal = {0.0f, 0.0f, 0.0f};
    const stVector3 side = row(m_posture, 0);
    const stVector3 up = row(m_posture, 1);
    const stVector3 forward = row(m_posture, 2);
    const stVector3 trans = row(m_posture, 3);
    const float U = up.y;
    float g = 0.0f;
    stVector3 n{};
    if (!clGroundColl::chkPointHeightDifference(&m_pos, 10.0f, &g, &n, nullptr)) {
        std::puts("fall out 1");
    } else if (!m_inAir) {
        m_tractionMinScale = 1.0f;
        m_driveGain = 1.0f;
    }
    int contacts = 0;
    float lift = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const stSuspensionParam& susp = axle(i);
        const float radius = i < 2 ? m_status->frontTireRadius : m_status->rearTireRadius;
        const stVector3& tp = m_status->tirePos[i];
        stVector3& point = m_tirePos[i];
        m_tireGround[i] = true;
        point = {tp.x * side.x + tp.y * up.x + tp.z * forward.x + trans.x,
                 tp.x * side.y + tp.y * up.y + tp.z * forward.y + trans.y,
                 tp.x * side.z + tp.y * up.z + tp.z * forward.z + trans.z};
        float G = 0.0f;
        stVector3 N{};
        if (!clGroundColl::chkPointHeightDifference(&point, 20.0f, &G, &N, nullptr)) {
            std::puts("fall out 2");
            continue;
        }
        const float Y = G + radius;
        if (U < 0.0f) {
            const float k = std::sin(U * 1.5707964f) * -10.0f;
            if (k <= point.y - Y)
                m_tireGround[i] = false;
            else
                lift = std::max(lift, k - (point.y - Y));
            m_suspension[i] = susp.strokeLimit;
            continue;
        }
        const float d = point.y - Y;
        if (d < 0.0f) {
            m_suspension[i] = 0.0f;
            ++contacts;
            point.y = Y;
        } else if (d > susp.strokeLimit) {
            m_tireGround[i] = false;
            m_suspension[i] = susp.strokeLimit;
        } else {
            m_suspension[i] = d;
            ++contacts;
            point.y = Y;
            if (N.y > 0.0f) {
                m_groundNormal.x += N.x;
                m_groundNormal.y += N.y;
                m_groundNormal.z += N.z;
            }
        }
    }
    for (stVector3& point : m_tirePos)
        point.y += lift;
    if (contacts > 2) {
        m_fallVel.y += 1.0f;
        if (m_fallVel.y > 0.0f)
            m_fallVel.y = 0.0f;
    }
    m_groundNormal = normalised(m_groundNormal);
    if (m_groundNormal.x == 0.0f && m_groundNormal.y == 0.0f && m_groundNormal.z == 0.0f)
        m_groundNormal = up;
}

void clPlayerCar::calcRoll() {
    const stVector3 r = m_roll;
    stVector3 reaction{0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        const stSuspensionParam& susp = axle(i);
        const stVector3 e = normalised({m_tirePos[i].x - m_pos.x, m_tirePos[i].y - m_pos.y, m_tirePos[i].z - m_pos.z});
        const float l = r.x * e.x + r.y * e.y + r.z * e.z;
        if (l < 0.0f) {
            m_suspension[i] += -0.24f * l;
            const float k = m_suspension[i] * susp.rollGain;
            reaction.x += e.x * k;
            reaction.y += e.y * k;
            reaction.z += e.z * k;
        }
        m_suspension[i] = std::clamp(m_suspension[i], 0.0f, susp.strokeLimit);
    }
    m_roll = reaction;
}

void clPlayerCar::execTireAction2() {
    if (m_posture.m[5] < 0.0f)
        return;
    for (int i = 0; i < 4; ++i) {
        if (!m_tireGround[i])
            continue;
        const stSuspensionParam& susp = axle(i);
        const float s0 = susp.restStroke;
        const float stroke = m_suspension[i];
        const float e = s0 - stroke;
        float v = 0.0f;
        if (e < 0.0f) {
            v = stroke + e * susp.returnHigh;
            v = v < s0 ? 0.0f : v - s0;
        } else {
            v = stroke + e * susp.returnLow;
            v = v > s0 ? 0.0f : v - s0;
        }
        if (std::fabs(v) < 0.1f)
            v = 0.0f;
        m_suspension[i] = v;
        m_tirePos[i].y -= v;
    }
}

void clPlayerCar::calcPostureTire() {
    const stVector3 points[4] = {m_tirePos[1], m_tirePos[0], m_tirePos[3], m_tirePos[2]};
    stVector3 axes[3] = {row(m_posture, 0), row(m_posture, 1), row(m_posture, 2)};
    float height = 0.0f;
    CalcPosture(points, axes, &height);
    setRow(m_posture, 0, axes[0]);
    setRow(m_posture, 2, axes[2]);
    m_posture.m[13] = height;
    m_pos.y = height;
    orthonormalise();
}

void clPlayerCar::dirFromForward() {
    float fx = 0.0f, fz = 0.0f;
    horizontalUnit(row(m_posture, 2), fx, fz);
    m_dir = (fx == 0.0f && fz == 0.0f) ? 0.0f : std::atan2(fx, fz) / kDegToRad;
}

void clPlayerCar::setPosture(const clMatrix* m) {
    for (int i = 0; i < 12; ++i)
        m_posture.m[i] = m->m[i];
    m_posture.m[15] = m->m[15];
    dirFromForward();
}

void clPlayerCar::setPostureWithTranslate(const clMatrix* m) {
    m_prevPos = m_pos;
    m_posture = *m;
    m_pos = row(m_posture, 3);
    dirFromForward();
}

void clPlayerCar::calcPostureFit() {
    float h = 0.0f;
    if (clGroundColl::chkPointHeightDifference(&m_pos, 10.0f, &h, nullptr, nullptr)) {
        m_pos.y = h;
        m_prevPos.y = h;
    }
}
