#include "main/io/clMenuInput.h"

#include "main/io/clInputDevice.h"
#include "main/io/clKickback.h"
#include "main/io/clSystemZub.h"

namespace {

bool jamma() {
    return clSystemZub::sm_jamma_flag;
}
float power() {
    return clKickback::getInstance() ? clKickback::getInstance()->m_power : 0.0f;
}

// The button level: exec order (buttons first) or enable order (pedals first).
int buttonLevel(bool pedalsFirst) {
    const clInputDevice* d = clInputDevice::getInstance(0);
    if (!d)
        return 0;
    const bool view = d->m_sw & 0x40, intrude = d->m_sw & 0x80;
    const bool gas = d->m_axis[4] > 0.7f, brake = d->m_axis[5] > 0.7f;
    if (pedalsFirst)
        return gas ? 1 : brake ? 2 : view ? 3 : intrude ? 4 : 0;
    return view ? 3 : intrude ? 4 : gas ? 1 : brake ? 2 : 0;
}

} // namespace

clMenuInput::clMenuInput() {
    teSingleton<clMenuInput>::sm_instance = this;
}

clMenuInput* clMenuInput::create() {
    if (!teSingleton<clMenuInput>::sm_instance)
        new clMenuInput;
    return teSingleton<clMenuInput>::sm_instance;
}

void clMenuInput::setEnable(bool on) {
    m_enable = on;
    m_button = 0;
    m_step = 0;
    m_ffb_count = 0;
    m_repeat = 0;
    m_move = 0;
    m_wait = true;
    m_first = true;
    m_button_latch = buttonLevel(true);
}

void clMenuInput::onTrq() {
    if (jamma() && clKickback::getInstance())
        clKickback::getInstance()->onPower();
}

void clMenuInput::offTrq() {
    if (jamma() && clKickback::getInstance())
        clKickback::getInstance()->offTrq(true);
}

void clMenuInput::offFFB() {
    if (jamma() && power() < 1.0f)
        return;
    m_ffb_count = 4;
    if (jamma() && clKickback::getInstance())
        clKickback::getInstance()->offTrq(false);
}

void clMenuInput::execFFB() {
    if (jamma() && power() < 1.0f)
        return;
    --m_ffb_count;
    if (m_ffb_count <= 0 && jamma() && clKickback::getInstance())
        clKickback::getInstance()->onTrq(false);
}

void clMenuInput::exec() {
    execFFB();
    if (!m_enable)
        return;
    m_move = 0;
    const clInputDevice* d = clInputDevice::getInstance(0);
    const float steer = d ? d->m_axis[0] : 0.0f;
    int t = static_cast<int>(steer * 3.0f);
    t = t < -3 ? -3 : (t > 3 ? 3 : t);
    bool moved = false, click = false;
    auto stepRule = [&](int n, int o) {
        n = n < 0 ? -n : n;
        o = o < 0 ? -o : o;
        if (n == 0) {
            m_first = true;
            m_repeat = 0;
        } else if (n <= 2) {
            if (o == 0) {
                m_first = true;
                m_repeat = 0;
            } else if (o > 2) {
            } else if (m_repeat > 0) {
            } else if (m_first) {
                moved = click = true;
                m_first = false;
                m_repeat = 72;
            } else {
                moved = true;
                m_repeat = 12;
            }
        } else {
            if (o <= 2) {
                m_first = true;
                m_repeat = 9;
            } else if (m_repeat > 0) {
            } else if (m_first) {
                moved = click = true;
                m_first = false;
                m_repeat = 9;
            } else {
                moved = true;
                m_repeat = 9;
            }
        }
    };
    if (t == m_step) {
        stepRule(m_step, m_step);
    } else {
        while (m_step != t) {
            const int n = m_step + (t > m_step ? 1 : -1);
            stepRule(n, m_step);
            m_step = n;
        }
    }
    if (m_repeat > 0)
        --m_repeat;
    if (moved)
        m_move = t > 0 ? 1 : (t < 0 ? -1 : 0);
    if (click) {
        m_ffb_count = 0;
        if (jamma()) {
            if (power() >= 1.0f) {
                m_ffb_count = 4;
                if (clKickback::getInstance())
                    clKickback::getInstance()->offTrq(false);
            }
        } else {
            m_ffb_count = 4;
        }
    }
    const int b = buttonLevel(false);
    if (b == m_button_latch) {
        m_button = 0;
    } else {
        m_button_latch = b;
        m_button = b;
    }
}

bool clMenuInput::chkSW(unsigned long mask) const {
    unsigned long c = m_move == -1 ? 0x1 : (m_move == 1 ? 0x2 : 0);
    static const unsigned long kButtons[5] = {0, 0x10, 0x20, 0x40, 0x80};
    if (m_button >= 1 && m_button <= 4)
        c |= kButtons[m_button];
    return (mask & c) != 0;
}
