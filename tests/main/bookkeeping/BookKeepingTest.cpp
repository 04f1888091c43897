#include "main/bookkeeping/clBookKeeping.h"
#include "main/bookkeeping/stBookKeepingPimpl.h"
#include "main/util/store/clLuaRecordFile.h"
#include "main/util/store/nsStoreFailures.h"

#include <gtest/gtest.h>

#include "tests/support/Programs.h"
#include "tests/support/TempFolder.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

timespec mtimeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mtim;
}

// The values of the key lines of a bookkeeping text.
std::map<std::string, long long> keyValues(const std::string& text) {
    std::map<std::string, long long> values;
    const std::regex line("^([A-Za-z0-9_]+) = (-?[0-9]+)$");
    for (const std::string& l : linesOf(text)) {
        std::smatch m;
        if (std::regex_match(l, m, line))
            values[m[1]] = std::stoll(m[2]);
    }
    return values;
}

// A store root of its own and a clock that only moves when told.
class BookKeepingStore : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = m_scratch.path();
        setenv("ARCADE_STORE_ROOT", m_root.c_str(), 1);
        clBookKeeping::setClock([this] { return m_now; });
    }
    void TearDown() override {
        clBookKeeping::destroy();
        clBookKeeping::setClock({});
    }

    clBookKeeping& books() {
        clBookKeeping::create();
        return *clBookKeeping::getInstance();
    }
    void restart() {
        clBookKeeping::destroy();
        clBookKeeping::create();
    }
    fs::path file() const { return m_root / "bookkeeping.lua"; }
    std::map<std::string, long long> stored() const { return keyValues(readAll(file())); }

    zz::test::TempFolder m_scratch{"bookkeeping"};
    fs::path m_root;
    double m_now = 1'700'000'000.25;
};

TEST_F(BookKeepingStore, ANewFileHasEveryKeyInItsSectionsAndASecondStartWritesNothing) {
    books();
    const std::string text = readAll(file());
    const std::vector<std::string> lines = linesOf(text);
    ASSERT_EQ(lines.size(), 411u);
    EXPECT_EQ(lines.front(), "-- BOOK KEEPING (01/13)");
    EXPECT_EQ(lines[lines.size() - 2], "CardCleaningCount = 0");
    EXPECT_EQ(lines.back(), "");
    int sections = 0, keys = 0, empty = 0;
    for (const std::string& l : lines) {
        if (l.rfind("-- ", 0) == 0)
            ++sections;
        else if (l.empty())
            ++empty;
        else if (l.find(" = 0") != std::string::npos)
            ++keys;
    }
    EXPECT_EQ(sections, 14);
    EXPECT_EQ(keys, 383);
    EXPECT_EQ(empty, 14);
    const zz::test::RunResult parsed =
        zz::test::runProgram({"luac5.4", "-p", file().string()}, zz::test::ErrorOutput::Captured);
    EXPECT_EQ(parsed.status, 0) << parsed.output;
    // TESTNAME follows the last car and repeats its counter.
    const auto at = std::find(lines.begin(), lines.end(), "CarSelect_KZH100G = 0");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*(at + 1), "TESTNAME = 0");

    const timespec first = mtimeOf(file());
    m_now += 0.5; // within the first second: the power-on time does not change
    restart();
    const timespec second = mtimeOf(file());
    EXPECT_EQ(first.tv_sec, second.tv_sec);
    EXPECT_EQ(first.tv_nsec, second.tv_nsec);
}

