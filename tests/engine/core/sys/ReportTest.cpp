#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvFile.h"
#include "engine/core/io/kvOutput.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/io/kvReportHandler.h"
#include "engine/core/object/kvMetaObject.h"

#include <gtest/gtest.h>

#include "SysEngine.h"
#include "tests/support/TempFolder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace Zuz::Core;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

const std::string kNoTrace = "No stack trace available in this build.\n";

struct Captured {
    int result;
    std::string out;
    std::string err;
};

template <class F> Captured capture(F&& report) {
    CaptureStdout();
    CaptureStderr();
    const int result = report();
    return {result, GetCapturedStdout(), GetCapturedStderr()};
}

// The report state starts as before the engine reads its ini file.
class ReportTest : public SysEngineTest {
protected:
    void SetUp() override {
        SysEngineTest::SetUp();
        kvReportHandler::arkCoreExit();
    }
    void TearDown() override {
        kvReportHandler::arkCoreExit();
        kvReportHandler::_AssertOnErrors = true;
        kvOutput::setStandardOutFile(nullptr);
        kvOutput::setStandardErrorFile(nullptr);
        SysEngineTest::TearDown();
    }
};

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST_F(ReportTest, EachFreeFunctionPrintsItsTypeOnItsStream) {
    kvReportHandler::_ReportLevel = kvReportHandler::kDetail;
    struct Case {
        int (*report)(const char*, ...);
        const char* name;
        bool toError;
        bool trace;
        int result;
    } cases[] = {
        {kvReportInternalError, "INTERNAL ERROR", true, true, 1},
        {kvReportError, "ERROR", true, true, 1},
        {kvReportWarning, "WARNING", false, true, 0},
        {kvReportExperimental, "EXPERIMENTAL", false, false, 0},
        {kvReportDeprecated, "DEPRECATION", false, false, 0},
        {kvReportNotice, "NOTICE", false, false, 0},
        {kvReportInfo, "INFO", false, false, 0},
        {kvReportDetail, "DETAIL", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Captured got = capture([&] { return c.report("n=%d", 7); });
        const std::string line = std::string(c.name) + ": n=7\n";
        EXPECT_EQ(got.result, c.result);
        EXPECT_EQ(c.toError ? got.err : got.out, c.toError ? line + (c.trace ? kNoTrace : "") : line);
        EXPECT_EQ(c.toError ? got.out : got.err, c.toError ? "" : (c.trace ? kNoTrace : ""));
    }
}

TEST_F(ReportTest, InitialLevelDropsDetailAndErrorsFollowAssertSwitch) {
    Captured got = capture([] { return kvReportDetail("hidden"); });
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.out + got.err, "");

    got = capture([] { return kvReportInfo("x"); });
    EXPECT_EQ(got.out, "INFO: x\n");

    kvReportHandler::_AssertOnErrors = false;
    got = capture([] { return kvReportError("bad"); });
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.err, "ERROR: bad\n" + kNoTrace);
}

TEST_F(ReportTest, TextEndingInNewlineGivesEmptyLine) {
    const Captured got = capture([] { return kvReportNotice("done\n"); });
    EXPECT_EQ(got.out, "NOTICE: done\n\n");
}

TEST_F(ReportTest, NullHandlerDropsEverything) {
    kvReportHandler::_Handler = nullptr;
    const Captured got = capture([] { return kvReportError("x") + kvReportInfo("y"); });
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.out + got.err, "");
    EXPECT_EQ(kvErrorHandler::getErrorHandler()->reportError("z"), 0);
}

namespace {
std::string gSeen;
int gSeenType = -1;
int recordingHandler(int type, const char* text) {
    gSeen = text;
    gSeenType = type;
    return 2;
}
} // namespace

TEST_F(ReportTest, LongTextReachesHandlerCutTo4095) {
    kvReportHandler::_Handler = recordingHandler;
    const std::string longText(5000, 'a');
    EXPECT_EQ(kvReportWarning("%s", longText.c_str()), 2);
    EXPECT_EQ(gSeenType, kvReportHandler::kWarning);
    EXPECT_EQ(gSeen, std::string(4095, 'a'));

    EXPECT_EQ(kvErrorHandler::getErrorHandler()->reportInternalError("%s", longText.c_str()), 2);
    EXPECT_EQ(gSeenType, kvReportHandler::kInternalError);
    EXPECT_EQ(gSeen.size(), 4095u);
}

