// The headless race runner as a developer runs it: a play text in, a trace and a summary out.
#include "main/util/system/nsProcess.h"
#include "tests/support/Programs.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* kTimeAttack = R"(GameMode
TimeAttack
ConfigMyCar
BNR34
23
23
AT
3rd
true
true
false
ConfigRaceField
TA_HakoneBack
Both
HkForToBack
390
8690
0
ConfigTimeAttack
false
NZE121
)";

class RaceRun : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ARCADE_DATA_DIR", (std::string(ZZ_SOURCE_DIR) + "/data").c_str(), 1);
        setenv("ARCADE_CARRYOVER_FILE", (dir / "carry.txt").c_str(), 1);
    }

    std::string Write(const std::string& name, const std::string& text) {
        const std::string p = (dir / name).string();
        std::ofstream(p) << text;
        return p;
    }
    static std::string Read(const std::string& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), RACERUN_PATH);
        nsProcess::stOptions o;
        o.quiet = true;
        const nsProcess::stResult r = nsProcess::run(args, o);
        return r.exited ? r.status : -1;
    }

    zz::test::TempFolder folder{"racerun"};
    std::filesystem::path dir = folder.path();
};

} // namespace

TEST_F(RaceRun, DrivesAPlayTextToTheGoalAndWritesTraceAndSummary) {
    const std::string cfg = Write("play.txt", kTimeAttack);
    const std::string trace = (dir / "trace.txt").string(), sum = (dir / "sum.txt").string();
    ASSERT_EQ(Run({"--config", cfg, "--speed", "170", "--trace", trace, "--summary", sum}), 0);
    const std::string s = Read(sum);
    EXPECT_NE(s.find("state Goal\n"), std::string::npos) << s;
    EXPECT_NE(s.find("goal 1\n"), std::string::npos) << s;
    std::istringstream lines(Read(trace));
    std::string line, last;
    int n = 0;
    while (std::getline(lines, line)) {
        ++n;
        last = line;
    }
    EXPECT_NE(s.find("frames " + std::to_string(n) + "\n"), std::string::npos);
    EXPECT_NE(last.find(" Goal "), std::string::npos) << last;
    // the same run again gives the same trace
    const std::string sum2 = (dir / "sum2.txt").string();
    ASSERT_EQ(Run({"--config", cfg, "--speed", "170", "--summary", sum2}), 0);
    EXPECT_EQ(Read(sum2), s);
}

TEST_F(RaceRun, AScriptDrivesTheCarAndBadScriptsAreRefused) {
    const std::string cfg = Write("play.txt", kTimeAttack);
    const std::string script = Write("drive.txt", "# frame steer gas brake gear\n1 0 0 0 -1\n300 0 1 0 0\n");
    const std::string sum = (dir / "sum.txt").string();
    ASSERT_EQ(
        Run({"--config", cfg, "--drive", "script", "--script", script, "--frames", "600", "--summary", sum}),
        0);
    EXPECT_NE(Read(sum).find("state Run\n"), std::string::npos);
    const char* bad[] = {"10 0 0 0\n", "10 2 0 0 0\n", "10 0 0 0 0\n5 0 0 0 0\n", "x 0 0 0 0\n",
                         "10 0 0 0 0 7\n"};
    for (const char* text : bad) {
        const std::string b = Write("bad.txt", text);
        EXPECT_EQ(Run({"--config", cfg, "--drive", "script", "--script", b}), 1) << text;
    }
}

TEST_F(RaceRun, BadArgumentsAndMissingFilesAreErrors) {
    const std::string cfg = Write("play.txt", kTimeAttack);
    EXPECT_EQ(Run({"--config", (dir / "none.txt").string()}), 1);
    EXPECT_EQ(Run({"--config", cfg, "--drive", "fly"}), 2);
    EXPECT_EQ(Run({"--config", cfg, "--frames", "0"}), 2);
    EXPECT_EQ(Run({"--config", cfg, "--speed", "nan"}), 2);
    EXPECT_EQ(Run({"--config", cfg, "--seed", "12abc"}), 2);
    EXPECT_EQ(Run({"--config"}), 2);
    EXPECT_EQ(Run({"--config", cfg, "--trace", (dir / "no" / "such" / "trace.txt").string()}), 1);
}

// A play text naming a stage or a game mode the race does not know is refused with a message and a
// failing status, at once: no crash, no race of tens of thousands of frames.
TEST_F(RaceRun, UnknownStageOrGameModeIsRefused) {
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {replaced(kTimeAttack, "TA_HakoneBack", "TA_NoSuchPass"),
         "racerun: race set-up refused: unknown stage"},
        {replaced(kTimeAttack, "TimeAttack\nConfigMyCar", "Rally\nConfigMyCar"),
         "racerun: no known game mode"},
    };
    for (const auto& c : cases) {
        const std::string cfg = Write("play.txt", c.text);
        const std::string sum = (dir / "sum.txt").string();
        std::filesystem::remove(sum);
        const zz::test::RunResult r = zz::test::runProgram({RACERUN_PATH, "--config", cfg, "--summary", sum},
                                                           zz::test::ErrorOutput::Captured);
        EXPECT_EQ(r.status, 1) << c.message << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_FALSE(std::filesystem::exists(sum)); // no summary of a race that did not run
    }
}
