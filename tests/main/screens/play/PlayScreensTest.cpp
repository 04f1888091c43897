// The play screens run whole: through the screen driver for what they do
// without input (their exit codes and frame counts), and on the application
// object built in this process where a menu press is part of the case (a
// thread ahead of the screen's own presses the menu switches at given frames).
#include "main/screens/play/PlayScreens.h"
#include "main/frame/clNPThreadManager.h"
#include "main/io/clCoin.h"
#include "main/io/clMenuInput.h"
#include "main/workspace/clWorkSpace.h"
#include "tests/main/frame/FrameFixture.h"
#include "tests/support/Programs.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Frames of the standard menu fade and of the pause after a decision.
constexpr int kFade = 10;
constexpr int kAfterDecide = 30;

std::string driver() {
    return zz::test::binaryDir() + "/tools/screendriver/screendriver";
}

TEST(PlayScreensDriven, WithoutInputEachScreenEndsWithItsOwnCode) {
    const zz::test::TempFolder folder("play-screens");
    struct {
        const char* screen;
        std::string ending;
    } const cases[] = {
        // The 901st choosing frame decides story, then the decision's pause and the fade.
        {"seqModeSelect", "exit 49 after " + std::to_string(kFade + 901 + kAfterDecide + kFade) + " frames"},
        // Ten seconds, the 31 grace frames, the pause and the fade: no.
        {"seqContinue", "exit 57 after "},
        // No card in the device: nothing is shown.
        {"seqCardEject", "exit 0 after 0 frames"},
        {"seqCardEjectAndCreate", "exit 0 after 0 frames"},
        {"seqGameover", "exit 0 after " + std::to_string(180 + kFade + 1) + " frames"},
        // The winner's message for 120 frames, then the fade.
        {"seqYourTargetLose", "exit 0 after " + std::to_string(120 + kFade + 1) + " frames"},
        // 300 frames between the fades, whatever happens.
        {"seqYourTargetMake", "exit 0 after " + std::to_string(kFade + 300 + kFade + 1) + " frames"},
        // A target record without a loss has no one to take revenge on.
        {"seqRevengeSelect", "exit 0 after 0 frames"},
        // No new friend: nothing to show.
        {"seqAddFriend", "exit 0 after 1 frames"},
        // No distance to count: the fade, the 299-frame hold and the fade.
        {"seqMileageResult", "exit 0 after " + std::to_string(kFade + 299 + kFade + 1) + " frames"},
        // Ten seconds to choose, refuse taken; no versus to join.
        {"seqJoinModeSelect",
         "exit 0 after " + std::to_string(kFade + 600 + kAfterDecide + kFade) + " frames"},
        {"seqJoinSelect", "exit 0 after " + std::to_string(kFade + 600 + kAfterDecide + kFade) + " frames"},
        // Ten seconds after the fade in, then the fade out.
        {"seqLvUp", "exit 0 after " + std::to_string(kFade + 600 + kFade) + " frames"},
        // No new title and no present title: nothing to offer.
        {"seqTitleSelect", "exit 0 after 1 frames"},
        // The 901st choosing frame takes morning; its frame ends before the pause.
        {"seqStdDayTimeSelect",
         "exit 0 after " + std::to_string(kFade + 901 + 1 + kAfterDecide + kFade) + " frames"},
        // Ten seconds, then the current split is taken.
        {"seqCarSetting", "exit 0 after " + std::to_string(kFade + 600 + kAfterDecide + kFade) + " frames"},
    };
    for (const auto& c : cases) {
        const auto r = zz::test::runProgram(
            {driver(), "--chdir", folder.path(), "--screen", c.screen, "--frames", "2000"},
            zz::test::ErrorOutput::Captured);
        EXPECT_EQ(r.status, 0) << c.screen << ": " << r.output;
        EXPECT_NE(r.output.find(c.ending), std::string::npos)
            << c.screen << ": " << r.output.substr(r.output.size() > 1500 ? r.output.size() - 1500 : 0);
    }
}

// Presses menu switches at frames of the screen that runs after it is made.
class clPressThread : public clNPThread {
public:
    enum emPress { kButton, kRight, kLeft };
    explicit clPressThread(std::map<int, emPress> presses) : m_presses(std::move(presses)) {}
    void* run(void*) override {
        for (int frame = 0;; ++frame) {
            const auto it = m_presses.find(frame);
            clMenuInput* menu = teSingleton<clMenuInput>::sm_instance;
            if (it != m_presses.end() && menu) {
                if (it->second == kButton)
                    menu->m_button = 1;
                else
                    menu->m_move = it->second == kRight ? 1 : -1;
            }
            yield();
        }
    }

private:
    std::map<int, emPress> m_presses;
};

