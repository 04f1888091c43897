// The time-attack ranking store: its files against their line layout, the
// store built fresh and from files, the places runs take, and files that hold
// no good entry (code, damage, a name their content does not give).
#include "main/ranking/clRankingDataManager.h"
#include "main/util/store/nsStoreFolders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

const std::string kPads = "pad = 0\npad = 0\npad = 0\npad = 0\npad = 0\npad = 0\npad = 0\n";

clRankingData playerRun(int course, unsigned long id1, unsigned long id2, float seconds, int car = 30) {
    clRankingData e;
    e.course_ = static_cast<signed char>(course);
    e.id_ = clEffIdType(); // a player's card: no development flag
    e.id_.id1_ = id1;
    e.id_.id2_ = id2;
    e.name_ = clEffNameType(std::wstring(L"ＡＢＣ"));
    e.car_style_.car_ = car;
    e.setTime(seconds);
    return e;
}

class RankingStore : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ARCADE_STORE_ROOT", m_root.path().c_str(), 1);
        ASSERT_TRUE(nsStoreFolders::make());
        m_folder = fs::path(m_root.path()) / "ranking";
    }
    void TearDown() override {
        clRankingDataManager::destroy();
        unsetenv("ARCADE_STORE_ROOT");
    }
    std::vector<fs::path> rankFiles() const {
        std::vector<fs::path> files;
        for (const auto& item : fs::directory_iterator(m_folder))
            if (item.path().extension() == ".rank")
                files.push_back(item.path());
        return files;
    }
    clRankingDataManager& store() { return *clRankingDataManager::getInstance(); }

    // Writes every file on a memory file system where there is one: a fresh store writes 1300.
    zz::test::TempFolder m_root = access("/dev/shm", W_OK) == 0 ? zz::test::TempFolder("ranking", "/dev/shm")
                                                                : zz::test::TempFolder("ranking");
    fs::path m_folder;
};

TEST(RankingData, FileTextFollowsTheLineLayout) {
    clRankingData e = playerRun(3, 12345, 678, 83.4567f);
    e.title_ = clEffTitleType(7);
    e.class_ = 12;
    e.setOfficial(true);
    e.setSection(0, 20.5f);
    e.setSection(6, 1.25f);
    e.car_style_.tune_power_ = 11;
    e.car_style_.tune_handling_ = 9;
    e.car_style_.dress_ = 4660;
    EXPECT_EQ(e.getFileName(), "3-0-012345-000678.rank");
    std::ostringstream out;
    out << e;
    const std::vector<std::string> lines = linesOf(out.str());
    const std::vector<std::string> want = {"course_ = 3",
                                           "id1_ = 12345",
                                           "id2_ = 678",
                                           "id_devel_ = 0",
                                           "#",
                                           "name0_ = 65313",
                                           "name1_ = 65314",
                                           "name2_ = 65315",
                                           "name3_ = 12288",
                                           "name4_ = 12288",
                                           "#",
                                           "title_ = 7",
                                           "class_ = 12",
                                           "#",
                                           "car_ = 30",
                                           "custom_color_ = 0",
                                           "vinyl_ = 0",
                                           "bonnet_ = 0",
                                           "wing_ = 0",
                                           "aero_ = 0",
                                           "aero_mirror_ = 0",
                                           "wheel_ = 138",
                                           "neon_ = 0",
                                           "tune_power_ = 11",
                                           "tune_handling_ = 9",
                                           "dress_ = 4660",
                                           "dress_x_ = 0",
                                           "official_ = 1",
                                           "time_ = 83456",
                                           "section0_ = 20500",
                                           "section1_ = 0",
                                           "section2_ = 0",
                                           "section3_ = 0",
                                           "section4_ = 0",
                                           "section5_ = 0",
                                           "section6_ = 1250",
                                           "pad = 0",
                                           "pad = 0",
                                           "pad = 0",
                                           "pad = 0",
                                           "pad = 0",
                                           "pad = 0",
                                           "pad = 0"};
    ASSERT_EQ(lines.size(), want.size()) << out.str();
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (want[i] == "#")
            EXPECT_EQ(lines[i].rfind("-- ", 0), 0u) << "line " << i + 1 << ": " << lines[i];
        else
            EXPECT_EQ(lines[i], want[i]) << "line " << i + 1;
    }
    EXPECT_EQ(e.size(), 49);
}

