#pragma once

// The cars: for every car model a body (with the named parts, lamps and switches the body
// builder looks for), for every car a tyre set and a shadow, the wheels of every wheel kind,
// the brake-lamp models of the lamp table, the neon and traffic-car models, and the car and
// wheel description scripts that name them.

#include <string>

#include "engine/math/kvVec3f.h"
#include "tools/content/ContentOutput.h"

namespace Zuz::Sg {
class kvGroup;
}

namespace nsContent {

// A car's measures in display units (car frame: x right, y up, z back; y 0 at the axles).
struct stCarShape {
    float frontZ = -21.0f, rearZ = 21.0f; // bumpers
    float halfWidth = 8.5f;
    float tyreDiameter = 6.3f, tyreWidth = 2.2f;
    float frontAxleZ = -13.0f, rearAxleZ = 13.0f;
    float trackX = 7.3f; // sideways offset of the tyre centres
};

// The shape of a car (0-89) from its simulation hit box; a car without one gets a mid-size
// shape.
stCarShape carShape(int car);

// The stem of a car model's nick ("gem_997_AVA" of "gem_997_AVA-silver").
std::string nickStem(const char* nick);

// A whole car of a model (0-244) in the car frame, as the race shows it: body with head and
// tail lamps on and the stock parts, tyre set, and wheel halves under the tyres; one new
// group (one reference, the caller's).
Zuz::Sg::kvGroup* buildCarModel(int model);

void collectCarOutputs(OutputList& out);

} // namespace nsContent
