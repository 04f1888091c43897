#pragma once
// The menu's choice selector: a row of items of which one is current, moved
// one item at a time and closed by a decide. The base holds the selection and
// the per-frame slide of the shown position; the standard box draws it with
// an item animation and a ring animation whose frames are laid out per item.
#include "main/sprite/clSpriteAnime.h"

#include <cstdint>

class clMenuSpinBoxBase {
public:
    enum : int { DECIDE_OPEN = 0, DECIDE_REQUEST = 82, DECIDE_DONE = 68 };

    clMenuSpinBoxBase() = default;
    virtual ~clMenuSpinBoxBase() = default;

    void setMax(int count);
    void setSpin(int index);
    void spin(int delta);
    void decide();
    bool isDecide() const { return m_decide == DECIDE_REQUEST; }
    bool isAction() const { return m_decide == DECIDE_REQUEST || m_shown != m_target; }
    int getIndex() const { return m_index; }
    float getShown() const { return m_shown; }

    virtual void update();
    virtual void draw() {}

protected:
    virtual void atSlide(float) {}
    virtual void atStop(int) {}
    virtual void atDecide(int) {}

    int m_last = 0;
    int m_index = 0;
    float m_step = 1.0f;
    float m_target = 0.0f;
    float m_shown = 0.0f;
    int m_decide = DECIDE_OPEN;
    bool m_sliding = false;
};

class clMenuSpinBoxStd : public clMenuSpinBoxBase {
public:
    clMenuSpinBoxStd();

    void update() override;
    void draw() override;
    bool isDecided() const { return m_decided && m_item.isBound(); }

    // Frame layout of the item animation, per item.
    std::int16_t m_frames_per_item = 100;
    std::int16_t m_stop_start = 0;
    std::int16_t m_stop_length = 60;
    std::int16_t m_slide_start = 90;
    std::int16_t m_slide_frames = 5;
    std::int16_t m_decide_start = 60;
    std::int16_t m_decide_length = 10;
    int m_slide_sound = 25;  // cursor
    int m_decide_sound = 26; // select
    clSpriteAnime m_item;
    clSpriteAnime m_ring;
    bool m_decided = false;
    bool m_slide_sound_pending = false;

protected:
    void atSlide(float shown) override;
    void atStop(int index) override;
    void atDecide(int index) override;
};
