#pragma once

// The models and settings the render frame loads for every race: the stencil model of
// the car shadows, the two goal-line light models, the game settings script and the car
// lighting script.

#include "tools/content/ContentOutput.h"

namespace nsContent {

void collectSystemOutputs(OutputList& out);

} // namespace nsContent