TEST(RankingData, TimesAreWholeMillisecondsWithinTheirRange) {
    struct stCase {
        float seconds;
        int stored;
        float reads;
    } const cases[] = {
        {59.0f, 59000, 59.0f},         {83.4567f, 83456, 83.456f}, {1048.576f, 1048575, 1199.999f},
        {5000.0f, 1048575, 1199.999f}, {0.0004f, 0, 0.0f},         {-3.0f, 0, 0.0f},
    };
    for (const stCase& c : cases) {
        clRankingData e;
        e.setTime(c.seconds);
        EXPECT_EQ(e.time_.get(), c.stored) << c.seconds;
        EXPECT_FLOAT_EQ(e.getTime(), c.reads) << c.seconds;
    }
    clRankingData e;
    e.setSection(std::vector<float>{1, 2, 3, 4, 5, 6, 7});
    EXPECT_FLOAT_EQ(e.getSection(-3), 1.0f);
    EXPECT_FLOAT_EQ(e.getSection(9), 7.0f);
}

TEST(RankingData, StyleSwitchAndOfficialFlagMoveTogether) {
    clCarStyle official;
    official.tune_power_ = 3;
    official.tune_handling_ = 4;
    official.fixed_tune_ = true; // selects its second pair, 17 and 16
    clRankingData e;
    e.setCarStyle(official);
    EXPECT_TRUE(e.isOfficial());
    const clCarStyle out = e.getCarStyle();
    EXPECT_TRUE(out.fixed_tune_);
    EXPECT_EQ(out.tune_power_.get(), 17);
    EXPECT_EQ(out.tune_handling_.get(), 16);
    EXPECT_EQ(out.fixed_tune_power_.get(), 17);
}

struct stReadCase {
    const char* name;
    std::string text;
    bool fails;
};

