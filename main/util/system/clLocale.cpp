#include "main/util/system/clLocale.h"

#include "main/util/system/clSystemActions.h"
#include "main/util/text/clDateTime.h"

#include <clocale>
#include <mutex>

clLocale* clLocale::sm_instance = nullptr;

clLocale* clLocale::getInstance() {
    static std::once_flag once;
    std::call_once(once, [] { new clLocale; });
    return sm_instance;
}

clLocale::clLocale() {
    sm_instance = this;
    std::setlocale(LC_MESSAGES, "ja_JP.UTF-8");
    std::setlocale(LC_ALL, "");
}

void clLocale::setDateTime(const clDateTime& t) {
    clSystemActions& actions = clSystemActions::current();
    actions.setClock(t);
    actions.copyClockToHardware();
}
