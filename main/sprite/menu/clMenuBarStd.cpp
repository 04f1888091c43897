#include "main/sprite/menu/clMenuBarStd.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kLightImage = 3936;
constexpr int kTimeDigit = 583;      // 583..592: the digits 0..9
constexpr int kTimeLastDigit = 2134; // 2134..2143: the last seconds' digits
constexpr int kCreditDigit = 1014;   // 1014..1023
} // namespace

clMenuBarStd::clMenuBarStd() {
    m_top.setImageReplace(1628, 1);
    m_top.setImageReplace(1629, 1);
    m_top.setImageReplace(1630, &m_timer);
    m_timer.setAnime(264, ANM_ONCE_HIDE, 0, 0, 1);
    m_coin.setAnime(339, ANM_ONCE_HIDE, 0, 0, 1);
    m_coin.setZ(1.0f);
}

void clMenuBarStd::update() {
    m_top.update();
    m_bottom.update();
    m_guide.update();
    m_timer.update();
    if (m_coin_shown)
        m_coin.update();
    if (m_action)
        (this->*m_action)();
}

void clMenuBarStd::draw() {
    m_top.draw();
    m_bottom.draw();
    m_guide.draw();
    m_timer.draw();
    if (m_coin_shown)
        m_coin.draw();
}

void clMenuBarStd::atIn() {
    m_top.setImageReplace(kLightImage, 1);
    for (clSpriteAnime* a : {&m_top, &m_bottom, &m_guide})
        a->setAnime(ANM_HOLD, m_in_start, m_in_length, 1);
    if (m_coin_shown)
        m_coin.setAnime(ANM_HOLD, m_free_panel ? 451 : 51, 9, 1);
}

void clMenuBarStd::atOut() {
    m_top.setImageReplace(kLightImage, 1);
    for (clSpriteAnime* a : {&m_top, &m_bottom, &m_guide})
        a->setAnime(ANM_HOLD, m_out_start, m_out_length, 1);
    if (m_coin_shown)
        m_coin.setAnime(ANM_HOLD, m_free_panel ? 421 : 21, 9, 1);
}

void clMenuBarStd::atStop() {
    m_top.setImageReplace(kLightImage, 0);
    for (clSpriteAnime* a : {&m_top, &m_bottom, &m_guide})
        a->setAnime(ANM_LOOP, m_stop_start, m_stop_length, 1);
    if (m_coin_shown)
        m_coin.setAnime(ANM_LOOP, m_free_panel ? 5 : 1, 1, 1);
}

void clMenuBarStd::in() {
    m_action = &clMenuBarStd::updateIn;
    m_countdown = m_in_length;
    atIn();
}

void clMenuBarStd::out() {
    m_action = &clMenuBarStd::updateOut;
    m_countdown = m_out_length;
    atOut();
}

void clMenuBarStd::updateIn() {
    if (--m_countdown > 0)
        return;
    atStop();
    m_action = nullptr;
}

void clMenuBarStd::updateOut() {
    if (--m_countdown > 0)
        return;
    m_action = nullptr;
}

void clMenuBarStd::setTime(float seconds) {
    const float t = std::isnan(seconds) ? 0.0f : std::clamp(seconds, 0.0f, 99.0f);
    const int frames = static_cast<int>(t * 60.0f);
    const int up = (frames + 59) / 60;
    const int down = frames / 60;
    const int phase = 59 - frames % 60;
    m_timer.setImageReplace(0, 0);
    if (up != 0) {
        m_time_up = false;
        m_timer.setAnime(ANM_STOP, phase, 1, 1);
    } else if (!m_time_up) {
        m_time_up = true;
        m_timer.setAnime(ANM_RETURN, 0, 50, 1);
    }
    if (up > 9) {
        m_timer.setImageReplace(583, kTimeDigit + up / 10);
        m_timer.setImageReplace(587, kTimeDigit + up % 10);
        m_timer.setImageReplace(584, kTimeDigit + down / 10);
        m_timer.setImageReplace(588, kTimeDigit + down % 10);
        for (int place : {585, 586, 2134, 2135})
            m_timer.setImageReplace(place, 1);
    } else {
        for (int place : {583, 585, 587, 584, 586, 588})
            m_timer.setImageReplace(place, 1);
        m_timer.setImageReplace(2134, kTimeLastDigit + up % 10);
        m_timer.setImageReplace(2135, kTimeLastDigit + down % 10);
    }
}

void clMenuBarStd::noTime() {
    for (int place : {1359, 1631, 1628, 1629, 1630})
        m_top.setImageReplace(place, 1);
    for (int place : {583, 584, 585, 586, 587, 588, 2134, 2135})
        m_timer.setImageReplace(place, 1);
}

void clMenuBarStd::setCoin(short coins, short cost) {
    m_coin_shown = true;
    if (cost == 0) {
        m_free_panel = true;
        return;
    }
    m_free_panel = false;
    // Two digits each; above 99 shows 99, below 0 shows 00.
    const int c = std::clamp<int>(coins, 0, 99);
    const int k = std::clamp<int>(cost, 0, 99);
    m_coin.setImageReplace(4898, kCreditDigit + c / 10);
    m_coin.setImageReplace(4897, kCreditDigit + c % 10);
    m_coin.setImageReplace(4896, kCreditDigit + k / 10);
    m_coin.setImageReplace(4895, kCreditDigit + k % 10);
}
