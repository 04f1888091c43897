#include "main/screens/play/PlayScreenFrame.h"

#include "main/audio/SND.h"
#include "main/audio/emAudioTypes.h"
#include "main/io/clMenuInput.h"
#include "main/link/clNet.h"
#include "main/sprite/clFader.h"
#include "main/util/text/clLog.h"

#include <ostream>

namespace nsPlayScreen {

tdSequence& seq() {
    return *tdSequence::getInstance();
}

clMain& app() {
    return seq().main();
}

stMenuSwitches switches() {
    stMenuSwitches sw;
    const clMenuInput* menu = teSingleton<clMenuInput>::sm_instance;
    if (!menu)
        return sw;
    sw.back = menu->chkSW(1);
    sw.on = menu->chkSW(2);
    sw.decide = menu->chkSW(16);
    sw.other = menu->chkSW(192);
    sw.view = menu->chkSW(64);
    return sw;
}

void enableMenu(bool on) {
    if (clMenuInput* menu = teSingleton<clMenuInput>::sm_instance)
        menu->setEnable(on);
}

void title(const char* line) {
    app().log() << line << std::endl;
}

void oneshot(int id) {
    nsAudio::SNDOneshotPlay(static_cast<nsAudio::emOneshotType>(id), 0.0f);
}

void fade(float from, float to, float seconds) {
    if (clFader* screen = clFader::screen())
        screen->setFade(from, to, seconds, true);
}

void exit(int code) {
    seq().exit(code, 0);
}

bool allJoinedAnswered() {
    const clNet* net = app().getNet();
    if (!net)
        return true;
    const int self = net->getPcbId();
    for (int c = 0; c < clNet::kCabinets; ++c) {
        if (net->getJoinPlayFlag(c) != net->getJoinPlayFlag(self) || !net->isConnect(c) || !net->isPlay(c))
            continue;
        bool yes = false, answered = false;
        net->getJoinContinue(c, yes, answered);
        if (!answered)
            return false;
    }
    return true;
}

} // namespace nsPlayScreen
