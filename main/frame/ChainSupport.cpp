#include "main/frame/ChainSupport.h"

#include <algorithm>

namespace nsChain {

void playMusic(int track, bool loop) {
    if (nsAudio::clAudio* a = teSingleton<nsAudio::clAudio>::sm_instance) {
        a->playStream(static_cast<nsAudio::emBgmType>(track), static_cast<nsAudio::emSndCtlType>(0));
        a->setStreamLoop(loop);
    }
}

void stopMusic() {
    if (nsAudio::clAudio* a = teSingleton<nsAudio::clAudio>::sm_instance)
        a->stopStream();
}

int loopIndex(int n, int m) {
    return std::clamp(n % m, 0, m - 1);
}

} // namespace nsChain
