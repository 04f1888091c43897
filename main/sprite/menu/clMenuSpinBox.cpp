#include "main/sprite/menu/clMenuSpinBox.h"

#include "main/audio/SND.h"

#include <algorithm>
#include <cmath>

void clMenuSpinBoxBase::setMax(int count) {
    m_last = std::max(count - 1, 0);
    m_index = std::clamp(m_index, 0, m_last);
    m_target = static_cast<float>(m_index);
    m_shown = std::clamp(m_shown, 0.0f, static_cast<float>(m_last));
}

void clMenuSpinBoxBase::setSpin(int index) {
    m_index = std::clamp(index, 0, m_last);
    m_target = m_shown = static_cast<float>(m_index);
    atStop(m_index);
}

void clMenuSpinBoxBase::spin(int delta) {
    if (m_decide != DECIDE_OPEN)
        return;
    const int next = std::clamp(m_index + delta, 0, m_last);
    if (next == m_index)
        return;
    m_index = next;
    m_target = static_cast<float>(next);
}

void clMenuSpinBoxBase::decide() {
    if (m_decide == DECIDE_OPEN)
        m_decide = DECIDE_REQUEST;
}

void clMenuSpinBoxBase::update() {
    if (m_shown == m_target && !m_sliding) {
        if (m_decide == DECIDE_REQUEST) {
            m_decide = DECIDE_DONE;
            atDecide(m_index);
        }
        return;
    }
    const float sign = (m_target - m_shown) > 0.0f ? 1.0f : -1.0f;
    m_shown += sign * m_step;
    const float after = (m_target - m_shown) > 0.0f ? 1.0f : -1.0f;
    // Arrival also within a thousandth of a step: the repeated additions of a
    // step such as 0.2 leave a remainder that must not cost an extra frame.
    if (after != sign || std::fabs(m_target - m_shown) < m_step * 0.001f) {
        m_shown = m_target;
        m_sliding = false;
        if (m_decide == DECIDE_OPEN) {
            atStop(m_index);
        } else {
            m_decide = DECIDE_DONE;
            atDecide(m_index);
        }
        return;
    }
    m_sliding = true;
    atSlide(m_shown);
}

clMenuSpinBoxStd::clMenuSpinBoxStd() {
    m_last = 1;
    m_index = 0;
    m_target = m_shown = 0.0f;
    atStop(0);
    m_step = 1.0f / static_cast<float>(m_slide_frames);
    m_item.setAnime(589, ANM_ONCE_HIDE, 0, 0, 1);
    m_ring.setAnime(595, ANM_ONCE_HIDE, 0, 0, 1);
    m_slide_sound_pending = true;
}

void clMenuSpinBoxStd::update() {
    clMenuSpinBoxBase::update();
    m_item.update();
    m_ring.update();
}

void clMenuSpinBoxStd::draw() {
    m_item.draw();
    m_ring.draw();
}

void clMenuSpinBoxStd::atSlide(float shown) {
    const int n = m_slide_frames > 0 ? m_slide_frames : 1;
    // Counted from the nearest step, so that a position reached by repeated
    // addition of the step never falls to the frame below.
    const int f = static_cast<int>(std::floor(static_cast<float>(n) * shown + 0.001f));
    m_item.setAnime(ANM_STOP, (f % n) + (f / n) * m_frames_per_item + m_slide_start, 1, 1);
    m_ring.setAnime(ANM_ONCE_HIDE, 0, 0, 1);
    if (m_slide_sound_pending)
        nsAudio::SNDOneshotPlay(static_cast<nsAudio::emOneshotType>(m_slide_sound), 0.0f);
    m_slide_sound_pending = false;
}

void clMenuSpinBoxStd::atStop(int index) {
    const int s = m_stop_start + index * m_frames_per_item;
    m_item.setAnime(ANM_LOOP, s, m_stop_length, 1);
    m_ring.setAnime(ANM_HIDE, s, m_stop_length, 1);
    m_slide_sound_pending = true;
}

void clMenuSpinBoxStd::atDecide(int index) {
    m_decided = true;
    const int s = m_decide_start + index * m_frames_per_item;
    m_item.setAnime(ANM_HOLD, s, m_decide_length, 1);
    m_ring.setAnime(ANM_HIDE, s, m_decide_length, 1);
    nsAudio::SNDOneshotPlay(static_cast<nsAudio::emOneshotType>(m_decide_sound), 0.0f);
}
