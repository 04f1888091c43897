#include "main/testmode/clTestMode.h"
#include "main/util/system/nsProcess.h"

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The file a fresh cabinet writes: every key at its default, in the file's order.
const char* const kDefaultText = "-- SYSTEM\n"
                                 "Ver = 0\n"
                                 "\n"
                                 "-- GAME OPTION\n"
                                 "PcbId = 0\n"
                                 "TotalMachine = 0\n"
                                 "CardRW = 0\n"
                                 "SteeringPower = 1\n"
                                 "WinsAndRemains = 1\n"
                                 "EventMode = 0\n"
                                 "Group = 0\n"
                                 "\n"
                                 "-- I/O TEST,  I/F INITIALIZE\n"
                                 "CalibrationSteering = 30912\n"
                                 "CalibrationGas = 30208\n"
                                 "CalibrationBrake = 32320\n"
                                 "CalibrationMotorCenter = 511\n"
                                 "\n"
                                 "-- COIN OPTION\n"
                                 "GameCost = 2\n"
                                 "ContinueCost = 2\n"
                                 "FullCourseCost = 4\n"
                                 "BuyCardCost = 2\n"
                                 "RenewalCardCost = 2\n"
                                 "TransferCardCost = 1\n"
                                 "FreePlay = 0\n"
                                 "\n"
                                 "-- SOUND OPTION\n"
                                 "VolumeGame = 8\n"
                                 "VolumeAttract = 8\n"
                                 "OutputLevelMonitorLeft = 5\n"
                                 "OutputLevelMonitorRight = 5\n"
                                 "OutputLevelSeatLeft = 5\n"
                                 "OutputLevelSeatRight = 5\n"
                                 "\n"
                                 "-- CLOSE SETTING\n"
                                 "CloseSun = 96\n"
                                 "CloseMon = 96\n"
                                 "CloseTue = 96\n"
                                 "CloseWed = 96\n"
                                 "CloseThu = 96\n"
                                 "CloseFri = 96\n"
                                 "CloseSat = 96\n"
                                 "\n"
                                 "-- DEVELOPE\n"
                                 "CardVersion = 0\n"
                                 "TargetVersion = 0\n"
                                 "\n";

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeAll(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

timespec mtimeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mtim;
}

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The default text with one key's line replaced (or removed when `value` is empty).
std::string withLine(const std::string& key, const std::string& value,
                     const std::string& text = kDefaultText) {
    const std::regex line("(^|\n)" + key + " = [^\n]*\n");
    return std::regex_replace(text, line,
                              value.empty() ? std::string("$1") : "$1" + key + " = " + value + "\n");
}

// A store root of its own, and the clock at a fixed time.
class TestModeStore : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = m_scratch.path();
        setenv("ARCADE_STORE_ROOT", m_root.c_str(), 1);
        setTime(clDateTime(2024, 1, 3, 12, 0, 0, 0));
    }
    void TearDown() override { clTestMode::setClock({}); }

    void setTime(const clDateTime& t) {
        m_now = t;
        clTestMode::setClock([this] { return m_now; });
    }

    fs::path file() const { return m_root / "testmode.lua"; }

    zz::test::TempFolder m_scratch{"testmode"};
    fs::path m_root;
    clDateTime m_now;
};

TEST_F(TestModeStore, AFreshCabinetWritesTheDefaultsAndASecondStartWritesNothing) {
    {
        clTestMode settings;
        settings.load(nullptr);
    }
    EXPECT_EQ(readAll(file()), kDefaultText);
    EXPECT_TRUE(nsProcess::run({"luac5.4", "-p", file().string()}).ok());
    const timespec first = mtimeOf(file());
    {
        clTestMode settings;
        settings.load(nullptr);
        EXPECT_TRUE(settings.save());
    }
    EXPECT_TRUE(sameTime(mtimeOf(file()), first));
    EXPECT_EQ(readAll(file()), kDefaultText);
    // Nothing is left behind but the file itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_root), fs::directory_iterator()), 1);
}

