// Scripted headless runs of the whole program: the chains of screens as the
// log of screens entered shows them.
#include "ArcadeProcess.h"

#include "main/app/chain/Chains.h"
#include "main/bookkeeping/stBookKeepingPimpl.h"
#include "main/frame/seqLeastScreen.h"
#include "main/testmode/clTestMode.h"
#include "main/util/lua/clLuaObject.h"
#include "main/util/store/clLuaRecordFile.h"

#include <gtest/gtest.h>

#include "tests/support/Programs.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct stScreen {
    int frame;
    std::string name;
};

class HeadlessRun : public ::testing::Test {
protected:
    void SetUp() override { m_dir = m_scratch.path(); }

    // Runs the program with a script; the screens entered, in order.
    std::vector<stScreen> run(const std::string& script, const std::vector<std::string>& args = {}) {
        nsArcadeProcess::writeText(m_dir / "input.script", script);
        fs::remove(m_dir / "screens");
        m_outcome = nsArcadeProcess::run(m_dir, args,
                                         {"ARCADE_INPUT_SCRIPT=" + (m_dir / "input.script").string(),
                                          "ARCADE_SCREEN_LOG=" + (m_dir / "screens").string()});
        std::vector<stScreen> screens;
        std::istringstream log(nsArcadeProcess::readText(m_dir / "screens"));
        stScreen s;
        while (log >> s.frame >> s.name)
            screens.push_back(s);
        return screens;
    }

    static std::vector<std::string> names(const std::vector<stScreen>& screens) {
        std::vector<std::string> out;
        for (const stScreen& s : screens)
            out.push_back(s.name);
        return out;
    }
    // The frame at which the n-th screen of that name began (-1 when none did).
    static int frameOf(const std::vector<stScreen>& screens, const std::string& name, int n = 0) {
        for (const stScreen& s : screens)
            if (s.name == name && n-- == 0)
                return s.frame;
        return -1;
    }

    zz::test::TempFolder m_scratch{"headless"};
    fs::path m_dir;
    nsArcadeProcess::stOutcome m_outcome;
};

using Names = std::vector<std::string>;

// Boot, the opening screens and the attract cycle up to its logo, where a
// credit (31) starts the play.
const Names kToCredit = {"seqBoot", "seqNotice", "seqCi", "seqPrologue", "seqAtructCi"};
// No card, the car, story chosen, its race and results, and no continue.
const Names kStoryCredit = {"seqCardHaveSelect", "seqCardCarTotalSelect",    "seqCardMissionSelect",
                            "seqModeSelect",     "seqStEnemyLevelSelect",    "seqStEnemyCharaSelect",
                            "seqCardErrorCheck", "seqStEnemyInformation",    "seqRaceStory",
                            "seqStPoem",         "seqStStoryModeClearBonus", "seqStUndefeatedBonus",
                            "seqMileageResult",  "seqCardBuySelect",         "seqContinue"};
const Names kGameOver = {"seqGameover", "seqGameoverLogo", "seqAtructCi"};

