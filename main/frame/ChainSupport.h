#pragma once
// What the chains of screens reach through the application object.
#include "main/audio/clAudio.h"
#include "main/frame/clMain.h"
#include "main/link/clNet.h"
#include "main/testmode/clTestMode.h"
#include "main/util/text/clLog.h"
#include "main/workspace/clWorkSpace.h"

namespace nsChain {

inline clMain& app() {
    return tdSequence::getInstance()->main();
}
inline clLog& log() {
    return app().log();
}
inline clNet& net() {
    return *app().getNet();
}
inline clWorkSpace& work() {
    return *app().getWorkSpace();
}
inline clPlayerWork& player() {
    return work().getPlayerWork();
}
inline clK3V9Card& card() {
    return player().getCard();
}

// Music: a track, looping or not; stop.
void playMusic(int track, bool loop);
void stopMusic();

// The remainder of n by m with the sign of n, clamped into 0..m-1 (a negative
// count gives 0).
int loopIndex(int n, int m);

} // namespace nsChain
