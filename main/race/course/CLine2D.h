#pragma once

#include "main/race/geo/CMatrix.h"

namespace Vorq {

class CLine2D {
public:
    geo::CVector2 GetVectorProjection(const geo::CVector2& v, const geo::CVector2& w) const {
        return v2Dir * (v.Cross(w) / v.Cross(v2Dir));
    }
    // |d|^2 - (d.dir)^2 is the squared distance to the line; taking it as (d x dir)^2 avoids
    // the cancellation that costs millimetres right beside the line.
    float GetIntersectLength(const geo::CVector2& v, const geo::CVector2& p) const {
        const geo::CVector2 d = v2Pos - p;
        const float across = d.Cross(v2Dir);
        const float c = v2Dir.Dot(v);
        const float q = (across * across) / (1.0f - c * c);
        return q > 0.0f ? std::sqrt(q) : 0.0f;
    }
    geo::CVector2 GetIntersection(const geo::CVector2& v, const geo::CVector2& p) const {
        const float det = v2Dir.y * v.x - v2Dir.x * v.y;
        const geo::CVector2 d = p - v2Pos;
        const float s = (v.x * d.y - v.y * d.x) / det; // along this line
        return v2Pos + v2Dir * s;
    }

    geo::CVector2 v2Dir;
    geo::CVector2 v2Pos;
};

class CPlain {
public:
    geo::CMatrix GetMatrix() const;

    geo::CVector3 vNormal;
    geo::CVector3 vPos;
};

} // namespace Vorq