TEST_F(BookKeepingStore, ValuesOfTheFileReadAsThePartSays) {
    struct stCase {
        const char* key;
        const char* value;
        const char* counter; // read back under this key
        long long expected;
    };
    const stCase cases[] = {
        {"PlayCount", "12.9", "PlayCount", 12},
        {"PlayCount", "-3", "PlayCount", 0},
        {"PlayCount", "100000000", "PlayCount", 99999999},
        {"PlayCount", "'abc'", "PlayCount", 0},
        {"PlayCount", "'42'", "PlayCount", 42},
        {"CardIdCount", "1000000", "CardIdCount", 999999},
        {"PowerOnTime", "-5", "PowerOnTime", 359999999},
        {"TotalPlayTime", "360000000", "TotalPlayTime", 359999999},
    };
    for (const stCase& c : cases) {
        std::ofstream(file()) << c.key << " = " << c.value << "\n";
        std::ostringstream log;
        std::streambuf* const old = std::clog.rdbuf(log.rdbuf());
        restart();
        std::clog.rdbuf(old);
        EXPECT_EQ(clBookKeeping::getInstance()->getCounter(c.counter).value(), c.expected)
            << c.key << " = " << c.value;
        // A key that is missing is reported; so is every odd value, once.
        EXPECT_NE(log.str().find("CardCleaningCount: missing"), std::string::npos);
        // A file of one key is no whole record: with no kept copy its values
        // are used, and it is set aside as it was.
        EXPECT_EQ(readAll(m_root / "bookkeeping.lua.damaged"), std::string(c.key) + " = " + c.value + "\n");
    }
    // TESTNAME is read after the last car and wins; without it the counter is 0.
    std::ofstream(file()) << "CarSelect_KZH100G = 7\nTESTNAME = 9\n";
    restart();
    EXPECT_EQ(clBookKeeping::getInstance()->counter(BK_CarSelect_KZH100G), 9);
    std::ofstream(file()) << "CarSelect_KZH100G = 7\n";
    restart();
    EXPECT_EQ(clBookKeeping::getInstance()->counter(BK_CarSelect_KZH100G), 0);
}

