#pragma once
// Least form of the operator's test-mode settings: only the card
// reader-writer setting ("CardRW": 0 on, 1 off, 2 "ALL OFF") and whether card
// use is enabled now, which the card device services consult. The stored
// settings, the closing table and the pages come with the test mode itself.
#include "main/frame/teSingleton.h"

class clTestMode {
public:
    static clTestMode* getInstance() { return teSingleton<clTestMode>::sm_instance; }
    static void create() { teSingleton<clTestMode>::create(); }

    bool isNoUseCardDevice() const { return m_card_rw == 1 || m_card_rw == 2; }
    bool isWithOutCardDevice() const { return m_card_rw == 2; }
    bool isEnableCardDevice() const { return m_play ? m_play_enable : (m_card_rw == 0 && !m_closed); }
    void setPlay(bool on) {
        m_play_enable = isEnableCardDevice();
        m_play = on;
    }

    int m_card_rw = 0;
    bool m_closed = false; // the current quarter hour is in the operator's closing table
    bool m_play = false;
    bool m_play_enable = true;
};
