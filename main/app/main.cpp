#include "engine/core/base/kvEngineSettings.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "main/app/chain/Chains.h"
#include "main/frame/clAppSystem.h"
#include "main/frame/nsStartup.h"
#include "main/util/system/clLocale.h"
#include "main/util/system/nsSettings.h"

#include <syslog.h>

#include <cstdlib>
#include <ctime>
#include <exception>
#include <iostream>

namespace {

void setEnginePoolDefaults() {
    // Every handle gets a pool of its own instead of the default aliases; the
    // bootstrap pools start at the sizes the game needs.
    Zuz::Core::kvSetDefaultMemoryPoolContextFlags(16);
    Zuz::Core::kvMemoryPoolContext::_metaPoolPreSize = 640000;
    Zuz::Core::kvMemoryPoolContext::_stringPoolPreSize = 640000;
    Zuz::Core::kvMemoryPoolContext::_bootstrapPoolPreSize = 420000;
    Zuz::Core::kvMemoryPoolContext::_staticPoolPreSize = 2000000;
    // The default pool keeps 32 MiB from the start: without it the pool gives its memory back and
    // faults it in again between scene-file reads (bench_engine_core_kvb, read of 100,000 objects).
    Zuz::Core::kvMemoryPoolContext::_defaultPoolPreSizeSetting = size_t(32) << 20;
}

// The engine asks its folders of the program's settings, not of the environment.
void setEngineSettings() {
    Zuz::Core::kvEngineSettings::setEnginePath(nsSettings::engineRoot());
    Zuz::Core::kvEngineSettings::setPluginFolder(nsSettings::pluginDir());
}

} // namespace

int main(int argc, char** argv) {
    // Before any other thread exists, so that all of them inherit it: only the
    // I/O board thread takes SIGALRM, with sigwait.
    sigset_t alarm;
    sigset_t startMask;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    sigprocmask(SIG_BLOCK, &alarm, &startMask);
    // The debug key raises SIGUSR1 so that a debugger stops there; without a
    // debugger the program goes on.
    struct sigaction debugBreak {};
    debugBreak.sa_handler = [](int) {};
    sigemptyset(&debugBreak.sa_mask);
    sigaction(SIGUSR1, &debugBreak, nullptr);

    clAppSystem::create();
    setEnginePoolDefaults();
    setEngineSettings();

    try {
        std::cout << std::endl << "Hello,world! " << 1 << std::endl;
        setenv("TZ", "UTC", 1);
        tzset();
        clLocale::getInstance();

        const int status = nsStartup::runScript(
            nsStartup::scriptArguments(nsSettings::startupScript(), argc, argv), &startMask);
        if (status != 0)
            std::exit(status);

        openlog("arcade", LOG_NDELAY, LOG_USER);
        seqMain(argc == 1);
    } catch (const std::exception& e) {
        std::cout << e.what() << std::endl;
    }
    clAppSystem::destroy();
    return 0;
}
