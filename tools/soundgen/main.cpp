// Writes the program's sound data: soundgen DATA_DIR [--effects-only]
// [--music-only] [--outside]. Names under "data/" go into DATA_DIR;
// --outside also writes the track kept outside the data folder.
#include "tools/soundgen/SoundSet.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: soundgen DATA_DIR [--effects-only] [--music-only] [--outside]\n");
        return 2;
    }
    nsSoundGen::stGenerateOptions options;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--effects-only") == 0) {
            options.music = false;
        } else if (std::strcmp(argv[i], "--music-only") == 0) {
            options.effects = false;
        } else if (std::strcmp(argv[i], "--outside") == 0) {
            options.outsideFiles = true;
        } else {
            std::fprintf(stderr, "soundgen: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    std::string error;
    if (!nsSoundGen::generate(argv[1], options, &error)) {
        std::fprintf(stderr, "soundgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