TEST_F(ReportTest, NamesAndLevelHelpers) {
    EXPECT_STREQ(kvReportHandler::convertReportTypeToString(8), "UNKNOWN");
    EXPECT_STREQ(kvReportHandler::convertReportTypeToString(-1), "UNKNOWN");
    EXPECT_STREQ(kvReportHandler::convertReportTypeToString(4), "DEPRECATION");
    EXPECT_EQ(kvReportHandler::convertEnumStringToReportType("kExperimental"), 1);
    EXPECT_EQ(kvReportHandler::convertEnumStringToReportType("kNotice"), 5);
    EXPECT_EQ(kvReportHandler::convertEnumStringToReportType("kdetail"), 1);
    kvReportHandler::setDefaultReportHandlerFunctionLevel(0);
    EXPECT_EQ(kvReportHandler::_ReportLevel, 1);
    kvReportHandler::setDefaultReportHandlerFunctionLevel(4);
    EXPECT_EQ(kvReportHandler::_ReportLevel, 4);
}

TEST_F(ReportTest, IniKeysSetLevelOnlyForTheListedNames) {
    struct Case {
        const char* text;
        int level;
    } cases[] = {{"kDetail", 7}, {"kExperimental", 3}, {"kError", 1}, {"kInternalError", 6}, {"KDETAIL", 6},
                 {"", 6},        {"kDeprecated", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        kvReportHandler::arkCoreExit();
        auto registry = adopt(kvRegistry::_instantiate());
        registry->setValue(kvRegistry::kCore, "defaultReportLevel", c.text);
        kvReportHandler::checkIniFile(registry.get());
        EXPECT_TRUE(kvReportHandler::_CoreInited);
        EXPECT_EQ(kvReportHandler::_ReportLevel, c.level);
    }

    auto registry = adopt(kvRegistry::_instantiate());
    registry->setValue(kvRegistry::kCore, "assertOnErrors", "false");
    registry->setValue(kvRegistry::kCore, "enableDialogBoxForStdErr", "yes");
    registry->setValue(kvRegistry::kCore, "enableDialogBoxForStdOut", "1");
    kvReportHandler::checkIniFile(registry.get());
    EXPECT_FALSE(kvReportHandler::_AssertOnErrors);
    EXPECT_TRUE(kvOutput::_UseDialogBoxForStdErr); // unreadable: default
    EXPECT_TRUE(kvOutput::_UseDialogBoxForStdOut);
    kvReportHandler::arkCoreExit();
    EXPECT_FALSE(kvReportHandler::_CoreInited);
    EXPECT_EQ(kvReportHandler::_ReportLevel, 6);
}

TEST_F(ReportTest, AttachedFileGetsCutCopyProcessStreamGetsAllWithoutFile) {
    const zz::test::TempFolder dir("kv_out");
    const std::string path = dir.file("out.txt");
    kvFile* file = kvFile::_instantiate();
    ASSERT_NE(file->fopen(path.c_str(), "w"), nullptr);
    kvOutput::setStandardOutFile(file);
    file->release(); // the output holds its own reference

    const std::string longText(5000, 'b');
    CaptureStdout();
    kvOutput::toStandardOut("%s", longText.c_str());
    kvOutput::flushStandardOut();
    EXPECT_EQ(GetCapturedStdout(), std::string(4095, 'b'));
    EXPECT_EQ(readAll(path), std::string(4095, 'b'));

    kvOutput::_PrintfForStdOut = false;
    CaptureStdout();
    kvOutput::toStandardOut("only file");
    kvOutput::flushStandardOut();
    EXPECT_EQ(GetCapturedStdout(), "");
    kvOutput::_PrintfForStdOut = true;
    EXPECT_EQ(readAll(path), std::string(4095, 'b') + "only file");

    kvOutput::_StdOut->fclose();
    kvOutput::setStandardOutFile(nullptr);
    CaptureStdout();
    kvOutput::toStandardOut("%s", longText.c_str());
    kvOutput::flushStandardOut();
    EXPECT_EQ(GetCapturedStdout(), longText);
}

TEST_F(ReportTest, ExperimentalClassesRunUnlessTheIniFileSaysNo) {
    kvRegistry* registry = kvRegistry::getMainRegistry();
    ASSERT_NE(registry, nullptr);
    const kvMetaObject* strings = kvMetaObject::findType("kvStringObj");
    const kvMetaObject* lists = kvMetaObject::findType("kvStringObjList");
    ASSERT_NE(strings, nullptr);
    ASSERT_NE(lists, nullptr);
    registry->setValue(registry->findSection("experimental", true), "kvStringObj", "false");
    EXPECT_FALSE(kvPromptAsExperimental(strings));
    EXPECT_TRUE(kvPromptAsExperimental(lists));
}
