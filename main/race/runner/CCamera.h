#pragma once

#include "main/race/geo/CMatrix.h"

namespace Vorq {

// A developer camera: its pose and vertical field of view.
struct CCamera {
    geo::CMatrix mPose;
    geo::CAngle aFov;
};

// Eye 1000 mm above the road point, looking 1000 mm ahead along the heading; engine units.
CCamera MakeRunnerCamera(const geo::CVector3& roadPoint, geo::CAngle heading);

} // namespace Vorq
