#pragma once

#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec3f.h"
#include "main/race/geo/CMatrix.h"

// The simulation's geometry and the engine's share element order and units, so every
// conversion is a plain copy.
namespace Vorq {

geo::CVector3 ConvVec(const Zuz::Math::kvVec3f& v);
Zuz::Math::kvVec3f ConvVec(const geo::CVector3& v);
void ConvVec(Zuz::Math::kvVec3f* out, const geo::CVector3& v);

Zuz::Math::kvMatrix44f ConvMat(const geo::CMatrix& m);
void ConvMat(Zuz::Math::kvMatrix44f* out, const geo::CMatrix& m);
geo::CMatrix ConvMat(const Zuz::Math::kvMatrix44f& m);

void PrintKVMat(const Zuz::Math::kvMatrix44f& m);

} // namespace Vorq
