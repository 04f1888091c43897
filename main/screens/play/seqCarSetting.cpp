// Screen 1-2, the car setting: the tuning points move one at a time between
// power and handling, their sum fixed and neither side below 10; after ten
// seconds or a press of button 1 the split is written to the player's card.
#include "main/car/MenuData.h"
#include "main/frame/clNPThreadManager.h"
#include "main/link/clNet.h"
#include "main/screens/play/PlayScreenFrame.h"
#include "main/screens/play/PlayScreens.h"
#include "main/workspace/clWorkSpace.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLimit = 10.0f;

// The kind whose marks were shown last, kept from one screen to the next.
int lastKind = -1;

struct stCourse {
    int mode = 0, course = 0, level = 0;
};

stCourse courseOf(const clWorkSpace& work, const clNet* net) {
    stCourse c;
    if (work.isTimeAttackMode()) {
        c.mode = 2;
        c.course = work.getTaCourseSelect();
    } else if (work.isStoryMode()) {
        c.course = work.getStorySelect() % 80;
    } else if (work.isTenMode()) {
        c.mode = 1;
        c.course = work.getTenCourseSelect();
        c.level = work.getTenLevelSelect();
    } else if (work.isJoinMode()) {
        c.mode = 3;
        const int r = net ? net->getJoinRamp() : 0;
        c.course = net && net->getJoinArea() == 4 ? 14 : ((r >= 1 && r <= 13) || r == 15 || r == 16 ? r : 0);
    } else if (work.isTargetMode()) {
        c.mode = 4;
        c.course = work.getTargetAreaSelect();
    }
    return c;
}

std::string courseText(const clWorkSpace& work, const stCourse& c) {
    const stSettingText* text = get_setting_ramp(c.mode, c.course, c.level);
    if (!text)
        return std::string();
    const bool joined = work.isStoryMode() || !(work.isTimeAttackMode() || work.isTenMode() ||
                                                work.isJoinMode() || work.isTargetMode());
    std::string out = text->label ? text->label : "";
    if (joined && text->value)
        out += text->value;
    return out;
}

class clSeqCarSettingThread : public clNPThread {
public:
    clSeqCarSettingThread() { nsPlayScreen::enableMenu(false); }
    ~clSeqCarSettingThread() override { nsPlayScreen::enableMenu(false); }

    // The marks of a handling kind: the change is animated from the kind shown last.
    void balance(int kind) {
        if (lastKind == -1)
            lastKind = kind;
        lastKind = kind;
    }

    void yield() override {
        if (split_)
            split_->settle();
        clNPThread::yield();
    }

    void* run(void*) override {
        clWorkSpace& work = *nsPlayScreen::app().getWorkSpace();
        clCarStyle& style = work.getPlayerWork().getCard().car_;
        clTuneSplit split(style.getTunePower().get(), style.getTuneHandling().get());
        split_ = &split;
        const stCourse c = courseOf(work, nsPlayScreen::app().getNet());
        std::printf("****  power = %d    handle = %d \n", split.power(), split.handling());
        std::printf(
            "_/_/_/_/_/_/_/_/_/_/_/_/_/_/_/_/\n_/ １－２．セッティング\n_/ mode   = %d \n_/ course = %d \n"
            "_/ level  = %d \n_/ txt    = %s \n_/_/_/_/_/_/_/_/_/_/_/_/_/_/_/_/\n\n",
            c.mode, c.course, c.level, courseText(work, c).c_str());
        std::fflush(stdout);
        balance(split.kind());

        nsPlayScreen::fade(0.0f, 1.0f, nsPlayScreen::kFadeSeconds);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
        nsPlayScreen::enableMenu(true);
        float t = kLimit;
        for (;;) {
            t -= kFrame;
            if (t <= 0.0f)
                t = 0.0f;
            const stMenuSwitches sw = nsPlayScreen::switches();
            if (t == 0.0f || sw.decide)
                break;
            bool moved = false;
            if (sw.on)
                moved = split.toHandling();
            if (sw.back)
                moved = split.toPower() || moved;
            if (moved) {
                nsPlayScreen::oneshot(nsPlayScreen::kSoundCursor);
                balance(split.kind());
            }
            yield();
        }
        nsPlayScreen::oneshot(nsPlayScreen::kSoundSelect);
        nsPlayScreen::enableMenu(false);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kAfterDecideFrames);
        nsPlayScreen::fade(1.0f, 0.0f, nsPlayScreen::kFadeSeconds);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
        style.setTunePower(static_cast<signed char>(std::clamp(split.power(), 0, 23)));
        style.setTuneHandling(static_cast<signed char>(std::clamp(split.handling(), 0, 23)));
        split_ = nullptr;
        nsPlayScreen::exit(0);
        return nullptr;
    }

private:
    clTuneSplit* split_ = nullptr;
};

} // namespace

int seqCarSetting() {
    tdSequence& seq = nsPlayScreen::seq();
    nsPlayScreen::title("１－２．セッティング画面");
    seq.main().getThreadManager()->createThread<clSeqCarSettingThread>(nullptr, nullptr);
    return seq.run("seqCarSetting");
}
