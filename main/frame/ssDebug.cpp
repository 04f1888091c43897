#include "main/frame/ssDebug.h"

#include <csignal>
#include <memory>

int raiseAssertion() {
    std::raise(SIGUSR1);
    return 1;
}

namespace ssDebug {

namespace {
std::unique_ptr<stCheckKelvaneObjects> s_check;
}

void InitCheckKelvaneObjects() {
    s_check = std::make_unique<stCheckKelvaneObjects>();
}
void beginCheckKelvaneObjects(const char*) {}
void endCheckKelvaneObjects() {}

} // namespace ssDebug
