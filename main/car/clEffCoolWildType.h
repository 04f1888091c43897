#pragma once
// The two driving-style axes a player's card and a target record carry: cool
// to wild and smooth to rough, each 0..6 with 3 in the middle.
#include "main/util/text/teBound.h"

using clEffCoolWildType = teBound<signed char, 0, 6, 3, 6>;
using clEffSmoothRoughType = teBound<signed char, 0, 6, 3, 6>;
