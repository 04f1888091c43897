#pragma once
#include "main/util/text/teBound.h"

// A car model number as the card keeps it.
using clEffCarType = teBound<int, 0, 200, 21, 200>;
