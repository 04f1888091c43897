#pragma once

#include "engine/math/kvVec3f.h"
