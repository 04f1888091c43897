#include "main/frame/clAppSystem.h"
#include "main/frame/nsStartup.h"
#include "main/frame/seqMain.h"
#include "main/util/nsSettings.h"

#include <syslog.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <iostream>

namespace {

void setEnginePoolDefaults() {
    // TODO(engine memory): once engine/core/memory offers them, set before
    // anything touches the engine:
    //   Zuz::Core::kvSetDefaultMemoryPoolContextFlags(16);
    //   kvMemoryPoolContext::_metaPoolPreSize = 640000;
    //   kvMemoryPoolContext::_stringPoolPreSize = 640000;
    //   kvMemoryPoolContext::_bootstrapPoolPreSize = 420000;
    //   kvMemoryPoolContext::_staticPoolPreSize = 2000000;
}

void setProgramLocale() {
    // TODO(util): clLocale::getInstance() once main/util has it.
    std::setlocale(LC_MESSAGES, "ja_JP.UTF-8");
    std::setlocale(LC_ALL, "");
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

    clAppSystem::create();
    setEnginePoolDefaults();

    try {
        std::cout << std::endl << "Hello,world! " << 1 << std::endl;
        setenv("TZ", "UTC", 1);
        tzset();
        setProgramLocale();

        const int status =
            nsStartup::runScript(nsStartup::scriptArguments(nsSettings::startupScript(), argc, argv), &startMask);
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
