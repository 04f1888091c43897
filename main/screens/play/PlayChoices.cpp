#include "main/screens/play/PlayChoices.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kFrame = 1.0f / 60.0f;
}

// ---- spin box

clSpinChoice::clSpinChoice(int items, int start, float limit, bool timeOut)
    : items_(std::max(1, items)), index_(std::clamp(start, 0, std::max(1, items) - 1)), remaining_(limit),
      timeOut_(timeOut) {}

bool clSpinChoice::step(const stMenuSwitches& sw) {
    if (decided_)
        return true;
    ++frames_;
    // At most one input a frame, the cursor first.
    if (sw.back)
        index_ = std::max(0, index_ - 1);
    else if (sw.on)
        index_ = std::min(items_ - 1, index_ + 1);
    else if (sw.decide)
        decided_ = true;
    if (!decided_ && timeOut_) {
        remaining_ -= kFrame;
        if (remaining_ < 0.0f) {
            decided_ = true;
            remaining_ = 0.0f;
        }
    }
    return decided_;
}

// ---- continue

clContinueChoice::clContinueChoice(float limit, bool countdown, int missing, int coinIn)
    : limit_(limit), countdown_(countdown), t_(limit), s_(static_cast<int>(std::trunc(limit))),
      lastCoinIn_(coinIn), lastMissing_(missing) {}

bool clContinueChoice::step(const stFrame& in) {
    ticked_ = false;
    opened_ = false;
    if (decided_)
        return true;
    if (in.sw.back) {
        item_ = std::max(kYes, item_ - 1);
    } else if (in.sw.on) {
        item_ = std::min(kNo, item_ + 1);
    } else if (in.sw.decide) {
        if (item_ == kNo || in.missing == 0) {
            decided_ = true;
        } else if (!coinMessage_) {
            coinMessage_ = true;
            opened_ = true;
            coinCount_ = in.missing;
            t_ = limit_;
        }
    }
    // Either of the other buttons hurries the countdown on to its next whole second.
    if (coinMessage_ && in.sw.other)
        t_ = (static_cast<float>(static_cast<int>(std::trunc(t_ * 60.0f)) / 60 * 60) - 1.0f) / 60.0f;
    if (in.coinIn != lastCoinIn_) {
        t_ = limit_;
        lastCoinIn_ = in.coinIn;
    }
    if (!decided_ && lastMissing_ != 0 && in.missing != lastMissing_) {
        t_ = limit_;
        if (coinMessage_)
            coinCount_ = in.missing;
        lastMissing_ = in.missing;
        if (in.missing == 0) {
            item_ = kYes;
            decided_ = true;
        }
    }
    if (!decided_ && countdown_) {
        const int whole = static_cast<int>(std::trunc(t_));
        if (whole != s_) {
            ++ticks_;
            ticked_ = true;
            s_ = whole;
        }
        t_ -= kFrame;
        if (t_ >= 0.0f) {
            g_ = kGraceFrames;
        } else {
            if (g_ == kGraceFrames) {
                ++ticks_;
                ticked_ = true;
            }
            --g_;
            t_ = 0.0f;
            if (g_ < 0) {
                item_ = kNo;
                decided_ = true;
            }
        }
    }
    return decided_;
}

// ---- tuning split

clTuneSplit::clTuneSplit(int power, int handling) : p_(power), h_(handling) {
    const int sum = p_ + h_;
    count_ = sum < 31 ? 20 : std::min(kSegments, sum - 10);
    shift_ = sum < 31 ? 0 : 30;
    for (int i = 0; i < kSegments; ++i) {
        power_[static_cast<std::size_t>(i)] = i < kFixed || i < p_ ? 1 : 0;
        handlingRow_[static_cast<std::size_t>(i)] = i < kFixed || i < h_ ? 1 : 0;
    }
}

bool clTuneSplit::move(std::array<int, kSegments>& from, std::array<int, kSegments>& to, int count) {
    if (count < 1 || lit(to[static_cast<std::size_t>(count - 1)]))
        return false;
    int giver = -1;
    for (int i = count - 1; i >= kFixed; --i)
        if (lit(from[static_cast<std::size_t>(i)])) {
            giver = i;
            break;
        }
    if (giver < 0)
        return false;
    int top = -1;
    for (int i = count - 2; i >= 0; --i)
        if (lit(to[static_cast<std::size_t>(i)])) {
            top = i;
            break;
        }
    from[static_cast<std::size_t>(giver)] = 2;
    to[static_cast<std::size_t>(top + 1)] = 3;
    return true;
}

bool clTuneSplit::toHandling() {
    if (!move(power_, handlingRow_, count_))
        return false;
    --p_;
    ++h_;
    return true;
}

bool clTuneSplit::toPower() {
    if (!move(handlingRow_, power_, count_))
        return false;
    ++p_;
    --h_;
    return true;
}

void clTuneSplit::settle() {
    for (auto* row : {&power_, &handlingRow_})
        for (int& s : *row)
            s = s == 2 ? 0 : (s == 3 ? 1 : s);
}

int clTuneSplit::kindOf(int power, int handling) {
    const int d = handling - power;
    if (d <= -8)
        return 0;
    if (d <= -3)
        return 1;
    if (d <= 2)
        return 2;
    if (d <= 7)
        return 3;
    return 4;
}

int clTuneSplit::kind() const {
    return kindOf(p_, h_);
}
