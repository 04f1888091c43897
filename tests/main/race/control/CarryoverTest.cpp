// The story carry-over file: its text layout, and planted or damaged files.
#include "main/race/control/SCarryover.h"
#include "main/race/course/StageData.h"
#include "main/util/text/clLog.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Vorq;

namespace {

void Quiet(int, const char*) {}

class Carryover : public ::testing::Test {
protected:
    void SetUp() override { clLogBuf::setSink(Quiet); }
    void TearDown() override { clLogBuf::setSink(nullptr); }
    void Plant(const std::string& text) { std::ofstream(path) << text; }
    static SCarryover Sample() {
        SCarryover c;
        c.SetDefault();
        c.eStage = EStage_Free_Metro;
        c.TravelDist = 4500000.0f;
        c.RemainDist = 3000000.5f;
        c.RestTime = 123.25f;
        c.TotalTime = 150.0f;
        c.eView = 1;
        c.bExistAry[0] = c.bExistAry[1] = true;
        c.FirstPointAry[0] = {2, pAreaAry[EAreaId(AreaName_To_AreaId("TkC1_In"))], 1500000.0f, 8000000.0f,
                              -2700.0f};
        c.FirstPointAry[1] = {2, pAreaAry[EAreaId(AreaName_To_AreaId("TkC1_In"))], 1490000.0f, 8000000.0f,
                              2700.0f};
        c.fSpeedAry[0] = 33333.0f;
        c.fSpeedAry[1] = 30000.0f;
        return c;
    }
    zz::test::TempFolder folder{"carryover"};
    std::string dir = folder.path(), path = folder.file("VorqCarryover.txt");
};

const char* kGood =
    "Free_Metro\n"
    "4500000.000000\n"
    "3000000.500000\n"
    "123.250000\n"
    "150.000000\n"
    "1\n"
    "    true,\t{ 2, TkC1_In,  1500000.000000, 8000000.000000,  -2700.000000 }, 33333.000000 \n"
    "    true,\t{ 2, TkC1_In,  1490000.000000, 8000000.000000,  2700.000000 }, 30000.000000 \n"
    "    false,\t{ 0, NULL,  0.000000, 0.000000,  0.000000 }, 1.000000 \n"
    "    false,\t{ 0, NULL,  0.000000, 0.000000,  0.000000 }, 1.000000 \n";

} // namespace

TEST_F(Carryover, WritesTheTextLayoutLineByLine) {
    ASSERT_TRUE(Sample().Save(path.c_str()));
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), kGood);
}

TEST_F(Carryover, ReadsAGoodFile) {
    Plant(kGood);
    SCarryover c;
    c.SetDefault();
    ASSERT_TRUE(c.Load(path.c_str()));
    EXPECT_EQ(c.eStage, EStage_Free_Metro);
    EXPECT_EQ(c.RemainDist, 3000000.5f);
    EXPECT_EQ(c.eView, 1);
    EXPECT_TRUE(c.bExistAry[1]);
    EXPECT_FALSE(c.bExistAry[2]);
    EXPECT_EQ(c.FirstPointAry[1].pArea, pAreaAry[AreaName_To_AreaId("TkC1_In")]);
    EXPECT_EQ(c.FirstPointAry[0].fPX, -2700.0f);
    EXPECT_EQ(c.fSpeedAry[3], 1.0f);
}

TEST_F(Carryover, ViewIsClampedAndAnotherStageStillLoads) {
    std::string t = kGood;
    t.replace(t.find("\n1\n"), 3, "\n5\n");
    t.replace(0, 10, "Free_Osaka");
    Plant(t);
    SCarryover c;
    c.SetDefault();
    ASSERT_TRUE(c.Load(path.c_str()));
    EXPECT_EQ(c.eView, 1);
    EXPECT_EQ(c.eStage, EStage_Free_Osaka);
}