// Each operation, from all counters 0, changes exactly the listed counters by 1.
TEST_F(BookKeepingStore, CountingOperationsCountTheirBuckets) {
    using Op = std::function<void(clBookKeeping&)>;
    struct stCase {
        const char* what;
        Op op;
        std::vector<emBookKeepingCounter> counted;
    };
    const std::vector<stCase> cases = {
        {"tune VS 0", [](clBookKeeping& b) { b.addTuneVS(0); }, {BK_TuningVS00, BK_TuningVsCount}},
        {"tune VS -1", [](clBookKeeping& b) { b.addTuneVS(-1); }, {BK_TuningVS01, BK_TuningVsCount}},
        {"tune VS 31", [](clBookKeeping& b) { b.addTuneVS(31); }, {BK_TuningVS07, BK_TuningVsCount}},
        {"tune VS 33", [](clBookKeeping& b) { b.addTuneVS(33); }, {BK_TuningVS09, BK_TuningVsCount}},
        {"tune VS 46", [](clBookKeeping& b) { b.addTuneVS(46); }, {BK_TuningVS09, BK_TuningVsCount}},
        {"tune story 12",
         [](clBookKeeping& b) { b.addTuneStory(12); },
         {BK_TuningStory03, BK_TuningStoryCount}},
        {"tune TA2 30", [](clBookKeeping& b) { b.addTuneTA2(30); }, {BK_TuningTA2_06, BK_TuningTA2Count}},
        {"story 20",
         [](clBookKeeping& b) { b.addStoryProgress(20, false); },
         {BK_StoryProgress001_020, BK_StoryPlayCount}},
        {"story 81 won",
         [](clBookKeeping& b) { b.addStoryProgress(81, true); },
         {BK_StoryProgress081_100, BK_StoryPlayCount, BK_StoryWin081_100, BK_StoryWinCount}},
        {"story 161",
         [](clBookKeeping& b) { b.addStoryProgress(161, false); },
         {BK_StoryProgress101_200, BK_StoryPlayCount}},
        {"story 481",
         [](clBookKeeping& b) { b.addStoryProgress(481, false); },
         {BK_StoryProgress501, BK_StoryPlayCount}},
        {"story -4",
         [](clBookKeeping& b) { b.addStoryProgress(-4, false); },
         {BK_StoryProgress001_020, BK_StoryPlayCount}},
        {"versus 1 player", [](clBookKeeping& b) { b.addVersusPlayer(1); }, {}},
        {"versus 5 players", [](clBookKeeping& b) { b.addVersusPlayer(5); }, {}},
        {"versus 3 players",
         [](clBookKeeping& b) { b.addVersusPlayer(3); },
         {BK_Versus3Player, BK_VersusPlayCount}},
        {"ramp 12",
         [](clBookKeeping& b) { b.addVersusRamp(YOKOHANE_UP_HANEDA); },
         {BK_VersusYokohaneDownHaneda, BK_VersusRampCount}},
        {"ramp 14",
         [](clBookKeeping& b) { b.addVersusRamp(OSAKA_TONBORI); },
         {BK_VersusHanshinDoutonbori, BK_VersusRampCount}},
        {"ramp 15",
         [](clBookKeeping& b) { b.addVersusRamp(HAKONE_OUTWARD); },
         {BK_VersusHakoneApproach, BK_VersusRampCount}},
        {"ramp 17", [](clBookKeeping& b) { b.addVersusRamp(static_cast<RAMP_ID>(17)); }, {}},
        {"car 3", [](clBookKeeping& b) { b.addCarSelect(3); }, {BK_CarSelect_FD3S, BK_CarSelectCount}},
        {"car 4", [](clBookKeeping& b) { b.addCarSelect(4); }, {BK_CarSelect_FD3S, BK_CarSelectCount}},
        {"car 46", [](clBookKeeping& b) { b.addCarSelect(46); }, {}},
        {"aero 0 B", [](clBookKeeping& b) { b.addDressUpAero(0, 2); }, {BK_DressUpAeroAvalanche_B}},
        {"aero 41 N", [](clBookKeeping& b) { b.addDressUpAero(41, 0); }, {BK_DressUpAero_UFC10_N}},
        {"aero 45 C", [](clBookKeeping& b) { b.addDressUpAero(45, 3); }, {BK_DressUpAero_KZH100G_C}},
        {"aero body 4", [](clBookKeeping& b) { b.addDressUpAero(5, 4); }, {}},
        {"wheel 91",
         [](clBookKeeping& b) { b.addDressUpWheel(91); },
         {BK_DressUpWheel_TURBOSPORTS2_S, BK_DressUpWheelCount}},
        {"wheel 92",
         [](clBookKeeping& b) { b.addDressUpWheel(92); },
         {BK_DressUpWheel_TURBOSPORTS2_B, BK_DressUpWheelCount}},
        {"wheel 75",
         [](clBookKeeping& b) { b.addDressUpWheel(75); },
         {BK_DressUpWheel_GTC, BK_DressUpWheelCount}},
        {"wheel 0",
         [](clBookKeeping& b) { b.addDressUpWheel(0); },
         {BK_DressUpWheel_Ver2, BK_DressUpWheelCount}},
        {"wheel 98",
         [](clBookKeeping& b) { b.addDressUpWheel(98); },
         {BK_DressUpWheel_LeMans, BK_DressUpWheelCount}},
        {"wheel 120",
         [](clBookKeeping& b) { b.addDressUpWheel(120); },
         {BK_DressUpWheel_NORMAL, BK_DressUpWheelCount}},
        {"wing 4", [](clBookKeeping& b) { b.addDressUpWing(4); }, {BK_DressUpWing01}},
        {"wing 7", [](clBookKeeping& b) { b.addDressUpWing(7); }, {BK_DressUpWing00}},
        {"bonnet 3", [](clBookKeeping& b) { b.addDressUpFood(3); }, {BK_DressUpFood03}},
        {"mirror 2", [](clBookKeeping& b) { b.addDressUpMirror(2); }, {}},
        {"sticker 9", [](clBookKeeping& b) { b.addDressUpSticker(9); }, {BK_DressUpSticker_W}},
        {"sticker 10", [](clBookKeeping& b) { b.addDressUpSticker(10); }, {}},
        {"neon 3", [](clBookKeeping& b) { b.addDressUpUnderNeon(3); }, {BK_DressUpUnderNeon03}},
        {"gal wing 1", [](clBookKeeping& b) { b.addGemballaGalWing(1); }, {BK_DressUpGalWing_OFF}},
        {"gal wing 0", [](clBookKeeping& b) { b.addGemballaGalWing(0); }, {BK_DressUpGalWing_ON}},
        {"ghost name", [](clBookKeeping& b) { b.addGhostCardName(); }, {BK_GhostCarName}},
        {"mode TA1", [](clBookKeeping& b) { b.addModeTA1(); }, {BK_ModeRatioTimeAttack1}},
    };
    clBookKeeping& b = books();
    for (const stCase& c : cases) {
        b.allClear();
        c.op(b);
        for (int k = 0; k < BK_COUNTER_COUNT; ++k) {
            const auto counter = static_cast<emBookKeepingCounter>(k);
            const bool listed = std::find(c.counted.begin(), c.counted.end(), counter) != c.counted.end();
            if (k == BK_PowerOnTime)
                continue;
            EXPECT_EQ(b.counter(counter), listed ? 1 : 0)
                << c.what << ": " << clBookKeeping::counterName(counter);
        }
    }
}

