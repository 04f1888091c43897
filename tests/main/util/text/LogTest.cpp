#include "main/util/text/clLog.h"

#include <gtest/gtest.h>

#include <string>
#include <syslog.h>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<int, std::string>> g_lines;

void capture(int level, const char* text) {
    g_lines.emplace_back(level, text);
}

class clLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        clLogBuf::setSink(capture);
    }
    void TearDown() override { clLogBuf::setSink(nullptr); }
};

} // namespace

TEST_F(clLogTest, FlushLogsUnfinishedText) {
    clLog log;
    log << "abc";
    EXPECT_TRUE(g_lines.empty());
    log << std::flush;
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0].first, LOG_DEBUG);
    EXPECT_EQ(g_lines[0].second, "abc");
}

TEST_F(clLogTest, NewlineAloneDoesNotSend) {
    clLog log;
    log << "one\ntwo\n";
    EXPECT_TRUE(g_lines.empty());
    log.flush();
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[0].second, "one");
    EXPECT_EQ(g_lines[1].second, "two");
}

TEST_F(clLogTest, EmptyFlushLogsNothingEmptyLineLogsEmptyMessage) {
    clLog log;
    log.flush();
    EXPECT_TRUE(g_lines.empty());
    log << "a\n\nb" << std::endl;
    ASSERT_EQ(g_lines.size(), 3u);
    EXPECT_EQ(g_lines[1].second, "");
    EXPECT_EQ(g_lines[2].second, "b");
}

TEST_F(clLogTest, PercentSignsAreNotInterpreted) {
    clLog log;
    log << "100%s %d %n" << std::endl;
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0].second, "100%s %d %n");
}

TEST_F(clLogTest, LevelResetsAfterSync) {
    clLog log;
    log.buf()->setLevel(LOG_ERR);
    log << "x" << std::endl;
    log << "y" << std::endl;
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[0].first, LOG_ERR);
    EXPECT_EQ(g_lines[1].first, LOG_DEBUG);
}

TEST_F(clLogTest, OverlongLineDoesNotSilenceTheLog) {
    clLog log;
    const std::string longLine(3000, 'x');
    log << "[seqMain] START" << '\n' << longLine << std::endl;
    EXPECT_TRUE(log.good());
    log << "after" << std::endl;
    EXPECT_TRUE(log.good());
    ASSERT_GE(g_lines.size(), 3u);
    EXPECT_EQ(g_lines.front().second, "[seqMain] START");
    EXPECT_EQ(g_lines.back().second, "after");
    std::string joined;
    for (std::size_t i = 1; i + 1 < g_lines.size(); ++i) {
        EXPECT_LE(g_lines[i].second.size(), 1024u);
        joined += g_lines[i].second;
    }
    EXPECT_EQ(joined, longLine);
}

TEST_F(clLogTest, ManyShortLinesBeyondTheBufferBeforeAFlush) {
    clLog log;
    for (int i = 0; i < 300; ++i)
        log << "line " << i << '\n';
    log.flush();
    ASSERT_EQ(g_lines.size(), 300u);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(g_lines[static_cast<std::size_t>(i)].second, "line " + std::to_string(i));
}