std::string fixtureText() {
    return readAll(fs::path(ZZ_SOURCE_DIR) / "tests/main/ranking/data/3-0-012345-000678.rank");
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST(RankingData, FixtureFileReadsBackItsFields) {
    clRankingData e;
    std::istringstream in(fixtureText());
    in >> e;
    ASSERT_FALSE(e.hasReadFailure());
    EXPECT_EQ(e.course_.get(), 3);
    EXPECT_EQ(e.time_.get(), 599999);
    EXPECT_EQ(e.section_[3].get(), 150002);
    EXPECT_FLOAT_EQ(e.getTime(), 599.999f);
    EXPECT_EQ(e.id_.id1_.get(), 12345u);
    EXPECT_EQ(e.id_.id2_.get(), 678u);
    EXPECT_EQ(std::wstring(e.name_), L"ＡＢＣＤＥ");
    EXPECT_EQ(e.title_.number(), 7);
    EXPECT_EQ(e.class_.get(), 12);
    EXPECT_EQ(e.car_style_.car_.get(), 30);
    EXPECT_EQ(e.car_style_.wheel_.get(), 99);
    EXPECT_EQ(e.car_style_.dress_.get(), 4660);
    EXPECT_TRUE(e.isOfficial());
    // The second tuning pair is not stored: a read entry keeps the defaults.
    EXPECT_EQ(e.car_style_.fixed_tune_power_.get(), 17);
    EXPECT_EQ(e.car_style_.fixed_tune_handling_.get(), 16);
    EXPECT_FALSE(e.car_style_.fixed_tune_);
    EXPECT_EQ(e.getFileName(), "3-0-012345-000678.rank");
}

TEST(RankingData, ReadsFailOnMissingValuesAndCodeButNotOnExtraKeys) {
    const std::string fixture = fixtureText();
    const stReadCase cases[] = {
        {"the fixture", fixture, false},
        {"an extra key", fixture + "unknown_key = 5\n", false},
        {"text after a NUL byte", fixture + std::string(1, '\0') + "course_ = 9\n", false},
        {"no section 6", replaced(fixture, "section6_ = 0\n", ""), true},
        {"a value given as a word", replaced(fixture, "time_ = 599999", "time_ = fast"), true},
        {"empty", "", true},
        {"a call", "os.exit(3)\n" + fixture, true},
        {"a loop", "while true do end\n" + fixture, true},
    };
    for (const stReadCase& c : cases) {
        clRankingData e;
        std::istringstream in(c.text);
        in >> e;
        EXPECT_EQ(e.hasReadFailure(), c.fails) << c.name;
    }
    // Values outside their range are brought into it, not refused.
    clRankingData e;
    std::istringstream in(
        replaced(replaced(fixture, "time_ = 599999", "time_ = 2000000"), "course_ = 3", "course_ = 40"));
    in >> e;
    EXPECT_FALSE(e.hasReadFailure());
    EXPECT_EQ(e.time_.get(), clRankingData::kNoTime);
    EXPECT_FLOAT_EQ(e.getTime(), 1199.999f);
    EXPECT_EQ(e.course_.get(), 12);
}

TEST_F(RankingStore, FreshStoreHoldsTheBuiltInEntriesInTheirFiles) {
    clRankingDataManager& s = store();
    const std::vector<fs::path> files = rankFiles();
    ASSERT_EQ(files.size(), 1300u);
    for (const fs::path& file : files) {
        const std::string text = readAll(file);
        const std::vector<std::string> lines = linesOf(text);
        ASSERT_EQ(lines.size(), 44u) << file;
        EXPECT_EQ(lines[35].rfind("section6_ = ", 0), 0u) << file;
        ASSERT_GE(text.size(), kPads.size() + 1);
        EXPECT_EQ(text.substr(text.size() - kPads.size() - 1), kPads + "\n") << file;
        EXPECT_EQ(file.filename().string().find('-', 0) != std::string::npos, true);
    }
    EXPECT_FALSE(fs::exists(m_folder / "ranking.tmp"));
    for (int c = 0; c < 13; ++c) {
        const clEffTaCourseType course(c);
        const std::vector<clRankingData> list = s.list(course);
        ASSERT_EQ(list.size(), 100u) << c;
        for (int n = 0; n < 100; ++n) {
            EXPECT_EQ(list[static_cast<std::size_t>(n)].id_.id1_.get(), static_cast<unsigned long>(n)) << c;
            EXPECT_TRUE(list[static_cast<std::size_t>(n)].id_.id_devel_);
        }
        EXPECT_FLOAT_EQ(s.getCourseRecord(course), c <= 10 ? 599.999f : 1199.999f) << c;
        EXPECT_TRUE(s.hasDefault(course)) << c;
        const std::vector<float> sections = s.getCourseRecordSection(course);
        ASSERT_EQ(sections.size(), 6u);
        EXPECT_FLOAT_EQ(sections[3], c <= 10 ? 150.002f : 199.999f);
    }
    EXPECT_TRUE(fs::exists(m_folder / clRankingData(s.list(clEffTaCourseType(11))[5]).getFileName()));
    EXPECT_EQ(s.list(clEffTaCourseType(11))[5].getFileName().rfind("11-1-000005-", 0), 0u);
}

TEST_F(RankingStore, RunsTakeTheirPlacesAndOnePlayerKeepsOneEntry) {
    clRankingDataManager& s = store();
    const clRankingData first = playerRun(3, 4242, 7, 59.0f);
    EXPECT_EQ(s.insert(first), 0);
    EXPECT_FLOAT_EQ(s.getCourseRecord(clEffTaCourseType(3)), 59.0f);
    EXPECT_TRUE(fs::exists(m_folder / "3-0-004242-000007.rank"));
    // A slower repeat by the same owner is not filed.
    EXPECT_EQ(s.insert(playerRun(3, 4242, 7, 61.0f)), 100);
    EXPECT_EQ(readAll(m_folder / "3-0-004242-000007.rank").find("time_ = 59000\n") != std::string::npos,
              true);
    // An improvement replaces the entry and its file.
    EXPECT_EQ(s.insert(playerRun(3, 4242, 7, 58.5f)), 0);
    int owned = 0;
    for (const clRankingData& e : s.list(clEffTaCourseType(3)))
        owned += e.id_ == first.id_ ? 1 : 0;
    EXPECT_EQ(owned, 1);
    EXPECT_NE(readAll(m_folder / "3-0-004242-000007.rank").find("time_ = 58500\n"), std::string::npos);
    // An equal time stands before the entry that has it.
    EXPECT_EQ(s.insert(playerRun(3, 555, 1, 58.5f)), 0);
    EXPECT_EQ(s.get(clEffTaCourseType(3), 2)[1].id_.id1_.get(), 4242u);

    const std::vector<clK3V9Card> cards = s.get(clEffTaCourseType(3), 150);
    EXPECT_EQ(cards.size(), s.list(clEffTaCourseType(3)).size());
    EXPECT_TRUE(s.get(clEffTaCourseType(3), 0).empty());
    EXPECT_EQ(cards[0].ta_time_[3].get(), 58500);
    // Each run stays filed across a restart.
    clRankingDataManager::destroy();
    EXPECT_EQ(store().get(clEffTaCourseType(3), 1)[0].id_.id1_.get(), 555u);
}

TEST_F(RankingStore, ARunSlowerThanAFullListIsNotFiled) {
    clRankingDataManager& s = store();
    const std::size_t before = rankFiles().size();
    // Every entry of course 0 reads 599.999 s.
    EXPECT_EQ(s.insert(playerRun(0, 77, 1, 700.0f)), 100);
    EXPECT_EQ(rankFiles().size(), before);
    EXPECT_FALSE(fs::exists(m_folder / "0-0-000077-000001.rank"));
}

TEST_F(RankingStore, FilesThatHoldNoGoodEntryAreSetAsideNotDeleted) {
    const std::string fixture = fixtureText();
    struct stPlant {
        const char* name;
        std::string text;
    } const plants[] = {
        {"3-0-000001-000001.rank", "os.execute('touch pwned')\ncourse_ = 3\n"},
        {"3-0-000002-000002.rank", "while true do end\n"},
        {"15-0-000001-000002.rank", replaced(fixture, "course_ = 3", "course_ = 15")},
        // A name changed by hand to another player's id.
        {"3-0-000009-000009.rank", fixture},
        {"3-0-000003-000003.rank", replaced(fixture, "section6_ = 0\n", "")},
    };
    for (const stPlant& p : plants)
        std::ofstream(m_folder / p.name, std::ios::binary) << p.text;
    std::ofstream(m_folder / "3-0-012345-000678.rank", std::ios::binary) << fixture;

    clRankingDataManager& s = store();
    for (const stPlant& p : plants) {
        EXPECT_FALSE(fs::exists(m_folder / p.name)) << p.name;
        ASSERT_TRUE(fs::exists(m_folder / (std::string(p.name) + ".damaged"))) << p.name;
        EXPECT_EQ(readAll(m_folder / (std::string(p.name) + ".damaged")), p.text) << p.name;
    }
    // The good file is listed: filed before the built-in entries of its time, it stands behind
    // them, and stays as the holder of its car kind's record.
    const std::vector<clRankingData> list = s.list(clEffTaCourseType(3));
    ASSERT_EQ(list.size(), 101u);
    EXPECT_EQ(list[100].id_.id1_.get(), 12345u);
    EXPECT_TRUE(fs::exists(m_folder / "3-0-012345-000678.rank"));
    EXPECT_FALSE(fs::exists(fs::path(m_root.path()) / "pwned"));
}

TEST_F(RankingStore, ClearDeletesThePlayersFilesAndBuildsTheBuiltInTableAgain) {
    clRankingDataManager& s = store();
    ASSERT_EQ(s.insert(playerRun(5, 31, 4, 42.0f)), 0);
    ASSERT_TRUE(fs::exists(m_folder / "5-0-000031-000004.rank"));
    s.clear();
    EXPECT_FALSE(fs::exists(m_folder / "5-0-000031-000004.rank"));
    EXPECT_EQ(rankFiles().size(), 1300u);
    EXPECT_FLOAT_EQ(s.getCourseRecord(clEffTaCourseType(5)), 599.999f);
    EXPECT_FLOAT_EQ(s.getCourseRecordByCar(clEffTaCourseType(5), clEffCarType(30)),
                    s.getCourseRecordByCar(clEffTaCourseType(5), clRankingDataManager::recCarKindOf(30)));
}

TEST_F(RankingStore, PerCarRecordsKeepTheirHoldersBeyondTheRanking) {
    clRankingDataManager& s = store();
    // The first built-in entry filed (99) holds its car kind's record, so a faster run of
    // another kind pushes it to place 100 without deleting it.
    const clRankingData builtIn99 = s.list(clEffTaCourseType(3))[99];
    const int kind99 = clRankingDataManager::recCarKindOf(builtIn99.car_style_.car_.get());
    int otherCar = -1;
    for (int car = 0; car <= 200 && otherCar < 0; ++car)
        if (clRankingDataManager::recCarKindOf(car) != kind99)
            otherCar = car;
    ASSERT_GE(otherCar, 0);
    EXPECT_EQ(s.insert(playerRun(3, 4242, 7, 59.0f, otherCar)), 0);
    const std::vector<clRankingData> list = s.list(clEffTaCourseType(3));
    ASSERT_EQ(list.size(), 101u);
    EXPECT_TRUE(list[100].isSameOwner(builtIn99));
    EXPECT_TRUE(fs::exists(m_folder / builtIn99.getFileName()));
    EXPECT_TRUE(s.hasDefault(clEffTaCourseType(3)));
    EXPECT_FLOAT_EQ(
        s.getCourseRecordByCar(clEffTaCourseType(3), clRankingDataManager::recCarKindOf(otherCar)), 59.0f);
}

} // namespace
