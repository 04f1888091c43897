#include "main/sprite/clFader.h"

#include <algorithm>
#include <cmath>

namespace {

struct stFade {
    float level = 1.0f;
    float to = 1.0f;
    float step = 0.0f;
    bool black = true;
};

stFade& fade() {
    static stFade f;
    return f;
}

float clamp01(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

} // namespace

void clFader::setFade(float from, float to, float seconds, bool black) {
    stFade& f = fade();
    f.level = clamp01(from);
    f.to = clamp01(to);
    f.black = black;
    const float frames = std::isfinite(seconds) ? seconds * 60.0f : 0.0f;
    if (frames <= 0.0f) {
        f.level = f.to;
        f.step = 0.0f;
    } else {
        f.step = (f.to - f.level) / frames;
    }
}

float clFader::getFade() {
    return fade().level;
}

bool clFader::isBlack() {
    return fade().black;
}

void clFader::update() {
    stFade& f = fade();
    if (f.step == 0.0f)
        return;
    f.level += f.step;
    if ((f.step > 0.0f && f.level >= f.to) || (f.step < 0.0f && f.level <= f.to)) {
        f.level = f.to;
        f.step = 0.0f;
    }
}