TEST_F(BookKeepingStore, CountersStopAtTheirLimitAndAreClampedOnlyInTheFile) {
    std::ofstream(file()) << "PlayCount = 99999999\nTotalCoin = 99999998\nTotalService = 1\n";
    restart();
    clBookKeeping& c = *clBookKeeping::getInstance();
    c.addGamePlayCount();
    c.addTotalCoin(5);
    c.addTotalService(-3);
    EXPECT_EQ(c.counter(BK_PlayCount), 99999999);
    EXPECT_EQ(c.counter(BK_TotalCoin), 99999999);
    EXPECT_EQ(c.counter(BK_TotalService), -2);
    c.setCardIdCount(1000000);
    EXPECT_EQ(c.getCardIdCount(), 1000000);
    EXPECT_EQ(stored()["CardIdCount"], 999999);
    c.update();
    EXPECT_EQ(stored()["TotalService"], 0);
    EXPECT_EQ(c.counter(BK_TotalService), -2);
}

// The moments that write the file, with the clock moving between them.
TEST_F(BookKeepingStore, GameStartGameOverNewCardCardPrintAndAttractCycle) {
    struct stStep {
        const char* what;
        double seconds; // clock advance before the step
        std::function<void(clBookKeeping&)> step;
        std::map<std::string, long long> file; // keys the file holds afterwards
    };
    const std::vector<stStep> steps = {
        {"start", 0, [](clBookKeeping&) {}, {{"PowerOnTime", 0}, {"TotalPlayTime", 0}}},
        {"a coin (memory only)", 2, [](clBookKeeping& b) { b.addTotalCoin(1); }, {{"TotalCoin", 0}}},
        // Power-on seconds since the mark taken at 1 s: 5.
        {"game start", 3, [](clBookKeeping& b) { b.gameStart(); }, {{"TotalCoin", 1}, {"PowerOnTime", 5}}},
        {"second game start", 1, [](clBookKeeping& b) { b.gameStart(); }, {{"PowerOnTime", 5}}},
        // The immediate writes carry the record of the last save.
        {"new card",
         10,
         [](clBookKeeping& b) { b.setCardIdCount(b.getCardIdCount() + 1); },
         {{"CardIdCount", 1}, {"PowerOnTime", 5}}},
        {"card print",
         5,
         [](clBookKeeping& b) { b.addCardCleaning(); },
         {{"CardCleaningCount", 1}, {"CardIdCount", 1}}},
        // Played from 6 s to 52 s.
        {"game over",
         30,
         [](clBookKeeping& b) { b.gameOver(); },
         {{"TotalPlayTime", 46}, {"PowerOnTime", 51}}},
        {"second game over",
         4,
         [](clBookKeeping& b) { b.gameOver(); },
         {{"TotalPlayTime", 46}, {"PowerOnTime", 51}}},
        {"attract cycle",
         11,
         [](clBookKeeping& b) { b.update(); },
         {{"TotalPlayTime", 46}, {"PowerOnTime", 66}}},
        {"data clear",
         1,
         [](clBookKeeping& b) { b.allClear(); },
         {{"TotalCoin", 0}, {"CardIdCount", 1}, {"CardCleaningCount", 1}, {"PowerOnTime", 1}}},
        {"head cleaning",
         1,
         [](clBookKeeping& b) { b.clearCardCleaning(); },
         {{"CardCleaningCount", 0}, {"CardIdCount", 1}}},
    };
    m_now = 1'700'000'100.0;
    clBookKeeping& b = books();
    // The first update after the timer start only takes its mark.
    m_now += 1;
    b.updatePowerOnTime();
    for (const stStep& s : steps) {
        m_now += s.seconds;
        s.step(b);
        const auto values = stored();
        for (const auto& [key, value] : s.file)
            EXPECT_EQ(values.at(key), value) << s.what << ": " << key;
    }
}

