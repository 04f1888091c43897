#pragma once

#include "main/audio/SND.h"

#include <cstdarg>
#include <string>
#include <vector>

extern std::vector<std::string> gAudioLog;
extern bool gOneshotPlaying;
extern bool gValbPlaying;
