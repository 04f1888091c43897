#pragma once

// The run sample lives with the run recorder, the potential info with the rivals' pace records.
#include "main/race/pace/SPotentialInfo.h"
#include "main/race/trail/SSampleInfo070426.h"