TEST_F(BookKeepingStore, TimesWrapAsTheirPagesShowThem) {
    std::ofstream(file()) << "PowerOnTime = 359999999\nTotalPlayTime = 359999999\n";
    m_now = 1000.0;
    restart();
    clBookKeeping& b = *clBookKeeping::getInstance();
    m_now = 1001.0;
    b.updatePowerOnTime(); // takes the mark at 1 s
    m_now = 1002.0;
    EXPECT_EQ(b.getPowerOnTime(), 0u);
    b.gameStart();
    m_now = 1003.0;
    b.gameOver();
    EXPECT_EQ(b.getCounter("TotalPlayTime").value(), 1);
    // Without a timer nothing advances.
    b.stopTimer();
    m_now = 2000.0;
    EXPECT_EQ(b.getPowerOnTime(), 1u);
    EXPECT_FALSE(b.startTotalPlayTime());
    b.startTimer();
    m_now = 2010.0;
    EXPECT_TRUE(b.startTotalPlayTime());
    m_now = 2015.0;
    EXPECT_TRUE(b.endTotalPlayTime());
    EXPECT_EQ(b.getCounter("TotalPlayTime").value(), 6);
    EXPECT_FALSE(b.endTotalPlayTime());
}

TEST_F(BookKeepingStore, ASaveAndAReloadGiveTheSameCounters) {
    clBookKeeping& b = books();
    b.addTotalCoin(123456);
    for (int i = 0; i < 3; ++i)
        b.addTuneGhost(17);
    b.addCarSelect(41);
    b.addCarSelect(41);
    b.addStoryProgress(300, true);
    b.addDressUpWheel(93);
    b.addDressUpAero(1, 1);
    b.setCardIdCount(4321);
    b.addCardCleaning();
    m_now += 90;
    b.update();
    std::vector<std::int32_t> before;
    for (int k = 0; k < BK_COUNTER_COUNT; ++k)
        before.push_back(b.counter(static_cast<emBookKeepingCounter>(k)));
    const std::string text = readAll(file());
    restart();
    for (int k = 0; k < BK_COUNTER_COUNT; ++k)
        EXPECT_EQ(clBookKeeping::getInstance()->counter(static_cast<emBookKeepingCounter>(k)), before[k])
            << clBookKeeping::counterName(static_cast<emBookKeepingCounter>(k));
    EXPECT_EQ(readAll(file()), text);
}

