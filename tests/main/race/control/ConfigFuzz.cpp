// Feeds arbitrary bytes to the carry-over reader and the configuration text readers.
#include "main/race/control/CConfigLoader.h"
#include "main/race/control/SCarryover.h"
#include "main/util/text/clLog.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Quiet(int, const char*) {}

const std::string& Path() {
    static const std::string p = "/tmp/vorq_config_fuzz_" + std::to_string(getpid()) + ".txt";
    // Registered after the name is made, so it runs before the name goes.
    static const bool removedAtExit = std::atexit([] { std::remove(p.c_str()); }) == 0;
    (void)removedAtExit;
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    clLogBuf::setSink(Quiet);
    FILE* f = std::fopen(Path().c_str(), "wb");
    if (f == nullptr)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    Vorq::SCarryover c;
    c.SetDefault();
    c.Load(Path().c_str());
    const int pick = size > 0 ? data[0] : 0;
    Vorq::CConfigLoader::GetStorySeries(Path().c_str(), 0, ESeries(pick % ESeries_TERMINAL));
    Vorq::CConfigLoader::GetStoryRivalFeature(Path().c_str(), ECharacter(pick % ECharacter_TERMINAL),
                                              pick & 1);
    Vorq::CConfigLoader::GetTenFightTable(Path().c_str());
    Vorq::CConfigLoader::GetTenFightTime(Path().c_str(), pick % 12);
    Vorq::CConfigLoader::GetStory(Path().c_str());
    Vorq::CConfigLoader::GetBattle(Path().c_str());
    return 0;
}
