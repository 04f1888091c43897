#pragma once

// The movies the attract cycle and the movie test play: chase views of a car driving our
// stages, drawn offscreen by the engine and encoded as Ogg Theora by ffmpeg.

#include "tools/content/ContentOutput.h"

namespace nsContent {

void collectMovieOutputs(OutputList& out);

} // namespace nsContent
