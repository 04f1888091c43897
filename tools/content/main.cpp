// Makes the game's own content in a data folder: stage scenes and map scripts from the
// course network, the system models and scripts, cars and wheels, fonts and animations.
//
//   contentgen <data folder> [--force] [--list] [--only GROUP]... [--without GROUP]...
//
// Files already there are kept while their group's stamp <data folder>/.content-stamp-<group> names this
// very program (a rebuilt generator makes everything again); --force makes everything;
// --list prints the files it would make and makes none; --only and --without choose groups
// (system, stages, cars, fonts, anime, movies).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/content/ContentRun.h"

namespace {

bool known(const char* group) {
    const auto& groups = nsContent::outputGroups();
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

} // namespace

int main(int argc, char** argv) {
    nsContent::stRunOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--force") == 0)
            options.force = true;
        else if (std::strcmp(argv[i], "--list") == 0)
            options.listOnly = true;
        else if ((std::strcmp(argv[i], "--only") == 0 || std::strcmp(argv[i], "--without") == 0) &&
                 i + 1 < argc && known(argv[i + 1])) {
            (argv[i][2] == 'o' ? options.only : options.without).push_back(argv[i + 1]);
            ++i;
        } else if (argv[i][0] != '-' && options.dataFolder.empty())
            options.dataFolder = argv[i];
        else {
            options.dataFolder.clear();
            break;
        }
    }
    if (options.dataFolder.empty()) {
        std::fprintf(
            stderr,
            "usage: contentgen <data folder> [--force] [--list] [--only GROUP]... [--without GROUP]...\n"
            "groups: system stages cars fonts anime movies\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const nsContent::stRunResult r = nsContent::runContent(options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!options.listOnly)
        std::printf("contentgen: %d made, %d kept, %d failed (%.2f s)\n", r.made, r.kept, r.failed, seconds);
    return r.failed == 0 ? 0 : 1;
}
