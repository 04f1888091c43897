#pragma once
// Menus driven by the steering wheel, the pedals and the two buttons: one
// cursor move (-1, 0, +1) and one newly pressed menu button (0 none, 1 gas,
// 2 brake, 3 VIEW CHANGE, 4 INTRUDE CHANGE) per frame, from device 0. The
// first move of each turn clicks the wheel by switching the torque off for
// four frames.
#include "main/util/system/teSingleton.h"

#include <cstdint>

class clMenuInput {
public:
    static clMenuInput* create();
    ~clMenuInput() = default;

    void setEnable(bool on);
    void exec();
    bool chkSW(unsigned long mask) const;
    int getMoveCursor() const { return m_move; }
    int getButton() const { return m_button; }
    void waitMode() { m_wait = true; }
    void onTrq();
    void offTrq();
    void offFFB();
    void execFFB();

    bool m_enable = false;
    bool m_wait = true;
    bool m_first = true;
    std::int32_t m_step = 0;
    std::int32_t m_ffb_count = 0;
    std::int32_t m_repeat = 0;
    std::int32_t m_move = 0;
    std::int32_t m_button = 0;
    std::int32_t m_button_latch = 0;

private:
    friend class teSingleton<clMenuInput>;
    clMenuInput();
};