TEST_F(Carryover, PlantedOrDamagedFilesAreRejectedAndLeaveTheRecord) {
    struct Case {
        const char* what;
        std::string from, to;
    } cases[] = {
        {"NaN distance", "3000000.500000", "nan"},
        {"infinite time", "123.250000", "inf"},
        {"huge distance", "4500000.000000", "1e30"},
        {"huge lateral offset", "-2700.000000", "-9e9"},
        {"distance beyond the area", "1500000.000000", "99999999999.0"},
        {"unknown area of an existing car", "{ 2, TkC1_In,  1490000", "{ 2, Nowhere,  1490000"},
        {"missing value", ", 33333.000000 \n", " \n"},
        {"extra value", "150.000000\n", "150.000000 7\n"},
        {"missing line", "    false,\t{ 0, NULL,  0.000000, 0.000000,  0.000000 }, 1.000000 \n", ""},
        {"trailing line", "", "    true,\t{ 0, NULL, 0, 0, 0 }, 1\n"},
        {"negative area index", "{ 2, TkC1_In,  1500000", "{ -3, TkC1_In,  1500000"},
    };
    for (const Case& c : cases) {
        std::string t = kGood;
        if (c.from.empty())
            t += c.to;
        else
            t.replace(t.find(c.from), c.from.size(), c.to);
        Plant(t);
        SCarryover r;
        r.SetDefault();
        r.RestTime = 77.0f;
        EXPECT_FALSE(r.Load(path.c_str())) << c.what;
        EXPECT_EQ(r.RestTime, 77.0f) << c.what;
        EXPECT_EQ(r.eStage, EStage_NONE) << c.what;
    }
    std::remove(path.c_str());
    SCarryover r;
    r.SetDefault();
    EXPECT_FALSE(r.Load(path.c_str()));
}

TEST_F(Carryover, SaveIntoAMissingFolderFailsAndKeepsTheOldFile) {
    EXPECT_FALSE(Sample().Save((dir + "/missing/VorqCarryover.txt").c_str()));
    Plant("old");
    SCarryover c = Sample();
    c.FirstPointAry[3].pArea = nullptr;
    ASSERT_TRUE(c.Save(path.c_str()));
    SCarryover back;
    back.SetDefault();
    EXPECT_TRUE(back.Load(path.c_str()));
}

TEST_F(Carryover, SaveIntoAFolderThatCannotBeWrittenFailsAndKeepsTheOldFile) {
    Plant(kGood);
    SCarryover c = Sample();
    c.RestTime = 5.0f;
    // The folder cannot take the temporary file; root writes anyway, so the
    // temporary name is taken by a folder instead.
    ASSERT_EQ(::chmod(dir.c_str(), 0500), 0);
    const std::string temp = path + ".tmp";
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ::chmod(dir.c_str(), 0700);
        ASSERT_EQ(::mkdir(temp.c_str(), 0700), 0);
    }
    EXPECT_FALSE(c.Save(path.c_str()));
    ::chmod(dir.c_str(), 0700);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), kGood);
    // Nothing but the old file (and the planted folder) is left.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    const std::vector<std::string> left =
        asRoot ? std::vector<std::string>{"VorqCarryover.txt", "VorqCarryover.txt.tmp"}
               : std::vector<std::string>{"VorqCarryover.txt"};
    EXPECT_EQ(names, left);
    ::rmdir(temp.c_str());
}

// The default file lies in a shared folder: a link planted at the temporary
// name is not followed (the file it names keeps its content).
TEST_F(Carryover, SaveDoesNotFollowALinkAtTheTemporaryName) {
    const std::string victim = dir + "/victim";
    std::ofstream(victim) << "keep";
    const std::string temp = path + ".tmp";
    ASSERT_EQ(::symlink(victim.c_str(), temp.c_str()), 0);
    EXPECT_TRUE(Sample().Save(path.c_str()));
    std::ifstream in(victim);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "keep");
    std::ifstream saved(path);
    std::stringstream written;
    written << saved.rdbuf();
    EXPECT_EQ(written.str(), kGood);
    ::unlink(temp.c_str());
    ::unlink(victim.c_str());
}

TEST_F(Carryover, PathIsASetting) {
    unsetenv("ARCADE_CARRYOVER_FILE");
    EXPECT_EQ(CarryoverPath(), "/tmp/VorqCarryover.txt");
    setenv("ARCADE_CARRYOVER_FILE", path.c_str(), 1);
    EXPECT_EQ(CarryoverPath(), path);
    unsetenv("ARCADE_CARRYOVER_FILE");
}
