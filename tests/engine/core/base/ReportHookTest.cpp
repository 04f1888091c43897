#include "engine/core/base/kvReportHook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zuz::Core;

namespace {

struct Seen {
    int level;
    std::string text;
};
std::vector<Seen> gReports;
std::string gOutput;
int gFlushes = 0;
int gAnswer = 0;

int recordReport(int level, const char* format, va_list args) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    gReports.push_back({level, text});
    return gAnswer;
}

void recordOutput(const char* format, va_list args) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    gOutput += text;
}

void recordFlush() {
    ++gFlushes;
}

class ReportHook : public ::testing::Test {
protected:
    void SetUp() override {
        gReports.clear();
        gOutput.clear();
        gFlushes = 0;
        gAnswer = 0;
        // No hook at all: the standard streams, whether or not a report service is linked in.
        kvSetReportHooks({});
    }
    void TearDown() override { kvSetReportHooks({}); }
};

} // namespace

TEST_F(ReportHook, WithoutAServiceReportsGoToStandardErrorWithTheirLevel) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(0, kvHookReport(kReportHookError, "pool %s is full", "Main"));
    EXPECT_EQ(0, kvHookReport(kReportHookWarning, "%d blocks left", 3));
    EXPECT_EQ(0, kvHookReport(kReportHookNotice, "closed"));
    EXPECT_EQ("ERROR: pool Main is full\nWARNING: 3 blocks left\nNOTICE: closed\n",
              ::testing::internal::GetCapturedStderr());

    ::testing::internal::CaptureStdout();
    kvHookOutput("%s=%d\n", "count", 7);
    kvHookFlush();
    EXPECT_EQ("count=7\n", ::testing::internal::GetCapturedStdout());
}

TEST_F(ReportHook, AnInstalledServiceGetsTheFormattedTextAndItsAnswerComesBack) {
    kvReportHooks hooks;
    hooks.report = &recordReport;
    hooks.output = &recordOutput;
    hooks.flush = &recordFlush;
    kvSetReportHooks(hooks);

    gAnswer = 2;
    EXPECT_EQ(2, kvHookReport(kReportHookWarning, "%s at %d", "leak", 42));
    kvHookOutput("a%c", 'b');
    kvHookOutput("%s", "c");
    kvHookFlush();

    ASSERT_EQ(1u, gReports.size());
    EXPECT_EQ(kReportHookWarning, gReports[0].level);
    EXPECT_EQ("leak at 42", gReports[0].text);
    EXPECT_EQ("abc", gOutput);
    EXPECT_EQ(1, gFlushes);
}

TEST_F(ReportHook, AServiceLeftOutKeepsTheStandardStreamForIt) {
    kvReportHooks hooks;
    hooks.output = &recordOutput;
    kvSetReportHooks(hooks);

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(0, kvHookReport(kReportHookError, "still %s", "heard"));
    EXPECT_EQ("ERROR: still heard\n", ::testing::internal::GetCapturedStderr());
    kvHookOutput("x");
    EXPECT_EQ("x", gOutput);
    EXPECT_TRUE(gReports.empty());
}
