// The screen driver run as a program: the widget screen headless, twice, with
// the same dump and shot bytes; a screen ending by itself; a screen stopped
// by the frame cap.
#include "tables/sprite/AnimeTable.h"
#include "tests/main/sprite/SpriteSupport.h"
#include "tests/support/Programs.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string driver() {
    return zz::test::binaryDir() + "/tools/screendriver/screendriver";
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ScreenDriver : public ::testing::Test {
protected:
    void SetUp() override {
        // The widgets' animations: 500 frames each, one part of image 700 per frame.
        std::filesystem::create_directories(m_folder.file("data/anime"));
        for (int id : {589, 595, 265, 89, 100, 264, 339, 158})
            sprite_test::writeFile(m_folder.file(sprite_anime_data_file[id]),
                                   sprite_test::framesOfOnePart(500, 700));
    }
    zz::test::RunResult run(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {driver(), "--chdir", m_folder.path()};
        argv.insert(argv.end(), args.begin(), args.end());
        return zz::test::runProgram(argv, zz::test::ErrorOutput::Captured);
    }
    zz::test::TempFolder m_folder{"screendriver"};
};

TEST_F(ScreenDriver, WidgetScreenIsStableAcrossRuns) {
    for (const char* n : {"1", "2"}) {
        const auto r = run({"--screen", "seqWidgetTest", "--frames", "400", "--dump",
                            m_folder.file(std::string("dump") + n), "--shot", "40", "--shots",
                            m_folder.file(std::string("shots") + n)});
        ASSERT_EQ(r.status, 0) << r.output;
    }
    const std::string dump = slurp(m_folder.file("dump1"));
    EXPECT_EQ(dump, slurp(m_folder.file("dump2")));
    const std::string shot = slurp(m_folder.file("shots1/seqWidgetTest-40.png"));
    ASSERT_GT(shot.size(), 8u);
    EXPECT_EQ(shot.substr(1, 3), "PNG");
    EXPECT_EQ(shot, slurp(m_folder.file("shots2/seqWidgetTest-40.png")));

    EXPECT_EQ(dump.rfind("screen seqWidgetTest\nframe 0\n", 0), 0u) << dump.substr(0, 200);
    EXPECT_NE(dump.find("anime id=589 frame=91 "), std::string::npos) << "the spin box slides";
    EXPECT_NE(dump.find("anime id=589 frame=160 "), std::string::npos) << "and is decided on item 1";
    EXPECT_NE(dump.find("text font=1 at=320.00,400.00 scale=1.00,1.00 z=0.000 \"WIDGETS ウィジェット\""),
              std::string::npos);
    EXPECT_NE(dump.find("sprite layer=0 image=707 "), std::string::npos) << "the fade's cover";
    EXPECT_EQ(dump.substr(dump.size() - 7), "exit 0\n");
}

TEST_F(ScreenDriver, EndsByItselfOrAtTheCap) {
    auto r = run({"--screen", "seqBoot", "--dump", m_folder.file("boot")});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("exit 0 after 31 frames"), std::string::npos) << r.output;
    r = run({"--screen", "seqBoot", "--frames", "10", "--dump", m_folder.file("capped")});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.output.find("cap 10: seqBoot did not end by itself"), std::string::npos) << r.output;
    const std::string dump = slurp(m_folder.file("capped"));
    EXPECT_NE(dump.find("frame 9\n"), std::string::npos);
    EXPECT_EQ(dump.find("frame 11\n"), std::string::npos);

    r = run({"--screen", "seqNoSuchScreen"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("no screen named seqNoSuchScreen"), std::string::npos);
}

TEST_F(ScreenDriver, RunsWithTheSimulatedBoards) {
    // Cabinet start: the I/O board and the card unit answer on pseudo-terminals.
    const auto r = run({"--screen", "seqBoot", "--sim", "--dump", m_folder.file("sim")});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("exit 0 after 31 frames"), std::string::npos) << r.output;
}

} // namespace
