#include "main/sprite/clFader.h"

#include "main/sprite/clSpriteEntry.h"
#include "main/sprite/clSpriteManager.h"

#include <algorithm>
#include <cmath>

namespace {

float clamp01(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

clFader* gScreen = nullptr;    // made on first use
clFader* gInstalled = nullptr; // the graphics object's

} // namespace

clFader::clFader(clSpriteManager* manager) : m_manager(manager) {}

void clFader::setFade(float from, float to, float seconds, bool black) {
    m_level = clamp01(from);
    m_target = clamp01(to);
    m_black = black;
    if (seconds != 0.0f && std::isfinite(seconds))
        m_step = std::fabs(m_target - m_level) / (seconds * 60.0f);
    else
        m_level = m_target;
}

void clFader::update() {
    if (m_level == m_target)
        return;
    const float dir = (m_target - m_level) <= 0.0f ? -1.0f : 1.0f;
    m_level += dir * m_step;
    const float after = (m_target - m_level) <= 0.0f ? -1.0f : 1.0f;
    if (after != dir || m_level == m_target || !std::isfinite(m_level))
        m_level = m_target;
}

void clFader::queue(float depth) {
    if (m_level >= 1.0f)
        return;
    clSpriteManager* layer = m_manager ? m_manager : clSpriteManager::getMain();
    if (!layer)
        return;
    clSpriteEntry e;
    e.m_image = m_black ? kBlackImage : kWhiteImage;
    e.m_x = e.m_y = 0.0f;
    e.m_cx = e.m_cy = 0.0f;
    // The scale is relative to the image's size, which the cover images have as 1 x 1 unit quads
    // only by chance; scaling to the screen size keeps it right for any size.
    e.m_sx = 640.0f;
    e.m_sy = 480.0f;
    e.m_mul[3] = 1.0f - m_level;
    e.m_blend = SPRITE_BLEND_ALPHA;
    e.m_z = depth;
    e.m_sort = depth;
    layer->entry(e);
}

void clFader::draw() {
    queue(1.0f);
}

void clFader::setScreen(clFader* fader) {
    gInstalled = fader;
}

clFader* clFader::screen() {
    if (gInstalled)
        return gInstalled;
    if (!gScreen)
        gScreen = new clFader(nullptr);
    return gScreen;
}

void clFader::destroyScreen() {
    delete gScreen;
    gScreen = nullptr;
}

clMenuFade::clMenuFade(clSpriteManager* manager) : clFader(manager, 1.0f) {
    if (!manager) {
        screen()->setFade(0.0f, 0.0f, 1.0f, true);
        screen()->setZ(1.0f);
    }
}

void clMenuFade::setFade(float from, float to, float seconds, bool black) {
    m_black = black;
    if (!m_manager)
        screen()->setFade(from, to, seconds, black);
    else
        clFader::setFade(from, to, seconds, black);
}

void clMenuFade::update() {
    if (m_manager)
        clFader::update();
}

bool clMenuFade::isAction() const {
    return m_manager ? clFader::isAction() : screen()->isAction();
}

float clMenuFade::getFade() const {
    return m_manager ? clFader::getFade() : screen()->getFade();
}

void clMenuFade::setZ(float depth) {
    if (m_manager)
        clFader::setZ(depth);
    else
        screen()->setZ(depth);
}

void clMenuFade::draw() {
    if (m_manager)
        queue(m_depth);
}
