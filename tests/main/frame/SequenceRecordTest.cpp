// The sequence record builds its application object and runs a screen only through the steps the
// application installs: a stand-in application runs screens with nothing of the real one linked.
#include "main/frame/teSequence.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct stStandIn {
    std::vector<std::string> steps;
    int frames = 0;
    int endAt = 3; // the frame on which the screen sets its exit code
    int delay = 0;
};
using tdRecord = teSequence<stStandIn>;

const tdRecord::stApplication kStandIn = {
    [](std::optional<stStandIn>& slot) {
        slot.emplace();
        slot->steps.push_back("make");
    },
    [](stStandIn& m, const char* name) { m.steps.push_back(std::string("entered ") + name); },
    [](stStandIn& m) { m.steps.push_back("before"); },
    [](stStandIn& m) {
        m.steps.push_back("frame");
        if (++m.frames == m.endAt)
            tdRecord::getInstance()->exit(7, m.delay);
        return 0;
    },
    [](stStandIn& m) { m.steps.push_back("after"); },
};

} // namespace

TEST(SequenceRecordDeathTest, UsedBeforeAnApplicationIsInstalledStopsWithAMessage) {
    EXPECT_DEATH(tdRecord::getInstance(), "before the application was installed");
}

TEST(SequenceRecord, BuildsTheApplicationObjectOnceThroughTheInstalledSteps) {
    tdRecord::install(&kStandIn);
    tdRecord* const record = tdRecord::getInstance();
    ASSERT_TRUE(record->hasMain());
    EXPECT_EQ(tdRecord::getInstance(), record);
    EXPECT_EQ(record->main().steps, std::vector<std::string>{"make"});
    EXPECT_EQ(record->m_exit_code, 0); // the record's own fields are zero until a screen starts
    tdRecord::destroy();
    EXPECT_EQ(tdRecord::peekInstance(), nullptr);
}

TEST(SequenceRecord, RunsAScreenThroughTheInstalledStepsUntilItsCodeAndDelayRunOut) {
    tdRecord::install(&kStandIn);
    tdRecord* const record = tdRecord::getInstance();
    struct {
        const char* what;
        int delay;
        bool quit;
        int code;
        int frames;
    } cases[] = {
        {"a code without delay ends after its frame", 0, false, 7, 3},
        {"a delay runs that many frames more", 2, false, 7, 5},
        {"a quit request ends the screen with 1 before its first frame", 0, true, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stStandIn& app = record->main();
        app.steps.clear();
        app.frames = 0;
        app.delay = c.delay;
        record->m_quit = c.quit ? 1 : 0;
        EXPECT_EQ(record->run("screen"), c.code);
        std::vector<std::string> want = {"entered screen", "before"};
        want.insert(want.end(), c.frames, "frame");
        want.push_back("after");
        EXPECT_EQ(app.steps, want);
        EXPECT_EQ(record->m_seq_frame_count, c.frames);
    }
    tdRecord::destroy();
}
