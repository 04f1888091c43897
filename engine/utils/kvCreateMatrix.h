#pragma once

#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVolumeGeometry.h"

namespace Zuz::Utils {

// Builds a transform from a script of blank-separated words: origin, normalize, R<axis><degrees>,
// S<axis>[W|H|D]<value>, T<axis>[W|H|D]<value>; the axis is X, Y, Z, U (scale and translation only)
// or <x,y,z>. The dimension letters and origin refer to the box as transformed so far.
// Returns the number of operations applied.
int kvCreateMatrix(Math::kvMatrix44f& matrix, const Math::VolumeGeometry::Box* box, const char* script);

} // namespace Zuz::Utils