TEST_F(TestModeStore, ValuesReadAsTheirDefaultsOrLimitsAndEachIsReportedOnce) {
    struct stCase {
        const char* key;
        const char* value;
        int (*get)(const clTestMode&);
        int expected;
    };
    const stCase cases[] = {
        {"TotalMachine", "7", [](const clTestMode& m) { return m.getTotalMachine(); }, 4},
        {"CloseMon", "-3", [](const clTestMode& m) { return m.record().Close[1].get(); }, 0},
        {"CloseMon", "100", [](const clTestMode& m) { return m.record().Close[1].get(); }, 96},
        {"GameCost", "20.9", [](const clTestMode& m) { return m.getPlayCoin(); }, 19},
        {"GameCost", "2.9", [](const clTestMode& m) { return m.getPlayCoin(); }, 2},
        {"GameCost", "\"5\"", [](const clTestMode& m) { return m.getPlayCoin(); }, 5},
        {"GameCost", "\"five\"", [](const clTestMode& m) { return m.getPlayCoin(); }, 2},
        {"GameCost", "{}", [](const clTestMode& m) { return m.getPlayCoin(); }, 2},
        {"GameCost", "", [](const clTestMode& m) { return m.getPlayCoin(); }, 2},
        {"PcbId", "2 + 1", [](const clTestMode& m) { return m.getPcbId(); }, 3},
        {"CardVersion", "-1",
         [](const clTestMode& m) { return static_cast<int>(m.getCardVersion() == 0xFFFFFFFFu); }, 1},
    };
    for (const stCase& c : cases) {
        writeAll(file(), withLine(c.key, c.value));
        std::ostringstream log;
        std::streambuf* const old = std::clog.rdbuf(log.rdbuf());
        clTestMode settings;
        settings.load(nullptr);
        std::clog.rdbuf(old);
        EXPECT_EQ(c.get(settings), c.expected) << c.key << " = " << c.value;
        const bool wellFormed = std::string(c.value) == "2 + 1";
        std::size_t lines = 0;
        for (std::size_t at = log.str().find(c.key); at != std::string::npos;
             at = log.str().find(c.key, at + 1))
            ++lines;
        EXPECT_EQ(lines, wellFormed ? 0u : 1u) << c.key << " = " << c.value << ":\n" << log.str();
    }
}

TEST_F(TestModeStore, AFileLackingALineIsSetAsideAndWrittenWhole) {
    // No kept copy: the values the file holds are used, the missing one is its default.
    const std::string cut = withLine("FreePlay", "");
    writeAll(file(), withLine("GameCost", "6", cut));
    std::ostringstream log;
    std::streambuf* const old = std::clog.rdbuf(log.rdbuf());
    clTestMode settings;
    settings.load(nullptr);
    std::clog.rdbuf(old);
    EXPECT_FALSE(settings.isFreePlay());
    EXPECT_EQ(settings.getPlayCoin(), 6);
    EXPECT_NE(log.str().find("is damaged: it lacks values of the record"), std::string::npos) << log.str();
    EXPECT_EQ(readAll(m_root / "testmode.lua.damaged"), withLine("GameCost", "6", cut));
    EXPECT_EQ(readAll(file()), withLine("GameCost", "6"));

    // The same with a kept copy: the kept copy wins over the incomplete file,
    // and stays the kept copy.
    settings.record().GameCost = 8;
    ASSERT_TRUE(settings.save()); // GameCost 6 becomes the kept copy
    writeAll(file(), withLine("GameCost", "9", cut));
    clTestMode again;
    again.load(nullptr);
    EXPECT_EQ(again.getPlayCoin(), 6);
    EXPECT_EQ(readAll(m_root / "testmode.bak"), withLine("GameCost", "6"));
    EXPECT_EQ(readAll(file()), withLine("GameCost", "6"));
}

