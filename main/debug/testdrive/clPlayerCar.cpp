#include "main/debug/testdrive/clPlayerCar.h"

#include "main/debug/testdrive/CalcPosture.h"
#include "main/debug/testdrive/clGroundColl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

const stGearPoint kGearCurve[] = {
    {0.0f, 0.0f},           {500.0f, 8.6388893f},   {1000.0f, 17.2777786f}, {2000.0f, 25.9444466f},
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
    1.0f,
    0.19f,
    0.012f,
    1.0f,
    1.0f,
    1.0f,
    1.0f,
    1.0f,
    0,
    0.001111f,
    12.0f,
    0.01f,
    22.0f,
    0.012f,
    0.00002f,
    0.1f,
    0.003f,
    0.0024f,
    3.14f,
    3.14f,
    {{7.21f, 0.0f, 12.6f}, {-7.21f, 0.0f, 12.6f}, {7.21f, 0.0f, -12.6f}, {-7.21f, 0.0f, -12.6f}},
    kGears,
    1,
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
        const stVector3 e =
            normalised({m_tirePos[i].x - m_pos.x, m_tirePos[i].y - m_pos.y, m_tirePos[i].z - m_pos.z});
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

// ---- walls, jumps and knocks ----

namespace {

constexpr double kDegToRadD = 0.017453292519943295;

// v as a row vector times the rotation about y by theta (rows (c, 0, -s), (0, 1, 0), (s, 0, c)).
stVector3 turnRow(const stVector3& v, float c, float s) {
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

} // namespace

void clPlayerCar::turnBy(double deg, bool withDraw) {
    const double theta = deg * kDegToRadD;
    const float c = static_cast<float>(std::cos(theta));
    const float s = static_cast<float>(std::sin(theta));
    for (int r = 0; r < 4; ++r) {
        setRow(m_posture, r, turnRow(row(m_posture, r), c, s));
        if (withDraw)
            setRow(m_drawPosture, r, turnRow(row(m_drawPosture, r), c, s));
    }
    m_vel = turnRow(m_vel, c, s);
    if (withDraw)
        m_roll = turnRow(m_roll, c, s);
}

void clPlayerCar::chkWallHit() {
    stVector3 out{}, n{};
    if (clGroundColl::chk2Point(&m_prevPos, &m_pos, &out, &n)) {
        m_pos.x = out.x;
        m_pos.z = out.z;
    }
    int hits = 0;
    int i = 0;
    while (i < 4) {
        const float k = m_wallProbeScale;
        const stVector3 X = row(m_posture, 0), Y = row(m_posture, 1), Z = row(m_posture, 2),
                        T = row(m_posture, 3);
        const stVector3& tp = m_status->tirePos[i];
        const stVector3 probe{T.x + tp.x * X.x * k + tp.y * Y.x * k + tp.z * Z.x * k,
                              T.y + tp.x * X.y * k + tp.y * Y.y * k + tp.z * Z.y * k,
                              T.z + tp.x * X.z * k + tp.y * Y.z * k + tp.z * Z.z * k};
        if (!clGroundColl::chk2Point(&m_pos, &probe, &out, &n)) {
            ++i;
            continue;
        }
        m_wallPoint = out;
        m_pos.x += out.x - probe.x;
        m_pos.z += out.z - probe.z;
        m_posture.m[12] = m_pos.x;
        m_posture.m[14] = m_pos.z;
        if (i < 2) {
            const float turn = m_steer * 1.5f;
            m_dir += turn;
            turnBy(turn, false);
            setRow(m_posture, 3, m_pos);
            m_wallHitFront = true;
            if (m_wallHitWait == 0)
                m_vel = {m_vel.x * m_wallKeep + n.x, m_vel.y * m_wallKeep + n.y, m_vel.z * m_wallKeep + n.z};
            const float d = 0.35f * (m_vel.x * n.x + m_vel.y * n.y + m_vel.z * n.z);
            m_vel = {m_vel.x - 0.35f * d * n.x, m_vel.y - 0.35f * d * n.y, m_vel.z - 0.35f * d * n.z};
            m_wallHitWait = 15;
            if (m_rpm > 2000.0f)
                m_rpm = std::min(m_rpm * 0.99f, m_gearTable[m_gear].topRpm);
        } else {
            m_wallHitRear = true;
        }
        m_wallHit = true;
        m_push = {0.0f, 0.0f, 0.0f};
        if (++hits > 15)
            return;
        i = 0;
    }
}

void clPlayerCar::hit(float x, float y, float z) {
    m_vel.x += x;
    m_vel.y += y;
    m_vel.z += z;
}

bool clPlayerCar::goJump(float power) {
    int grounded = 0;
    for (bool g : m_tireGround)
        grounded += g ? 1 : 0;
    if (grounded < 2 || m_jumpVel.y > 0.0f)
        return false;
    const stVector3 U = row(m_posture, 1);
    m_jumpVel.y = (power + 1.0f - U.y) * 12.5f;
    m_jumpNormal = U;
    m_fallVel = {0.0f, 0.0f, 0.0f};
    m_jumpBase = m_pos;
    const float along = m_vel.x * U.x + m_vel.y * U.y + m_vel.z * U.z;
    m_vel = {m_vel.x - along * U.x, m_vel.y - along * U.y, m_vel.z - along * U.z};
    m_jumping = true;
    return true;
}

void clPlayerCar::hitRoll(float, float, float) {
    const float tx = m_posture.m[12], ty = m_posture.m[13], tz = m_posture.m[14];
    const stVector3 X = row(m_posture, 0);
    const float sh = std::sin(0.5f), ch = std::cos(0.5f);
    const float x = sh * X.x, y = sh * X.y, z = sh * X.z, w = ch;
    const float q[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                           {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                           {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    for (int r = 0; r < 3; ++r) {
        const stVector3 v = row(m_posture, r);
        setRow(m_posture, r,
               {q[0][0] * v.x + q[0][1] * v.y + q[0][2] * v.z, q[1][0] * v.x + q[1][1] * v.y + q[1][2] * v.z,
                q[2][0] * v.x + q[2][1] * v.y + q[2][2] * v.z});
    }
    m_posture.m[12] = tx;
    m_posture.m[13] = ty + 50.0f;
    m_posture.m[14] = tz;
}

void clPlayerCar::rotateDirection(float deg) {
    m_dir += deg;
    turnBy(deg, true);
}

// ---- the gear curves ----

namespace {

// Reads a rising curve at v: `in` holds the searched values, `out` the interpolated ones (forward:
// rpm in, speed out; backward the other way round). A parabola through the first three points
// below the second point, the last segment's parabola above the last but one, Catmull-Rom between.
float readCurve(const stGearPoint* p, int32_t n, float v, bool backward) {
    auto in = [&](int32_t i) { return backward ? p[i].speed : p[i].rpm; };
    auto out = [&](int32_t i) { return backward ? p[i].rpm : p[i].speed; };
    if (!p || n < 4)
        return 0.0f;
    if (v < in(1)) {
        const float t = (v - in(0)) / (in(1) - in(0));
        return (t * t / 2 - t / 2) * out(2) + (2 * t - t * t) * out(1) + (t * t / 2 - 1.5f * t + 1) * out(0);
    }
    if (v > in(n - 1))
        return out(n - 1);
    if (v > in(n - 2)) {
        const float t = (v - in(n - 2)) / (in(n - 1) - in(n - 2));
        return (t / 2 + t * t / 2) * out(n - 1) + (1 - t * t) * out(n - 2) + (t * t / 2 - t / 2) * out(n - 3);
    }
    int32_t i = 1;
    while (i < n - 1 && !(v < in(i)))
        ++i;
    // At exactly the last but one point the search ends on the last point, whose successor does
    // not exist; its weight is 0 there, so the last point stands in for it.
    const int32_t next = std::min(i + 1, n - 1);
    const float t = (v - in(i - 1)) / (in(i)-in(i - 1));
    const float t2 = t * t, t3 = t2 * t;
    return (0.5f * t3 - 0.5f * t2) * out(next) + (-1.5f * t3 + 2 * t2 + 0.5f * t) * out(i) +
           (1.5f * t3 - 2.5f * t2 + 1) * out(i - 1) + (-0.5f * t3 + t2 - 0.5f * t) * out(i - 2);
}

stVector3 scaled(const stVector3& v, float k) {
    return {v.x * k, v.y * k, v.z * k};
}

float dot3(const stVector3& a, const stVector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

} // namespace

float gearSpeedAtRpm(const stCarGear& gear, float rpm) {
    return readCurve(gear.curve, gear.pointCount, rpm, false);
}

float gearRpmAtSpeed(const stCarGear& gear, float speed) {
    return readCurve(gear.curve, gear.pointCount, speed, true);
}

// ---- the step ----

void clPlayerCar::exec(float steer, float accel, float brake, bool drive) {
    const _st_car_status_& st = *m_status;
    const stCarGear& gear = m_gearTable[m_gear];

    m_push = scaled(m_push, m_pushDecay);
    m_spin = false;
    if (m_wallHitWait > 0)
        --m_wallHitWait;

    int off = 0;
    for (bool g : m_tireGround)
        off += g ? 0 : 1;
    const bool grounded = off < 4;
    if (off == 4) {
        m_inAir = true;
    } else {
        m_landed = m_inAir;
        m_inAir = false;
    }

    const float s = std::trunc(steer * 32.0f) / 32.0f;
    float m = 0.0f;
    if (std::fabs(s) >= 0.1f)
        m = std::copysign((std::fabs(s) - 0.1f) * 1.1111112f, s);
    m_steer = m_steerReverse ? m : -m;

    m_roll = scaled(m_roll, 0.0025f);

    const stVector3 side = row(m_posture, 0);
    const stVector3 forward = row(m_posture, 2);
    if (grounded && m_jumpVel.y <= 0.0f) {
        const float k = (dot3(normalised(m_vel), normalised(forward)) + 1.0f) * 0.5f;
        m_vel = scaled(m_vel, k * st.keepForward + (1.0f - k) * st.keepBackward);
    }

    m_prevDir = m_dir;
    const float a = m_steer * 1.2f * kDegToRad;
    m_steerDir = {std::sin(a) * side.x + std::cos(a) * forward.x,
                  std::sin(a) * side.y + std::cos(a) * forward.y,
                  std::sin(a) * side.z + std::cos(a) * forward.z};

    m_accel = 0.0f;
    float b = 1.0f;
    if (brake <= 0.0f) {
        if (accel > 0.0f)
            m_accel = accel;
    } else {
        b = 1.0f - brake;
        if (accel <= 0.0f)
            b *= 0.5f;
        else
            m_accel = accel;
    }

    m_driveVel = m_steerDir;
    if (grounded && m_jumpVel.y <= 0.0f) {
        m_driveVel = scaled(m_driveVel, (m_reverse ? -m_driveSpeed : m_driveSpeed) * m_driveScale);
        m_vel = {m_vel.x - (1.0f - b) * 0.02f * m_vel.x, m_vel.y - (1.0f - b) * 0.02f * m_vel.y,
                 m_vel.z - (1.0f - b) * 0.02f * m_vel.z};
    }
    if (!drive)
        m_driveVel = {0.0f, 0.0f, 0.0f};

    m_driveDiff = {m_driveVel.x * m_driveGain - m_vel.x, m_driveVel.y * m_driveGain - m_vel.y,
                   m_driveVel.z * m_driveGain - m_vel.z};
    if (grounded && m_jumpVel.y <= 0.0f) {
        const clVector3 load(m_driveDiff);
        addRoll(&load);
    }

    const float grip = (m_gripBonus + m_gripLimit) * m_gripScale;
    float demand = length(m_driveDiff) + length(m_inertia) * st.inertiaWeight * m_traction;
    if (length(m_vel) > length(m_driveVel))
        demand *= 0.3f;
    const float F = m_tractionMinScale * st.tractionMin;
    float T = 1.0f;
    if (demand <= grip) {
        m_inertia = {0.0f, 0.0f, 0.0f};
    } else {
        T = grip / demand * m_slipGrip;
        m_inertia = scaled(m_inertia, T);
        T = std::max(T, F);
    }
    {
        float vx = 0.0f, vz = 0.0f, dx = 0.0f, dz = 0.0f;
        horizontalUnit(m_vel, vx, vz);
        horizontalUnit(m_driveVel, dx, dz);
        const float c = vx * dx + vz * dz;
        if (c > 0.0f) {
            const float t = c * st.alignTraction + T;
            T = t > 1.0f ? 1.0f : std::max(t, F);
        }
    }
    if (m_traction <= T)
        m_traction = std::min(m_traction + st.tractionRise, T);
    else
        m_traction = std::max(m_traction - st.tractionFall, T);

    m_driveDiff = scaled(m_driveDiff, m_traction);
    m_vel = {m_vel.x + m_driveDiff.x, m_vel.y + m_driveDiff.y, m_vel.z + m_driveDiff.z};

    const float w = std::sin(m_speedKm * 0.009817477f + 4.712389f) * m_driveGain + 1.0f;
    const float L = std::clamp(w, 0.63f, 1.6f);
    const float u = length(m_vel) / 60.0f;
    const float sa = std::fabs(m_steer * 1.2f);
    if (sa > 0.0f && u > 0.0f) {
        // The argument leaves [-1, 1] when the car is fast for its steering; it is held there so the
        // turn stays a number.
        const float arg = std::clamp(u / L * std::sin(sa * kDegToRad), -1.0f, 1.0f);
        float turn = std::asin(arg) / kDegToRad;
        if (m_inAir)
            turn = 0.0f;
        if (m_jumpVel.y > 0.0f)
            turn = std::fabs(m * 3.5f);
        m_prevDir = m_dir;
        if (m_steer > 0.0f) {
            m_dir += turn;
            m_dirDelta = turn;
        } else {
            m_dir -= turn;
            m_dirDelta = -turn;
        }
    }

    if (m_jumpVel.y > 0.0f) {
        m_fallVel.y = 0.0f;
        m_jumpVel.y = std::max(m_jumpVel.y - 0.98f, 0.0f);
    } else {
        if (off != 4)
            m_jumping = false;
        if (m_jumping && m_posture.m[13] <= m_jumpBase.y)
            m_jumping = false;
    }
    if (off > 0 && m_jumpVel.y <= 0.0f) {
        m_fallVel.y -= 0.812f;
        if (std::fabs(m_fallVel.y) > m_maxFallSpeed)
            m_fallVel.y = std::copysign(m_maxFallSpeed, m_fallVel.y);
    }

    m_prevPos = m_pos;
    m_pos.x += m_vel.x * 0.16805556f;
    m_pos.y += (m_vel.y + m_fallVel.y + m_jumpVel.y) * 0.16805556f;
    m_pos.z += m_vel.z * 0.16805556f;
    m_pos = {m_pos.x + m_push.x, m_pos.y + m_push.y, m_pos.z + m_push.z};
    m_inertia = scaled(m_vel, st.inertiaRate);

    if (!m_inAir) {
        float vx = 0.0f, vz = 0.0f, dx = 0.0f, dz = 0.0f;
        horizontalUnit(m_vel, vx, vz);
        horizontalUnit(m_driveVel, dx, dz);
        const float c = std::clamp(dz * vx - dx * vz, -1.0f, 1.0f);
        const float slip = std::clamp(std::asin(c) / kDegToRad, -st.slipAngleMax, st.slipAngleMax);
        if (std::fabs(slip) > st.spinAngle) {
            m_spin = true;
            if (st.spinMode == 0)
                m_dir -= slip * st.spinYaw + slip * 0.5f * (-m) * st.spinSteer;
            else
                m_dir -= slip * (std::fabs(m) + st.spinSteerBase) * st.spinYaw2;
        } else if (m_steer == 0.0f) {
            m_dir += slip * st.alignRate;
        }
    }

    if (drive) {
        m_rpmRateScale = 1.0f;
        m_rpmBrake = (1.0f - b) * 4.0f;
    } else {
        m_rpmBrake = 0.0f;
        m_rpmRateScale = 3.0f;
    }
    float road = 0.0f;
    {
        float vx = 0.0f, vz = 0.0f, fx = 0.0f, fz = 0.0f;
        horizontalUnit(m_vel, vx, vz);
        horizontalUnit(forward, fx, fz);
        const float q = std::clamp((vx * fx + vz * fz + 1.0f) * 0.5f + 0.3f, 0.5f, 1.0f);
        road = q * length(m_vel) * 3.6f;
    }

    if (m_accel > gear.accelThreshold || m_rpmBrake > 0.0f) {
        m_engineDriven = true;
        const float step = m_rpmRateScale * gear.rpmStep;
        const float target = m_accel * gear.topRpm;
        float rpm = std::max(m_rpm - m_rpmBrake * step, 0.0f);
        if (rpm < target)
            rpm = std::min(rpm + step, target);
        else if (rpm > target)
            rpm = std::max(rpm - step, target);
        rpm = std::min(rpm, gear.topRpm);
        m_rpm = rpm;
        m_driveSpeed = rpm <= 0.0f ? 0.0f : gearSpeedAtRpm(gear, rpm);
    } else {
        m_engineDriven = false;
        if (road <= 0.0f) {
            m_driveSpeed = 0.0f;
            m_rpm = 0.0f;
        } else {
            m_driveSpeed = std::max(road * 0.2777778f - gear.coastOffset, 0.0f);
            m_rpm = m_driveSpeed == 0.0f ? 0.0f : gearRpmAtSpeed(gear, m_driveSpeed);
        }
    }

    const float speed = length(m_vel);
    m_speedKm = speed * 3.6f;
    const float front = speed / st.frontTireRadius / 60.0f;
    m_frontTireRot += dot3(forward, m_vel) > 0.0f ? front : -front;
    const float w1 = (m_reverse ? -m_driveSpeed : m_driveSpeed) / st.rearTireRadius * m_driveScale;
    const float w2 = speed / st.rearTireRadius;
    if (drive)
        m_rearTireRot += (std::fabs(w2) <= std::fabs(w1) ? w1 : w2) / 60.0f;

    calcPosture();
    m_wallHit = m_wallHitFront = m_wallHitRear = false;
    chkWallHit();
    execTireAction();
    calcRoll();
    execTireAction2();
    calcPostureTire();
    const bool wallHit = m_wallHit;
    m_wallHit = false;
    chkWallHit();
    m_wallHit = wallHit;
    m_dispPosture = m_posture;

    const stVector3& n = m_jumpNormal;
    const float along = dot3({m_pos.x - m_jumpBase.x, m_pos.y - m_jumpBase.y, m_pos.z - m_jumpBase.z}, n);
    m_jumpBase = {m_pos.x - along * n.x, m_pos.y - along * n.y, m_pos.z - along * n.z};
    const float jump = length(m_jumpVel);
    if (jump > 0.0f) {
        m_jumpBase = {m_jumpBase.x + n.x * jump * 0.1f, m_jumpBase.y + n.y * jump * 0.1f,
                      m_jumpBase.z + n.z * jump * 0.1f};
        float h = 0.0f;
        if (clGroundColl::chkPoint(&m_jumpBase, &h, nullptr, nullptr) && h > m_jumpBase.y)
            m_jumpBase.y = h;
    }
    m_drawPosture = m_posture;
}
