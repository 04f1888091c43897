// The junction records' dumps: a title line, then one line per field, one row each.
#include "main/race/control/CConfigLoader.h"
#include "main/race/sys/VorqMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Line {
    int x;
    int y;
    std::string text;
    bool operator==(const Line&) const = default;
};
std::vector<Line> g_lines;

void collect(int x, int y, const char* text) {
    g_lines.push_back({x, y, text});
}

class DumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        Vorq::SetMesOutputSink(collect);
    }
    void TearDown() override { Vorq::SetMesOutputSink(nullptr); }
};

void PrintTo(const Line& l, std::ostream* os) {
    *os << "(" << l.x << "," << l.y << ") \"" << l.text << "\"";
}

TEST_F(DumpTest, JunctionBlock) {
    const SInfoJctBlockDisp block{EJctBlockId(12), EJctBlockId(3)};
    const std::vector<Line> expected = {
        {4, 10, "---<JctBlockInfo>---"},
        {4, 11, "eBehind = 12"},
        {4, 12, "eAhead  = 3"},
    };
    Vorq::Output_JctBlock(block, 4, 10);
    EXPECT_EQ(expected, g_lines);
    g_lines.clear();
    Vorq::Disp_JctBlock(block, 4, 10);
    EXPECT_EQ(expected, g_lines);
    g_lines.clear();
    Vorq::Print_JctBlock(block);
    ASSERT_EQ(3u, g_lines.size());
    EXPECT_EQ((Line{-127, -127, "---<JctBlockInfo>---"}), g_lines[0]);
    EXPECT_EQ("eAhead  = 3", g_lines[2].text);
}

TEST_F(DumpTest, JunctionSelect) {
    const S2DInfoJctSelect select{EJctState_Right, EAreaId(28), EAreaId(5), 1500.25f};
    const std::vector<Line> expected = {
        {0, 2, "---<JctSelect>---"}, {0, 3, "eJctState   = 3"},           {0, 4, "eLeftArea   = 28"},
        {0, 5, "eRightArea  = 5"},   {0, 6, "fDecideDist = 1500.250000"},
    };
    Vorq::Output_JctSelect(select, 0, 2);
    EXPECT_EQ(expected, g_lines);
    g_lines.clear();
    Vorq::Disp_JctSelect(select, 0, 2);
    EXPECT_EQ(expected, g_lines);
    g_lines.clear();
    Vorq::Print_JctSelect(select);
    ASSERT_EQ(5u, g_lines.size());
    EXPECT_EQ((Line{-127, -127, "---<JctSelect>---"}), g_lines[0]);
    EXPECT_EQ("fDecideDist = 1500.250000", g_lines[4].text);
}

TEST_F(DumpTest, NothingWithoutAReceiver) {
    Vorq::SetMesOutputSink(nullptr);
    Vorq::Print_JctSelect(S2DInfoJctSelect{});
    EXPECT_TRUE(g_lines.empty());
}

} // namespace