class PlayScreens : public FrameTest {
protected:
    void pressAt(std::map<int, clPressThread::emPress> presses) {
        if (!teSingleton<clMenuInput>::sm_instance)
            clMenuInput::create();
        pool().createThread<clPressThread>(nullptr, nullptr, std::move(presses));
    }
    clWorkSpace& work() { return *app().getWorkSpace(); }
};

TEST_F(PlayScreens, ContinueInFreePlayTakesAPressAsYes) {
    app();
    clCoin::getInstance()->setFreePlay(true);
    pressAt({{30, clPressThread::kButton}});
    EXPECT_EQ(seqContinue(), 56);
    // Decided in frame 30; then the pause and the fade.
    EXPECT_EQ(seq()->m_seq_frame_count, 30 + kAfterDecide + kFade + 1);
}

TEST_F(PlayScreens, ModeSelectMapsTheChosenItemToItsModeAndStoresIt) {
    // Without a card: story, Ten, time attack.
    pressAt({{20, clPressThread::kRight},
             {25, clPressThread::kRight},
             {30, clPressThread::kRight},
             {35, clPressThread::kButton}});
    EXPECT_EQ(seqModeSelect(), 52);
    EXPECT_EQ(work().getModeSelect(), 52);
    EXPECT_EQ(modeCodeOf(1, true), 50);
    EXPECT_EQ(modeCodeOf(1, false), 51);
}

TEST_F(PlayScreens, CarSettingWithTwoPressesChangesTheCardOnce) {
    clCarStyle& style = work().getPlayerWork().getCard().car_;
    style.tune_power_ = 11;
    style.tune_handling_ = 10;
    pressAt({{20, clPressThread::kRight}, {40, clPressThread::kRight}, {60, clPressThread::kButton}});
    EXPECT_EQ(seqCarSetting(), 0);
    EXPECT_EQ(style.getTunePower().get(), 10);
    EXPECT_EQ(style.getTuneHandling().get(), 11);
}

TEST_F(PlayScreens, TimeOfDayChosenIsStoredWithATrackOfTheCardsDisc) {
    work().setModeSelect(clWorkSpace::kModeTimeAttack);
    work().setRaceBgm(12345);
    pressAt({{20, clPressThread::kRight}, {30, clPressThread::kButton}});
    EXPECT_EQ(seqStdDayTimeSelect(), 0);
    EXPECT_EQ(work().getDayTimeSelect(), 1);
    EXPECT_NE(work().getRaceBgm(), 12345);
}

TEST_F(PlayScreens, LevelUpEndsOnTheSecondPressAndShowsClassPicturesByClass) {
    // The first press only skips to the held picture.
    pressAt({{20, clPressThread::kButton}, {40, clPressThread::kButton}});
    EXPECT_EQ(seqLvUp(), 0);
    EXPECT_EQ(seq()->m_seq_frame_count, 40 + kFade + 1);
    EXPECT_NE(getFontImageID(0).first, 0);
    EXPECT_NE(getFontImageID(0).first, getFontImageID(0).second);
    EXPECT_EQ(getFontImageID(-1), getFontImageID(0));
    EXPECT_EQ(getFontImageID(50), getFontImageID(46));
    EXPECT_NE(getFontImageID(46), getFontImageID(0));
}

TEST_F(PlayScreens, TitleSelectWritesAPresentTitleTakenOnRowZero) {
    clK3V9Card& card = work().getPlayerWork().getCard();
    card.has_present_title_ = true;
    card.present_title_ = 5;
    card.overhaul_ = 60;
    card.renewal_ = 1;
    const clEffTitleType present = card.getPresentTitle();
    ASSERT_FALSE(present == card.title_);
    pressAt({{5, clPressThread::kButton}});
    EXPECT_EQ(seqTitleSelect(), 0);
    EXPECT_TRUE(card.title_ == present);

    // Kept by a time-out: the card keeps its title.
    const clEffTitleType held(3);
    card.title_ = held;
    EXPECT_EQ(seqTitleSelect(), 0);
    EXPECT_TRUE(card.title_ == held);
}

TEST_F(PlayScreens, MileageWithoutACardInTheDeviceLeavesTheCardsPlaysAlone) {
    clK3V9Card& card = work().getPlayerWork().getCard();
    card.overhaul_ = 42;
    pressAt({{15, clPressThread::kButton}});
    EXPECT_EQ(seqMileageResult(), 0);
    EXPECT_EQ(card.overhaul_.get(), 42);
    // The press ends the hold after its frame.
    EXPECT_EQ(seq()->m_seq_frame_count, 15 + 1 + kFade + 1);
}

TEST_F(PlayScreens, AWatcherCodeIsReturnedAndStoredAsTheMode) {
    script("50 code 53\n");
    pressAt({});
    EXPECT_EQ(seqModeSelect(), 53);
    EXPECT_EQ(work().getModeSelect(), 53);
}

} // namespace
