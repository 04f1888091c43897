// Makes the game's own content in a data folder: stage scenes and map scripts from the
// course network, the system models and scripts, cars and wheels, fonts and animations.
//
//   contentgen <data folder> [--force] [--list]
//
// Files already there are kept while the stamp in <data folder>/.content-stamp names this
// very program (a rebuilt generator makes everything again); --force makes everything;
// --list prints the files it would make and makes none.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/content/ContentRun.h"

int main(int argc, char** argv) {
    nsContent::stRunOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--force") == 0)
            options.force = true;
        else if (std::strcmp(argv[i], "--list") == 0)
            options.listOnly = true;
        else if (argv[i][0] != '-' && options.dataFolder.empty())
            options.dataFolder = argv[i];
        else {
            options.dataFolder.clear();
            break;
        }
    }
    if (options.dataFolder.empty()) {
        std::fprintf(stderr, "usage: contentgen <data folder> [--force] [--list]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const nsContent::stRunResult r = nsContent::runContent(options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!options.listOnly)
        std::printf("contentgen: %d made, %d kept, %d failed (%.2f s)\n", r.made, r.kept, r.failed, seconds);
    return r.failed == 0 ? 0 : 1;
}
