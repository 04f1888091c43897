#pragma once
// Per-car numbers of the brake-lamp and under-car neon effects.
#include "engine/math/kvVec3f.h"
#include "main/car/nsCarParts.h"

namespace nsBrakeParts {

bool BrakelampHasHighMount(nsCarParts::emCarID car, nsCarParts::emCarBodyType body, int wing);
bool BrakelampHasWingBrake(nsCarParts::emCarID car, nsCarParts::emCarBodyType body, int wing);
// The lamp model's scene file ("data/car/brakelamp/..."); null when no row has the car and body type.
const char* BrakeLampFileNameGetFromCarId(nsCarParts::emCarID car, nsCarParts::emCarBodyType body);
Zuz::Math::kvVec3f BrakeTubeSizeGetFromCarId(nsCarParts::emCarID car, nsCarParts::emCarBodyType body);

} // namespace nsBrakeParts

namespace nsNeonData {

// Each prints its search to standard output first.
Zuz::Math::kvVec3f NeonScaleGetFromCarId(nsCarParts::emCarID car, nsCarParts::emCarBodyType body);
Zuz::Math::kvVec3f NeonOffsetGetFromCarId(nsCarParts::emCarID car, nsCarParts::emCarBodyType body);

} // namespace nsNeonData