Names concat(std::initializer_list<Names> parts) {
    Names all;
    for (const Names& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Boot ends at once (frame 0); the logo of the attract cycle runs from frame 94.
constexpr int kCreditFrame = 100;

TEST_F(HeadlessRun, ACreditRunsStoryAndContinueOrGameOverAsScripted) {
    // First without a continue code: the continue question times out with 57.
    const auto plain = run("0 code 0\n100 code 31\n3000 code 1\n");
    ASSERT_EQ(m_outcome.status, 0) << m_outcome.err;
    const Names expected = concat({kToCredit, kStoryCredit, kGameOver});
    const Names plainNames = names(plain);
    ASSERT_GE(plainNames.size(), expected.size());
    EXPECT_EQ(Names(plainNames.begin(), plainNames.begin() + static_cast<long>(expected.size())), expected);
    const int continueAt = frameOf(plain, "seqContinue");
    ASSERT_GT(continueAt, kCreditFrame);
    EXPECT_EQ(frameOf(plain, "seqCardHaveSelect"), kCreditFrame + 1)
        << "31 with no delay ends the logo at once";

    struct stCase {
        const char* what;
        std::string script;
        Names expected;
    };
    const std::string head = "0 code 0\n" + std::to_string(kCreditFrame) + " code 31\n";
    const int later = continueAt + 2000;
    const std::vector<stCase> cases = {
        {"no continue (57)",
         head + std::to_string(continueAt) + " code 57\n" + std::to_string(later) + " code 1\n",
         concat({kToCredit, kStoryCredit, kGameOver})},
        // The second race: the card already holds its undefeated mark.
        {"continue (56): the story again",
         head + std::to_string(continueAt) + " code 56\n" + std::to_string(later) + " code 1\n",
         concat({kToCredit,
                 kStoryCredit,
                 {"seqStEnemyLevelSelect", "seqStEnemyCharaSelect", "seqCardErrorCheck",
                  "seqStEnemyInformation", "seqRaceStory", "seqStPoem", "seqStStoryModeClearBonus",
                  "seqMileageResult", "seqCardBuySelect", "seqContinue"},
                 kGameOver})},
        {"test switch in the race: the test mode ends the credit",
         head + std::to_string(frameOf(plain, "seqRaceStory") + 3) + " switch test\n" +
             std::to_string(later) + " code 1\n",
         concat({kToCredit,
                 Names(kStoryCredit.begin(), kStoryCredit.begin() + 9),
                 {"seqTestBeforeJob", "seqTestMode", "seqBoot", "seqVerDisp", "seqDebugMenu", "seqNotice"}})},
    };
    for (const stCase& c : cases) {
        const auto screens = run(c.script);
        EXPECT_EQ(m_outcome.status, 0) << c.what << "\n" << m_outcome.err;
        const Names got = names(screens);
        ASSERT_GE(got.size(), c.expected.size()) << c.what;
        EXPECT_EQ(Names(got.begin(), got.begin() + static_cast<long>(c.expected.size())), c.expected)
            << c.what;
    }
}

TEST_F(HeadlessRun, ShotsHoldOneValidPictureOfTheConfiguredSizePerScreenEntered) {
    fs::create_directories(m_dir / "data");
    nsArcadeProcess::writeText(m_dir / "data" / "config.lua", "SCREEN_XSIZE = 800\nSCREEN_YSIZE = 600\n");
    const fs::path shots = m_dir / "shots";
    nsArcadeProcess::writeText(m_dir / "input.script", "0 code 0\n100 code 31\n3000 code 1\n");
    m_outcome = nsArcadeProcess::run(m_dir, {},
                                     {"ARCADE_INPUT_SCRIPT=" + (m_dir / "input.script").string(),
                                      "ARCADE_SCREEN_LOG=" + (m_dir / "screens").string(),
                                      "ARCADE_SHOTS=" + shots.string()});
    ASSERT_EQ(m_outcome.status, 0) << m_outcome.err;
    std::istringstream log(nsArcadeProcess::readText(m_dir / "screens"));
    std::vector<std::string> expected;
    stScreen s;
    while (log >> s.frame >> s.name)
        expected.push_back(std::to_string(s.frame) + "-" + s.name + ".png");
    ASSERT_GT(expected.size(), 20u);
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(shots))
        written.push_back(entry.path().filename().string());
    std::sort(expected.begin(), expected.end());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, expected);
    for (const std::string& name : written) {
        const std::string path = (shots / name).string();
        const zz::test::RunResult check = zz::test::runProgram({ZZ_PNGCHECK, "-q", path});
        EXPECT_EQ(check.status, 0) << name << ": " << check.output;
        // The header chunk: width and height, big-endian, at bytes 16 and 20.
        const std::string bytes = nsArcadeProcess::readText(path);
        ASSERT_GT(bytes.size(), 24u) << name;
        auto be32 = [&bytes](size_t at) {
            return (unsigned(static_cast<unsigned char>(bytes[at])) << 24) |
                   (unsigned(static_cast<unsigned char>(bytes[at + 1])) << 16) |
                   (unsigned(static_cast<unsigned char>(bytes[at + 2])) << 8) |
                   unsigned(static_cast<unsigned char>(bytes[at + 3]));
        };
        EXPECT_EQ(bytes.substr(12, 4), "IHDR") << name;
        EXPECT_EQ(be32(16), 800u) << name;
        EXPECT_EQ(be32(20), 600u) << name;
    }
}

