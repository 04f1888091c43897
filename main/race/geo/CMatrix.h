#pragma once

#include "main/race/geo/CAngle.h"
#include "main/race/geo/CVector.h"

#include <cstdint>

namespace geo {

// Legacy records of the older render layer, kept for the conversions that accept them.
struct RwV2d {
    float x = 0.0f;
    float y = 0.0f;
};
struct RwV3d {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
struct RwMatrix {
    RwV3d right;
    uint32_t flags = 0;
    RwV3d up;
    uint32_t pad1 = 0;
    RwV3d at;
    uint32_t pad2 = 0;
    RwV3d pos;
    uint32_t pad3 = 0;
};

class CMatrix;

class CEuler {
public:
    enum Eorder : int32_t { XYZ = 0, XZY = 1, YXZ = 2, YZX = 3, ZXY = 4, ZYX = 5 };
    // Axis indices in the order the rotations are applied.
    static const int eul_order[6][3];

    CEuler() = default;
    CEuler(CAngle ax, CAngle ay, CAngle az, Eorder o) : x(ax), y(ay), z(az), order(o) {}

    void Set(const CMatrix& m, Eorder o);
    CAngle Get(int axis) const { return axis == 0 ? x : (axis == 1 ? y : z); }
    void Put(int axis, CAngle a) { (axis == 0 ? x : (axis == 1 ? y : z)) = a; }

    CAngle x, y, z;
    Eorder order = XYZ;
};

// Rows 0..2 are the X (right), Y (up) and Z (back) axes, row 3 the origin; row vectors
// multiply on the left. Only the first three floats of each row take part in operations.
class CMatrix {
public:
    CMatrix() = default;

    static CMatrix Identity();

    CVector3 GetMul(const CVector3& p) const;
    CMatrix GetMul(const CMatrix& b) const;
    CVector2 GetMul(const CVector2& v) const;

    void Set(const CEuler& e, const CVector3& pos);
    void Set(CAngle a, int axis, const CVector3& pos);
    void Set(const RwMatrix* m);

    void Transpose();
    void Orthogonize();
    void LookAt(const CVector3& eye, const CVector3& target, const CVector3& up);

    CVector3 Row(int r) const { return {m[r][0], m[r][1], m[r][2]}; }
    void SetRow(int r, const CVector3& v) {
        m[r][0] = v.x;
        m[r][1] = v.y;
        m[r][2] = v.z;
    }
    CVector3 GetPos() const { return Row(3); }
    void SetPos(const CVector3& p) { SetRow(3, p); }

    float m[4][4] = {};
};

} // namespace geo