TEST_F(TestModeStore, ADamagedFileFallsBackToTheKeptCopyThenToTheDefaults) {
    {
        clTestMode settings;
        settings.load(nullptr);
        settings.record().GameCost = 5;
        ASSERT_TRUE(settings.save()); // the defaults become the kept copy
        settings.record().GameCost = 7;
        ASSERT_TRUE(settings.save()); // GameCost 5 becomes the kept copy
    }
    writeAll(file(), "GameCost = = 3\n");
    std::ostringstream log;
    std::streambuf* const old = std::clog.rdbuf(log.rdbuf());
    {
        clTestMode settings;
        settings.load(nullptr);
        EXPECT_EQ(settings.getPlayCoin(), 5);
    }
    EXPECT_NE(log.str().find("damaged"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("kept copy"), std::string::npos) << log.str();
    // The file was written again from the kept copy.
    EXPECT_EQ(readAll(file()), withLine("GameCost", "5"));

    writeAll(file(), "x = (\n");
    writeAll(m_root / "testmode.bak", "GameCost = 9 f()\n");
    log.str("");
    {
        clTestMode settings;
        settings.load(nullptr);
        EXPECT_EQ(settings.getPlayCoin(), 2);
    }
    std::clog.rdbuf(old);
    EXPECT_NE(log.str().find("defaults"), std::string::npos) << log.str();
    EXPECT_EQ(readAll(file()), kDefaultText);
}

TEST_F(TestModeStore, AFailedWriteIsReportedKeepsTheOldFileAndTheNewValues) {
    clTestMode settings;
    settings.load(nullptr);
    settings.record().GameCost = 4;
    // The folder cannot take the temporary file.
    ASSERT_EQ(chmod(m_root.c_str(), 0500), 0);
    if (access((m_root / "probe").c_str(), F_OK) == 0 || geteuid() == 0) {
        chmod(m_root.c_str(), 0700);
        // root writes anyway: make the temporary name a folder instead.
        fs::create_directory(m_root / "testmode.tmp");
    }
    EXPECT_FALSE(settings.save());
    chmod(m_root.c_str(), 0700);
    EXPECT_EQ(readAll(file()), kDefaultText);
    EXPECT_EQ(settings.getPlayCoin(), 4);
}

TEST_F(TestModeStore, SettingsRoundTripAndInitialiseKeepsTheGroup) {
    clTestMode settings;
    settings.load(nullptr);
    settings.record().Group = 3;
    settings.record().PcbId = 2;
    settings.record().CardVersion = 4000000000u;
    settings.setWinsAndRemains(false);
    clTestMode again;
    again.load(nullptr);
    EXPECT_TRUE(again == settings);
    EXPECT_EQ(again.getCardVersion(), 4000000000u);
    std::ostringstream text;
    text << again;
    EXPECT_EQ(text.str(), readAll(file()));

    again.backupMemoryInitialize();
    EXPECT_EQ(again.getGroup(), 3);
    EXPECT_EQ(again.getPcbId(), 0);
    EXPECT_TRUE(again.isWinsAndRemains());
    EXPECT_EQ(readAll(file()), withLine("Group", "3"));
}

// The week of 2024-01-01 (a Monday): Wednesday is the 3rd, Saturday the 6th,
// Sunday the 7th.
TEST_F(TestModeStore, ClosingWindowAroundTheClosingTimes) {
    struct stCase {
        int closeSun;
        int closeWed;
        clDateTime at;
        bool closing;
    };
    const stCase cases[] = {
        {0, 96, {2024, 1, 6, 23, 50, 0, 0}, true}, // Saturday night before Sunday 00:00
        {0, 96, {2024, 1, 6, 23, 44, 59, 0}, false}, {0, 96, {2024, 1, 7, 0, 10, 0, 0}, true},
        {0, 96, {2024, 1, 7, 0, 29, 0, 0}, true},    {0, 96, {2024, 1, 7, 0, 30, 0, 0}, false},
        {96, 88, {2024, 1, 3, 21, 44, 0, 0}, false}, {96, 88, {2024, 1, 3, 21, 45, 0, 0}, true},
        {96, 88, {2024, 1, 3, 22, 29, 59, 0}, true}, {96, 88, {2024, 1, 3, 22, 30, 0, 0}, false},
        {96, 88, {2024, 1, 10, 22, 0, 0, 0}, true}, // the next Wednesday
        {96, 88, {2024, 1, 4, 22, 0, 0, 0}, false}, // Thursday
        {96, 96, {2024, 1, 3, 22, 0, 0, 0}, false},
    };
    for (const stCase& c : cases) {
        clTestMode settings;
        settings.record().Close[0] = c.closeSun;
        settings.record().Close[3] = c.closeWed;
        setTime(c.at);
        EXPECT_EQ(settings.isClosingTime(), c.closing) << c.at.toString();
        EXPECT_EQ(settings.isEnableCardDevice(), !c.closing) << c.at.toString();
    }
}

TEST_F(TestModeStore, APlayKeepsTheCardDeviceItStartedWith) {
    clTestMode settings;
    settings.record().Close[3] = 88;
    setTime(clDateTime(2024, 1, 3, 21, 40, 0, 0));
    settings.setPlay(true);
    setTime(clDateTime(2024, 1, 3, 21, 50, 0, 0));
    EXPECT_TRUE(settings.isClosingTime());
    EXPECT_TRUE(settings.isEnableCardDevice());
    settings.setPlay(false);
    EXPECT_FALSE(settings.isEnableCardDevice());
    settings.setPlay(true);
    EXPECT_FALSE(settings.isEnableCardDevice());
    settings.setPlay(false);
    // No card device at all: never enabled.
    settings.record().CardRW = 2;
    setTime(clDateTime(2024, 1, 3, 12, 0, 0, 0));
    settings.setPlay(true);
    EXPECT_FALSE(settings.isEnableCardDevice());
    EXPECT_TRUE(settings.isWithOutCardDevice());
    EXPECT_TRUE(settings.isNoUseCardDevice());
    EXPECT_FALSE(settings.checkCardDevice());
}

} // namespace