TEST_F(HeadlessRun, TheTestSwitchHeldAtBootRunsTheTestModeChainThenBootsAgain) {
    const auto screens = run("1 switch test\n600 code 1\n");
    EXPECT_EQ(m_outcome.status, 0) << m_outcome.err;
    const Names expected = {"seqBoot",      "seqTestBeforeJob", "seqTestMode", "seqBoot",     "seqVerDisp",
                            "seqDebugMenu", "seqNotice",        "seqCi",       "seqPrologue", "seqAtructCi"};
    const Names got = names(screens);
    ASSERT_GE(got.size(), expected.size());
    EXPECT_EQ(Names(got.begin(), got.begin() + static_cast<long>(expected.size())), expected);
    // Pressed in frame 1: 24 is set in frame 2, the boot's last.
    EXPECT_EQ(frameOf(screens, "seqTestBeforeJob"), 3);

    // In cabinet use (with arguments) there is no version screen and debug menu.
    const auto cabinet = run("1 switch test\n600 code 1\n", {"cabinet"});
    EXPECT_EQ(m_outcome.status, 0) << m_outcome.err;
    const Names cabinetExpected = {"seqBoot", "seqTestBeforeJob", "seqTestMode", "seqBoot", "seqNotice"};
    const Names cabinetGot = names(cabinet);
    ASSERT_GE(cabinetGot.size(), cabinetExpected.size());
    EXPECT_EQ(Names(cabinetGot.begin(), cabinetGot.begin() + 5), cabinetExpected);
}

TEST_F(HeadlessRun, ACodeWithADelayOf60LetsExactly60MoreFramesRunAndTheTestSwitchActsOnTheNextFrame) {
    const auto plain = run("0 code 0\n400 code 1\n");
    const int title = frameOf(plain, "seqTitle");
    ASSERT_GT(title, 0);
    // A code with delay 60 in the title's fifth frame: the next screen begins
    // 61 frames later (the frame that set it, then 60 more).
    const auto delayed = run("0 code 0\n" + std::to_string(title + 5) + " code 0 60\n900 code 1\n");
    EXPECT_EQ(m_outcome.status, 0);
    const int title2 = frameOf(delayed, "seqTitle");
    ASSERT_EQ(title2, title);
    EXPECT_EQ(frameOf(delayed, "seqRanking"), title + 5 + 61);

    // The test switch pressed in frame f ends the screen with 24 in frame f + 1.
    const int pressAt = title + 10;
    const auto tested = run("0 code 0\n" + std::to_string(pressAt) + " switch test\n900 code 1\n");
    EXPECT_EQ(m_outcome.status, 0);
    EXPECT_EQ(frameOf(tested, "seqTestBeforeJob"), pressAt + 2);
}

TEST_F(HeadlessRun, QuitEndsTheProgramOnlyInCabinetUse) {
    // In debug start (no arguments) 2 goes on; 1 always ends the program.
    auto screens = run("0 code 2\n40 code 1\n");
    EXPECT_EQ(m_outcome.status, 0);
    EXPECT_EQ(names(screens), (Names{"seqBoot", "seqNotice", "seqCi"}));
    screens = run("0 code 2\n40 code 1\n", {"cabinet"});
    EXPECT_EQ(m_outcome.status, 0);
    EXPECT_EQ(names(screens), (Names{"seqBoot"}));
    // An unknown code ends the program in debug start only.
    screens = run("0 code 777\n40 code 1\n");
    EXPECT_EQ(names(screens), (Names{"seqBoot"}));
    screens = run("0 code 777\n40 code 1\n", {"cabinet"});
    EXPECT_EQ(names(screens), (Names{"seqBoot", "seqNotice", "seqCi"}));
}

TEST_F(HeadlessRun, TheDebugKeyDoesNotEndTheProgram) {
    const auto screens = run("5 switch signal\n10 switch signal\n40 code 1\n");
    EXPECT_EQ(m_outcome.signal, 0) << "killed by " << strsignal(m_outcome.signal);
    EXPECT_EQ(m_outcome.status, 0);
    EXPECT_EQ(names(screens), (Names{"seqBoot", "seqNotice"}));
}

