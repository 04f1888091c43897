#pragma once
// Sound files are named as the cabinet lays them out ("data/sound/..."); the
// data folder itself is a setting (ARCADE_DATA_DIR), so names under "data/"
// are looked up there. Other names are used as they stand.
#include <string>

namespace nsAudio {

std::string dataFile(const char* name);

} // namespace nsAudio