TEST_F(BookKeepingStore, ADamagedFileFallsBackToTheKeptCopyThenToZero) {
    clBookKeeping& b = books();
    b.addTotalCoin(5);
    b.update(); // file: 5 coins, kept: the new store
    b.addTotalCoin(2);
    b.update(); // file: 7, kept: 5
    std::ofstream(file()) << "TotalCoin = = 1\n";
    std::ostringstream log;
    std::streambuf* const old = std::clog.rdbuf(log.rdbuf());
    restart();
    EXPECT_EQ(clBookKeeping::getInstance()->counter(BK_TotalCoin), 5);
    EXPECT_NE(log.str().find("damaged"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("kept copy"), std::string::npos) << log.str();
    // The start wrote a good file again; the damaged one was not kept.
    EXPECT_EQ(stored()["TotalCoin"], 5);
    std::ofstream(file()) << "x = (";
    std::ofstream(m_root / "bookkeeping.bak") << "TotalCoin = f()";
    log.str("");
    restart();
    std::clog.rdbuf(old);
    EXPECT_EQ(clBookKeeping::getInstance()->counter(BK_TotalCoin), 0);
    EXPECT_NE(log.str().find("defaults"), std::string::npos) << log.str();
}

// A file that reads but is empty or cut short is damage too: taken as good it
// would zero the counters it lacks, and then replace the kept copy as well.
TEST_F(BookKeepingStore, AnEmptyOrCutShortFileIsSetAsideAndTheLastGoodSaveIsUsed) {
    struct stCase {
        const char* what;
        std::function<std::string(const std::string&)> cut;
    };
    const stCase cases[] = {
        {"empty", [](const std::string&) { return std::string(); }},
        {"cut at the end of line 100",
         [](const std::string& t) {
             std::size_t at = 0;
             for (int line = 0; line < 100; ++line)
                 at = t.find('\n', at) + 1;
             return t.substr(0, at);
         }},
        {"cut inside the value of PlayCount",
         [](const std::string& t) {
             return t.substr(0, t.find("PlayCount = 1244") + std::strlen("PlayCount = 12"));
         }},
        {"cut inside the last line",
         [](const std::string& t) {
             return t.substr(0, t.rfind("CardCleaningCount = 12") + std::strlen("CardCleaningCount = 1"));
         }},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.what);
        clBookKeeping::destroy();
        for (const fs::directory_entry& e : fs::directory_iterator(m_root))
            fs::remove(e.path());
        clBookKeeping& b = books();
        b.setCardIdCount(77);
        for (int i = 0; i < 12; ++i)
            b.addCardCleaning();
        for (int i = 0; i < 1234; ++i)
            b.addGamePlayCount();
        b.addTotalCoin(50);
        b.update(); // the last good save before the damage: it becomes the kept copy
        for (int i = 0; i < 10; ++i)
            b.addGamePlayCount();
        b.update();
        clBookKeeping::destroy();
        const std::string keptText = readAll(m_root / "bookkeeping.bak");
        ASSERT_EQ(keyValues(keptText)["PlayCount"], 1234);
        const std::string damaged = c.cut(readAll(file()));
        ASSERT_LT(damaged.size(), readAll(file()).size());
        std::ofstream(file(), std::ios::binary | std::ios::trunc) << damaged;

        std::ostringstream log;
        std::streambuf* const old = std::clog.rdbuf(log.rdbuf());
        clBookKeeping::create();
        std::clog.rdbuf(old);
        const clBookKeeping& after = *clBookKeeping::getInstance();
        EXPECT_EQ(after.counter(BK_PlayCount), 1234);
        EXPECT_EQ(after.counter(BK_TotalCoin), 50);
        EXPECT_EQ(after.counter(BK_CardIdCount), 77);
        EXPECT_EQ(after.counter(BK_CardCleaningCount), 12);
        EXPECT_NE(log.str().find(file().string() + " is damaged"), std::string::npos) << log.str();
        EXPECT_NE(log.str().find("read the kept copy"), std::string::npos) << log.str();
        // The damaged file is aside, byte for byte; the kept copy is as it was;
        // the file holds the last good save again, every key of it.
        EXPECT_EQ(readAll(m_root / "bookkeeping.lua.damaged"), damaged);
        EXPECT_EQ(readAll(m_root / "bookkeeping.bak"), keptText);
        const auto values = stored();
        EXPECT_EQ(values.size(),
                  static_cast<std::size_t>(BK_COUNTER_COUNT + 1)); // TESTNAME repeats a counter
        EXPECT_EQ(values.at("PlayCount"), 1234);
        EXPECT_EQ(values.at("CardCleaningCount"), 12);
    }

    // Damage while the program runs: the next save sets it aside too, and
    // never takes it as the kept copy.
    std::ofstream(file(), std::ios::trunc).flush();
    const std::string keptText = readAll(m_root / "bookkeeping.bak");
    clBookKeeping::getInstance()->addTotalCoin(1);
    clBookKeeping::getInstance()->update();
    EXPECT_EQ(readAll(m_root / "bookkeeping.lua.damaged"), "");
    EXPECT_EQ(readAll(m_root / "bookkeeping.bak"), keptText);
    EXPECT_EQ(stored()["TotalCoin"], 51);
}

TEST_F(BookKeepingStore, EveryFailedSaveIsReportedAndCountedAndTheCountersStay) {
    setenv("ARCADE_STORE_ROOT", (m_root / "none").c_str(), 1);
    const unsigned long before = nsStoreFailures::count();
    std::ostringstream log;
    std::streambuf* const old = std::clog.rdbuf(log.rdbuf());
    clBookKeeping& b = books(); // the start's save fails: one
    b.addTotalCoin(3);
    b.update(); // two
    b.addTotalCoin(1);
    b.update(); // three
    std::clog.rdbuf(old);
    EXPECT_EQ(b.counter(BK_TotalCoin), 4);
    std::size_t reports = 0;
    for (std::size_t at = log.str().find("[bookkeeping] save failed: cannot create"); at != std::string::npos;
         at = log.str().find("[bookkeeping] save failed: cannot create", at + 1))
        ++reports;
    EXPECT_EQ(reports, 3u) << log.str();
    EXPECT_EQ(nsStoreFailures::count(), before + 3);
}

} // namespace
