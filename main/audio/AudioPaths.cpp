#include "main/audio/AudioPaths.h"

#include "main/util/system/nsSettings.h"

#include <cstring>

namespace nsAudio {

std::string dataFile(const char* name) {
    static constexpr char kPrefix[] = "data/";
    if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) == 0)
        return nsSettings::dataPath(name + sizeof kPrefix - 1);
    return name;
}

} // namespace nsAudio
