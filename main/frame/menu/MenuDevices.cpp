#include "main/frame/menu/MenuDevices.h"

#include <algorithm>
#include <cstdio>

#include "main/audio/SND.h"
#include "main/audio/clAudio.h"
#include "main/io/clKickback.h"
#include "main/sprite/clSpriteAnime.h"

namespace {
constexpr int kNoTick = 11;
constexpr int kBlankSprite = 1;
int s_lastTick = kNoTick;
} // namespace

void disp_ImageReplace(TB_DISP_REPLACE* d) {
    if (!d || !d->anime)
        return;
    const int n = std::clamp(d->digits, 1, 6);
    int digit[6] = {};
    int v = std::max(d->value, 0);
    for (int i = 0; i < n; ++i, v /= 10)
        digit[i] = v % 10;
    bool leading = true;
    for (int i = n - 1; i >= 0; --i) {
        leading = leading && digit[i] == 0 && i != 0;
        d->anime->setImageReplace(d->part[i], leading ? kBlankSprite : d->sprite[digit[i]]);
    }
}

void parts_chenge_10sec(float secondsLeft) {
    const float s = std::clamp(secondsLeft, 0.0f, 99.0f);
    const int frames = static_cast<int>(s * 60.0f);
    const int whole = (frames + 59) / 60;
    if (whole < 1 || whole > 10) {
        s_lastTick = kNoTick;
        return;
    }
    if (whole == s_lastTick)
        return;
    // Without the sound facade (a tool or a test) the tick is counted but not heard.
    if (teSingleton<nsAudio::clAudio>::sm_instance)
        nsAudio::SNDOneshotPlay(static_cast<nsAudio::emOneshotType>(15), 0.0f);
    s_lastTick = whole;
    std::printf("*tick%d\n", whole);
}

void set_lamp_view(int on) {
    if (clKickback* k = clKickback::getInstance())
        k->setLampView(on);
}

void set_lamp_intrude(int on) {
    if (clKickback* k = clKickback::getInstance())
        k->setLampIntrude(on);
}