TEST_F(HeadlessRun, WithoutACardInTheDeviceTheFinalEjectEndsAtOnce) {
    const auto screens = run("0 code 0\n100 code 31\n3000 code 1\n");
    EXPECT_EQ(m_outcome.status, 0);
    // No card unit here: the eject has nothing to show and runs no frame, so the
    // game over follows the continue question directly.
    const Names got = names(screens);
    EXPECT_EQ(std::count(got.begin(), got.end(), "seqCardEject"), 0);
    const auto over = std::find(got.begin(), got.end(), "seqGameover");
    ASSERT_NE(over, got.end());
    ASSERT_NE(over, got.begin());
    EXPECT_EQ(*(over - 1), "seqContinue");
}

TEST_F(HeadlessRun, ABadScriptIsRefusedWithItsLine) {
    run("0 code 0\n10 swtich test\n");
    EXPECT_EQ(m_outcome.status, 2);
    EXPECT_NE(m_outcome.err.find("line 2"), std::string::npos) << m_outcome.err;
    run("0 switch nosuchswitch\n");
    EXPECT_EQ(m_outcome.status, 2);
    EXPECT_NE(m_outcome.err.find("unknown switch"), std::string::npos) << m_outcome.err;
}

TEST_F(HeadlessRun, AMissingConfigurationIsReportedAndTheProgramRuns) {
    run("0 code 1\n");
    EXPECT_EQ(m_outcome.status, 0);
    EXPECT_NE(m_outcome.err.find("config.lua is missing"), std::string::npos) << m_outcome.err;
    fs::create_directories(m_dir / "data");
    nsArcadeProcess::writeText(m_dir / "data" / "config.lua", "SCREEN_XSIZE = 800 os.exit(7)\n");
    run("0 code 1\n");
    EXPECT_EQ(m_outcome.status, 0);
    EXPECT_NE(m_outcome.err.find("not a readable configuration"), std::string::npos) << m_outcome.err;
}

// A fresh machine: the store root does not exist. The program makes it with
// every folder of the store, owner-only, and after a credited game (the
// README's script) the records are on disk and read back whole.
TEST_F(HeadlessRun, AFreshMachineGetsItsStoreFromACreditedGame) {
    const fs::path store = m_dir / "new-disk" / "store";
    nsArcadeProcess::writeText(m_dir / "input.script", "0 code 0\n100 code 31\n3000 code 1\n");
    m_outcome = nsArcadeProcess::run(m_dir, {},
                                     {"ARCADE_STORE_ROOT=" + store.string(),
                                      "ARCADE_INPUT_SCRIPT=" + (m_dir / "input.script").string(),
                                      "ARCADE_SCREEN_LOG=" + (m_dir / "screens").string()});
    ASSERT_EQ(m_outcome.status, 0) << m_outcome.err;
    EXPECT_NE(nsArcadeProcess::readText(m_dir / "screens").find(" seqGameover\n"), std::string::npos);
    EXPECT_EQ(m_outcome.err.find("save failed"), std::string::npos) << m_outcome.err;
    for (const fs::path& folder : {store, store / "card", store / "target"}) {
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
    }

    stBookKeepingPimpl books;
    const clLuaRecordFile::stLoad read =
        clLuaRecordFile({(store / "bookkeeping.lua").string(), (store / "bookkeeping.tmp").string(),
                         (store / "bookkeeping.bak").string()},
                        "")
            .load(books, false);
    EXPECT_EQ(read.source, clLuaRecordFile::kFile);
    EXPECT_TRUE(read.notes.empty());
    const auto index = clLuaObject::fromDataFile((store / "cardbackup.lua").string());
    ASSERT_TRUE(index && !index->failed());
    double priority = -1;
    EXPECT_TRUE(index->getNumber("Priority0", priority));
    stTestModePimpl settings;
    EXPECT_TRUE(
        clLuaRecordFile(clTestMode::filePaths((store / "testmode.lua").string()), "").loadFile(settings));
}

} // namespace
