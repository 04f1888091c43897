#pragma once
// The frame-by-frame choices of the play screens, apart from their drawing:
// the spin-box decision with its countdown (mode select and the screens that
// reuse it), the continue question with its coin handling, and the tuning
// split of the car setting with its two gauges. Each step is one frame.

#include <array>

// The menu switches of one frame (chkSW masks 1, 2, 16 and 64|128).
struct stMenuSwitches {
    bool back = false;   // cursor one item back (mask 1)
    bool on = false;     // cursor one item on (mask 2)
    bool decide = false; // button 1 (mask 16)
    bool other = false;  // VIEW CHANGE or INTRUDE CHANGE (mask 192)
    bool view = false;   // VIEW CHANGE alone (mask 64)
};

// A spin box that does not wrap, decided by button 1 or when its time runs out.
class clSpinChoice {
public:
    clSpinChoice(int items, int start, float limit, bool timeOut);
    // One choosing frame; true once decided.
    bool step(const stMenuSwitches& sw);
    bool decided() const { return decided_; }
    int index() const { return index_; }
    float remaining() const { return remaining_; }
    int frames() const { return frames_; }

private:
    int items_;
    int index_;
    float remaining_;
    bool timeOut_;
    bool decided_ = false;
    int frames_ = 0;
};

// The continue question: yes (0) or no (1), ten seconds, a tick each whole second.
class clContinueChoice {
public:
    static constexpr int kYes = 0;
    static constexpr int kNo = 1;
    static constexpr int kGraceFrames = 30;

    clContinueChoice(float limit, bool countdown, int missing, int coinIn);

    struct stFrame {
        stMenuSwitches sw;
        int missing = 0; // credits still missing for a continue (0 in free play)
        int coinIn = 0;  // credits in
    };
    // One frame; true once decided. Ticks and the coin message are what the
    // screen plays and shows.
    bool step(const stFrame& in);
    bool decided() const { return decided_; }
    int item() const { return item_; }
    int ticks() const { return ticks_; }
    bool tickedThisFrame() const { return ticked_; }
    bool coinMessage() const { return coinMessage_; }
    // The frame the coin message appeared (the screen lights the button lamps then).
    bool coinMessageOpened() const { return opened_; }
    int coinMessageCount() const { return coinCount_; }
    float remaining() const { return t_; }

private:
    float limit_;
    bool countdown_;
    float t_;
    int s_;
    int g_ = kGraceFrames;
    int lastCoinIn_;
    int lastMissing_;
    int item_ = kYes;
    bool decided_ = false;
    int ticks_ = 0;
    bool ticked_ = false;
    bool coinMessage_ = false;
    bool opened_ = false;
    int coinCount_ = 0;
};

// The split of a car's tuning points between power and handling: the sum
// stays fixed and neither side goes below 10. Segment states: 0 unlit, 1 lit,
// 2 just switched off, 3 just switched on.
class clTuneSplit {
public:
    static constexpr int kSegments = 23;
    static constexpr int kFixed = 10;

    clTuneSplit(int power, int handling);
    // A point from power to handling (cursor right) or back (cursor left);
    // false when the move is not possible.
    bool toHandling();
    bool toPower();
    // The frame after a move: just switched segments settle.
    void settle();

    int power() const { return p_; }
    int handling() const { return h_; }
    int count() const { return count_; }
    int shift() const { return shift_; }
    // The handling character of h - p: 0 "DG" .. 4 "HG".
    int kind() const;
    static int kindOf(int power, int handling);
    const std::array<int, kSegments>& powerRow() const { return power_; }
    const std::array<int, kSegments>& handlingRow() const { return handlingRow_; }

private:
    static bool lit(int state) { return state == 1 || state == 3; }
    static bool move(std::array<int, kSegments>& from, std::array<int, kSegments>& to, int count);

    int p_;
    int h_;
    int count_;
    int shift_;
    std::array<int, kSegments> power_{};
    std::array<int, kSegments> handlingRow_{};
};
