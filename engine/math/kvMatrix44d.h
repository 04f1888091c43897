#pragma once

#include "engine/math/kvMatrix44f.h"
