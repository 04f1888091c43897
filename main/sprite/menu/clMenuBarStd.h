#pragma once
// The frame of a menu page: top bar with the title and the countdown timer,
// bottom bar with its guidance, and on pages that take money a coin panel of
// the coins inserted against the cost. It slides in, loops while the page
// runs and slides out; the screen loads the three bar animations itself.
#include "main/sprite/clSpriteAnime.h"

#include <cstdint>

class clMenuBarStd {
public:
    clMenuBarStd();
    virtual ~clMenuBarStd() = default;

    void update();
    void draw();
    bool isAction() const { return m_action != nullptr; }
    void in();
    void out();
    void atIn();
    void atOut();
    void atStop();
    void setTime(float seconds);
    void noTime();
    void setCoin(short coins, short cost);

    // Frame layout of the three bar animations.
    std::int16_t m_stop_start = 0, m_stop_length = 120;
    std::int16_t m_in_start = 190, m_in_length = 10;
    std::int16_t m_out_start = 160, m_out_length = 10;

    clSpriteAnime m_top;
    clSpriteAnime m_bottom;
    clSpriteAnime m_guide;
    clSpriteAnime m_timer;
    clSpriteAnime m_coin;

    bool isTimeUp() const { return m_time_up; }
    bool isCoinShown() const { return m_coin_shown; }
    bool isFreePanel() const { return m_free_panel; }

private:
    void updateIn();
    void updateOut();

    void (clMenuBarStd::*m_action)() = nullptr;
    int m_countdown = 0;
    bool m_time_up = false;
    bool m_coin_shown = false;
    bool m_free_panel = true;
};
