// The record file against its layout: a gzip stream (checked by gzip and
// zlib), a header of Lua assignments (loaded by the lua5.4 interpreter as
// data), the NUL line, and the six framed drives.
#include "TargetFixture.h"

#include "main/card/clCarStyle.h"

#include <sys/stat.h>

using namespace nsTargetTest;
using namespace std::string_literals;

namespace {

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::string headerOf(const std::string& content) {
    return content.substr(0, content.find('\0'));
}

// Replaces the value of `key` (a whole line "key = value"), or drops the line
// when `value` is null.
std::string edit(std::string content, const std::string& key, const char* value) {
    const std::string head = "\n" + key + " = ";
    const std::size_t at = content.find(head);
    EXPECT_NE(at, std::string::npos) << key;
    if (at == std::string::npos)
        return content;
    const std::size_t end = content.find('\n', at + 1);
    content.replace(at, end - at, value ? head + value : std::string());
    return content;
}

// A record with something in every part of the file.
clTargetData fullRecord() {
    clTargetData r;
    clEffIdType id;
    id.id1_ = 12345;
    id.id2_ = 67890;
    r.setId(id);
    r.setName(L"ＡＢＣ");
    r.setNewLose(true, date(2011, 2, 3, 4, 5, 6));
    for (int i = 0; i < 6; ++i) {
        const clEffAreaType area(i);
        r.setCrown(area, i == 3);
        r.setCrownWinCount(area, 10 + i);
        r.setCrownGetDateTime(area, date(2009, 1 + i, 2, 3, 4, 5));
        r.setCrownWinDateTime(area, date(2010, 1 + i, 2, 3, 4, 5));
        r.setDateTime(area, date(2012, 1 + i, 20, 10, 30, 15));
        r.setClass(area, static_cast<signed char>(5 + i));
        r.setTitle(area, clEffTitleType(20 + i));
        r.setOdoCount(area, 1000 * (i + 1));
        r.setPlayerWinCount(area, 300 + i);
        r.getCarStyle(area).car_ = 30 + i;
        r.getCarStyle(area).tune_power_ = static_cast<signed char>(i);
        r.getCarStyle(area).dress_ = static_cast<unsigned short>(40000 + i);
    }
    r.setPlayCount(1, 12);
    r.setWinCount(1, 7);
    clTargetMatch m;
    m.setDateTime(date(2013, 3, 3));
    m.setAdvantage(-100000);
    m.setArea(4);
    m.setPoint(true);
    r.updateRecent(m);
    r.updateRevenge(m);
    r.setFriendDateTime(date(2014, 4, 4));
    r.setSearchDateTime(date(2015, 5, 5));
    r.updateSearchName(clEffNameType(std::wstring(L"ＸＹ")));
    return r;
}

} // namespace

class TargetFile : public TargetFixture {
protected:
    // Gives area `area` a drive of `bytes` through the race's recorded-drive file.
    void giveDrive(clTargetData& r, int area, const std::string& bytes) {
        writeFile(REC_CAR0_FILE(), bytes);
        r.setTrail(clEffAreaType(area));
        r.setOdoCount(clEffAreaType(area), 500);
    }
    std::string contentOf(const std::string& path) { return gunzip(readFile(path)); }
};

TEST_F(TargetFile, SavedFileIsPlainGzipWhoseHeaderRunsAsLuaData) {
    clTargetData r = fullRecord();
    giveDrive(r, 1, "drive");
    ASSERT_TRUE(r.save(std::string()));
    const std::string path = nsTargetPaths::targetFolder() + "/0-012345-067890.target.gz";
    ASSERT_EQ(r.getFileName(), path);
    EXPECT_FALSE(std::filesystem::exists(nsTargetPaths::targetFolder() + "/target.tmp"));

    const zz::test::RunResult tested =
        zz::test::runProgram({"gzip", "-t", path}, zz::test::ErrorOutput::Captured);
    EXPECT_EQ(tested.status, 0) << tested.output;
    const std::string packed = readFile(path);
    ASSERT_GE(packed.size(), 10u);
    EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x1F);
    EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0x8B);
    EXPECT_EQ(packed[3] & 0x08, 0) << "no file name in the gzip header";

    const std::string header = headerOf(gunzip(packed));
    writeFile(root_ + "/header.lua", header);
    writeFile(
        root_ + "/show.lua",
        "local env = {}\n"
        "assert(loadfile(arg[1], 't', env))()\n"
        "for _, k in ipairs({'ver_', 'id1_', 'id2_', 'id_devel_', 'name0_', 'name3_', 'has_new_lose_',\n"
        "  'has_new_lose_year_', 'area3_crown_', 'area3_crown_get_date_year_', "
        "'area3_crown_get_date_month_',\n"
        "  'area5_year_', 'area2_car_', 'area2_dress_', 'area1_trail_size_', 'area1_trail_sum_',\n"
        "  'area1_play_count_', 'area1_win_count_', 'recent_size_', 'recent0_advantage_', 'recent0_area_',\n"
        "  'recent0_point_', 'revenge0_advantage_', 'friend_size_', 'search_size_', 'search0_name1_',\n"
        "  'search_year_'}) do\n"
        "  io.write(k, '=', tostring(env[k]), '\\n')\n"
        "end\n");
    const zz::test::RunResult lua = zz::test::runProgram(
        {"lua5.4", root_ + "/show.lua", root_ + "/header.lua"}, zz::test::ErrorOutput::Captured);
    const std::string& shown = lua.output;
    ASSERT_EQ(lua.status, 0) << shown;
    EXPECT_EQ(shown,
              "ver_=5\nid1_=12345\nid2_=67890\nid_devel_=0\nname0_=65313\nname3_=12288\n"
              "has_new_lose_=1\nhas_new_lose_year_=11\narea3_crown_=1\narea3_crown_get_date_year_=9\n"
              "area3_crown_get_date_month_=4\narea5_year_=12\narea2_car_=32\narea2_dress_=40002\n"
              "area1_trail_size_=5\narea1_trail_sum_=" +
                  std::to_string(crc32(0, reinterpret_cast<const Bytef*>("drive"), 5)) +
                  "\narea1_play_count_=12\narea1_win_count_=7\nrecent_size_=1\n"
                  "recent0_advantage_=4294867296\nrecent0_area_=4\nrecent0_point_=1\n"
                  "revenge0_advantage_=4294867296\nfriend_size_=0\nsearch_size_=1\nsearch0_name1_=65337\n"
                  "search_year_=23\n");
}

TEST_F(TargetFile, HeadAndListsAreWrittenLineByLineInTheirOrder) {
    clTargetData r;
    r.setName(L"ＡＢ");
    std::ostringstream out;
    ASSERT_TRUE(r.save(out, false));
    const std::vector<std::string> lines = splitLines(gunzip(out.str()));
    const std::vector<std::string> head = {
        "-- 1-000000-000000",
        "ver_ = 5",
        "id1_ = 0",
        "id2_ = 0",
        "id_devel_ = 1",
        "-- ＡＢ\u3000\u3000\u3000",
        "name0_ = 65313",
        "name1_ = 65314",
        "name2_ = 12288",
        "name3_ = 12288",
        "name4_ = 12288",
        "has_new_lose_year_ = 0",
        "has_new_lose_month_ = 1",
        "has_new_lose_day_ = 1",
        "has_new_lose_hour_ = 0",
        "has_new_lose_minute_ = 0",
        "has_new_lose_second_ = 0",
        "has_new_lose_ = 0",
        "original_ = 0",
        "",
    };
    ASSERT_GT(lines.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + head.size()), head);
    EXPECT_EQ(lines[head.size()].rfind("-- area 0 level ", 0), 0u);
    EXPECT_EQ(lines[head.size() + 1], "area0_crown_ = 0");
    EXPECT_EQ(lines[head.size() + 2], "area0_crown_get_date_year_ = 0");

    // Empty lists: the counts and their separators only.
    const std::vector<std::string> tail = {
        "area3_play_count_ = 0", "area3_win_count_ = 0",
        "recent_size_ = 0",      "",
        "friend_year_ = 0",      "friend_month_ = 1",
        "friend_day_ = 1",       "friend_hour_ = 0",
        "friend_minute_ = 0",    "friend_second_ = 0",
        "friend_size_ = 0",      "",
        "revenge_size_ = 0",     "",
        "search_year_ = 0",      "search_month_ = 1",
        "search_day_ = 1",       "search_hour_ = 0",
        "search_minute_ = 0",    "search_second_ = 0",
        "search_size_ = 0",      "",
        std::string(1, '\0'),
    };
    const auto at = std::find(lines.begin(), lines.end(), "area3_play_count_ = 0");
    ASSERT_NE(at, lines.end());
    ASSERT_GE(static_cast<std::size_t>(lines.end() - at), tail.size());
    EXPECT_EQ(std::vector<std::string>(at, at + tail.size()), tail);
    // The drive section of a record without drives.
    std::vector<std::string> section;
    for (int i = 0; i < 6; ++i)
        for (const std::string& l : {"-- trail " + std::to_string(i) + " size 0", std::string("--{{"),
                                     std::string(), std::string("--}}"), std::string()})
            section.push_back(l);
    EXPECT_EQ(std::vector<std::string>(at + tail.size(), lines.end()), section);
}

TEST_F(TargetFile, ListEntriesCarryTheirPrefixes) {
    clTargetData r = fullRecord();
    r.addFriendPoint(clEffIdType()); // not a card: refused
    std::ostringstream out;
    ASSERT_TRUE(r.save(out, false));
    const std::string header = headerOf(gunzip(out.str()));
    for (const char* line :
         {"\nrecent0_year_ = 13\n", "\nrecent0_id1_ = 0\n", "\nrecent0_advantage_ = 4294867296\n",
          "\nrevenge0_point_ = 1\n",
          "\n-- ＸＹ\u3000\u3000\u3000\n-- ＸＹ\u3000\u3000\u3000\nsearch0_name0_ = 65336\n",
          "\narea4_vinyl_ = 0\narea4_bonnet_ = 0\n", "\narea0_dress_x_ = 0\narea0_ramp_ = "})
        EXPECT_NE(header.find(line), std::string::npos) << line;
}

TEST_F(TargetFile, DrivesAreFramedRawAndSummedWithTheStandardCrc) {
    clTargetData r;
    giveDrive(r, 2, "123456789");
    EXPECT_EQ(r.getTrailSize(clEffAreaType(2)), 9u);
    EXPECT_EQ(r.getTrailSum(clEffAreaType(2)), 0xCBF43926u);
    std::string binary("\0\n--}}\n--{{\n\xff", 13);
    giveDrive(r, 5, binary);
    giveDrive(r, 0, std::string());
    EXPECT_EQ(r.getTrailSize(clEffAreaType(0)), 0u);
    EXPECT_EQ(r.getTrailSum(clEffAreaType(0)), 0u);
    ASSERT_TRUE(r.save(std::string()));

    const std::string content = gunzip(readFile(r.getFileName()));
    EXPECT_NE(content.find("\n\0\n-- trail 0 size 0\n--{{\n\n--}}\n\n"s), std::string::npos);
    EXPECT_NE(content.find("-- trail 2 size 9\n--{{\n123456789\n--}}\n\n"), std::string::npos);
    EXPECT_NE(content.find("-- trail 5 size 13\n--{{\n" + binary + "\n--}}\n\n"), std::string::npos);
    EXPECT_EQ(content.substr(content.size() - 6), "--}}\n\n") << "nothing follows area 5";

    clTargetData back;
    ASSERT_TRUE(back.loadHeader(r.getFileName()));
    EXPECT_TRUE(back.getTrailBytes(clEffAreaType(5)).empty()) << "a header load reads no drive";
    back.needTrail();
    EXPECT_TRUE(static_cast<bool>(back));
    EXPECT_EQ(
        std::string(back.getTrailBytes(clEffAreaType(5)).begin(), back.getTrailBytes(clEffAreaType(5)).end()),
        binary);
    EXPECT_EQ(
        std::string(back.getTrailBytes(clEffAreaType(2)).begin(), back.getTrailBytes(clEffAreaType(2)).end()),
        "123456789");
    back.getTrail(clEffAreaType(2));
    EXPECT_EQ(readFile(CAR0_FILE()), "123456789");
}

TEST_F(TargetFile, SaveAssignAndSaveAgainGiveTheSameBytes) {
    clTargetData r = fullRecord();
    r.setDateTime(clEffAreaType(0), clDateTime(2016, 6, 15, 10, 20, 30, 500)); // the fraction is not stored
    giveDrive(r, 4, std::string(3000, 'x'));
    ASSERT_TRUE(r.save(std::string()));
    const std::string first = readFile(r.getFileName());
    EXPECT_EQ(r.getDateTime(clEffAreaType(0)), date(2016, 6, 15, 10, 20, 30))
        << "saving normalises the dates";

    clTargetData back;
    ASSERT_TRUE(back.assign(first.data(), static_cast<unsigned>(first.size())));
    EXPECT_TRUE(back.equalHeader(r));
    std::ostringstream again;
    ASSERT_TRUE(back.save(again, false));
    EXPECT_EQ(gunzip(again.str()), gunzip(first));
}

TEST_F(TargetFile, ReaderClampsLimitsAndFillsMissingKeys) {
    clTargetData r = fullRecord();
    giveDrive(r, 1, "abc");
    std::ostringstream out;
    ASSERT_TRUE(r.save(out, false));
    const std::string content = gunzip(out.str());

    struct Case {
        const char* key;
        const char* value; // null: the line is dropped
        bool valid;        // the reader's error flag stays clear
        int (*get)(const clTargetData&);
        int expected;
    };
    const Case cases[] = {
        {"area1_car_", nullptr, false,
         [](const clTargetData& t) { return t.getCarStyle(clEffAreaType(1)).car_.get(); }, 21},
        {"area1_wheel_", nullptr, false,
         [](const clTargetData& t) { return t.getCarStyle(clEffAreaType(1)).wheel_.get(); }, 138},
        {"area1_title_", nullptr, false,
         [](const clTargetData& t) { return t.getTitle(clEffAreaType(1)).number(); }, 1},
        {"area1_cool_wild_", nullptr, false,
         [](const clTargetData& t) { return int(t.getCoolWild(clEffAreaType(1))); }, 0},
        {"ver_", nullptr, false, [](const clTargetData& t) { return t.getVersion(); }, 5},
        {"area1_route_", "70", true, [](const clTargetData& t) { return t.getRoute(clEffAreaType(1)); }, 58},
        {"area1_trail_size_", "-5", true,
         [](const clTargetData& t) { return int(t.getTrailSize(clEffAreaType(1))); }, 0},
        {"area1_class_", "300", true, [](const clTargetData& t) { return int(t.getClass(clEffAreaType(1))); },
         44},
        {"area1_class_", "200", true, [](const clTargetData& t) { return int(t.getClass(clEffAreaType(1))); },
         0},
        {"area1_class_", "7.9", true, [](const clTargetData& t) { return int(t.getClass(clEffAreaType(1))); },
         7},
        {"id1_", "-1", true, [](const clTargetData& t) { return int(t.getId().id1_.get()); }, 999999},
        {"recent0_advantage_", "-100000", true,
         [](const clTargetData& t) { return t.getRecent().at(0).getAdvantage(); }, -100000},
        {"recent0_area_", "9", true, [](const clTargetData& t) { return t.getRecent().at(0).getArea(); }, 5},
        {"area1_odo_count_", "\"12\"", true,
         [](const clTargetData& t) { return t.getOdoCount(clEffAreaType(1)); }, 12},
        {"area1_odo_count_", "{}", false,
         [](const clTargetData& t) { return t.getOdoCount(clEffAreaType(1)); }, 0},
        {"recent_size_", "12", false, [](const clTargetData& t) { return int(t.getRecent().size()); }, 12},
        {"recent_size_", "257", true, [](const clTargetData& t) { return int(t.getRecent().size()); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + (c.value ? c.value : "(missing)"));
        const std::string packed = gzip(edit(content, c.key, c.value));
        clTargetData back;
        EXPECT_EQ(back.assign(packed.data(), static_cast<unsigned>(packed.size())), c.valid);
        EXPECT_EQ(static_cast<bool>(back), c.valid);
        EXPECT_EQ(c.get(back), c.expected);
    }

    // A friend's points and a date beyond its month.
    clTargetData friendly = fullRecord();
    std::string withFriend = content;
    const std::string friends = "friend_size_ = 0\n";
    withFriend.replace(withFriend.find(friends), friends.size(),
                       "friend_size_ = 1\nfriend0_id1_ = 4\nfriend0_id2_ = 5\nfriend0_id_devel_ = "
                       "0\nfriend0_point_ = 2000\n");
    withFriend = edit(edit(withFriend, "area2_month_", "2"), "area2_day_", "31");
    const std::string packed = gzip(withFriend);
    ASSERT_TRUE(friendly.assign(packed.data(), static_cast<unsigned>(packed.size())));
    ASSERT_EQ(friendly.getFriend().size(), 1u);
    EXPECT_EQ(friendly.getFriend()[0].getPoint(), 1000);
    EXPECT_EQ(friendly.getFriend()[0].getId(), playerId(4, 5));
    EXPECT_EQ(friendly.getDateTime(clEffAreaType(2)), date(2012, 2, 29, 10, 30, 15))
        << "the last day of February 2012";
}

TEST_F(TargetFile, HeaderThatIsNotDataReadsAsAHeaderWithoutValues) {
    clTargetData r = fullRecord();
    std::ostringstream out;
    ASSERT_TRUE(r.save(out, false));
    const std::string content = gunzip(out.str());
    for (const char* bad : {"os.execute('touch x')", "x = (function() return 1 end)()", "ver_ = = 5"}) {
        SCOPED_TRACE(bad);
        const std::string packed = gzip(std::string(bad) + "\n" + content);
        clTargetData back;
        EXPECT_FALSE(back.assign(packed.data(), static_cast<unsigned>(packed.size())));
        EXPECT_FALSE(static_cast<bool>(back));
        EXPECT_EQ(back.getId(), clEffIdType()) << "every key read as missing";
    }
}

TEST_F(TargetFile, CutContentFailsOnlyWhenAnAreaAfterTheCutLooksForItsDrive) {
    clTargetData r;
    giveDrive(r, 3, std::string(400, 'c'));
    giveDrive(r, 5, std::string(400, 'e'));
    std::ostringstream out;
    ASSERT_TRUE(r.save(out, false));
    const std::string content = gunzip(out.str());

    const std::string inFive = content.substr(0, content.rfind(std::string(400, 'e')) + 100);
    const std::string packedFive = gzip(inFive);
    clTargetData five;
    EXPECT_TRUE(five.assign(packedFive.data(), static_cast<unsigned>(packedFive.size())));
    const std::vector<char>& bytes = five.getTrailBytes(clEffAreaType(5));
    ASSERT_EQ(bytes.size(), 400u);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 'e'), 100);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\0'), 300) << "the missing bytes are zero";

    const std::string inThree = content.substr(0, content.find(std::string(400, 'c')) + 100);
    const std::string packedThree = gzip(inThree);
    clTargetData three;
    EXPECT_FALSE(three.assign(packedThree.data(), static_cast<unsigned>(packedThree.size())));
}

TEST_F(TargetFile, ADriveLongerThanItsWholeFileIsRefusedWithoutMakingRoomForIt) {
    clTargetData r;
    giveDrive(r, 0, "xyz");
    std::ostringstream out;
    ASSERT_TRUE(r.save(out, false));
    const std::string packed = gzip(edit(gunzip(out.str()), "area0_trail_size_", "1000000000"));
    clTargetData back;
    EXPECT_FALSE(back.assign(packed.data(), static_cast<unsigned>(packed.size())));
    EXPECT_TRUE(back.getTrailBytes(clEffAreaType(0)).empty());
}

TEST_F(TargetFile, NamesWithControlCharactersStayInTheirCommentLine) {
    clTargetData r;
    r.setName(std::wstring(L"A\nB") + L'\0' + L"\r");
    r.updateSearchName(clEffNameType(std::wstring(L"--[[")));
    ASSERT_TRUE(r.save(std::string()));
    const std::string header = headerOf(gunzip(readFile(r.getFileName())));
    EXPECT_NE(header.find("\n-- A?B??\n"), std::string::npos);
    clTargetData back;
    ASSERT_TRUE(back.loadHeader(r.getFileName()));
    EXPECT_EQ(back.getName(), r.getName());
    EXPECT_EQ(back.getSearchName(), r.getSearchName());
}

TEST_F(TargetFile, DebugFormHasTheHeaderAndNoDriveBytes) {
    clTargetData r;
    giveDrive(r, 2, "secretdrive");
    std::ostringstream out;
    r.operator<<(out);
    const std::string text = out.str();
    EXPECT_EQ(text.find("--{{"), std::string::npos);
    EXPECT_EQ(text.find("secretdrive"), std::string::npos);
    EXPECT_NE(text.find("-- trail 2 size 11\n\n"), std::string::npos);
    EXPECT_NE(text.find("area2_trail_size_ = 11\n"), std::string::npos);
}

// ---- storage ----

TEST_F(TargetFile, HeaderLoadReadsNoDrivesAndKeepsTheFileSize) {
    clTargetData r = fullRecord();
    giveDrive(r, 0, "zzz");
    ASSERT_TRUE(r.save(std::string()));
    clTargetData back;
    ASSERT_TRUE(back.loadHeader(r.getFileName()));
    EXPECT_TRUE(static_cast<bool>(back));
    EXPECT_EQ(back.getFileSize(), std::filesystem::file_size(r.getFileName()));
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(back.getTrailBytes(clEffAreaType(i)).empty());
    EXPECT_EQ(back.getTrailSize(clEffAreaType(0)), 3u);
    EXPECT_EQ(back.getStripName(), L"ＡＢＣ");

    writeFile(root_ + "/plain.target.gz", "not gzip at all");
    clTargetData bad = fullRecord();
    EXPECT_FALSE(bad.loadHeader(root_ + "/plain.target.gz"));
    EXPECT_FALSE(static_cast<bool>(bad));
    EXPECT_EQ(bad.getId(), clEffIdType(0)) << "reset to a new record";
    EXPECT_FALSE(bad.loadHeader(root_ + "/missing.target.gz"));
}

TEST_F(TargetFile, HeaderLoadRepairsARouteBeyondItsRamp) {
    // A driven area whose route lies beyond its ramp's routes.
    int area = -1;
    for (int i = 0; i < 6 && area < 0; ++i)
        if (clEffAreaType(i).isEnable())
            area = i;
    ASSERT_GE(area, 0);
    clTargetData r;
    const clEffRampType ramp = clEffAreaType(area).getRandomRamp();
    r.setRamp(clEffAreaType(area), ramp);
    ASSERT_LT(ramp.data().routes, 40);
    r.setRoute(clEffAreaType(area), 40);
    ASSERT_TRUE(r.save(std::string()));
    clTargetData back;
    ASSERT_TRUE(back.loadHeader(r.getFileName()));
    const clEffRampType repaired = back.getRamp(clEffAreaType(area));
    EXPECT_TRUE(clEffAreaType(area).hasRamp(repaired));
    EXPECT_LT(back.getRoute(clEffAreaType(area)), repaired.data().routes);
}

TEST_F(TargetFile, DefaultPathFollowsTheUsbSwitch) {
    clTargetData r;
    EXPECT_EQ(r.getFileName(), root_ + "/target/1-000000-000000.target.gz");
    EXPECT_EQ(r.getFileBase(), root_ + "/target/1-000000-000000");
    clTargetData::setUSB();
    EXPECT_EQ(r.getFileName(), root_ + "/usb/data/1-000000-000000.target.gz");
    clTargetData::clrUSB();
    EXPECT_EQ(r.getFileName(), root_ + "/target/1-000000-000000.target.gz");
}

TEST_F(TargetFile, FailedSaveLeavesNoFileAndTheOldFileIntact) {
    clTargetData r;
    EXPECT_FALSE(r.save(root_ + "/no/such/folder/x.target.gz"));
    EXPECT_FALSE(std::filesystem::exists(root_ + "/no"));

    ASSERT_TRUE(r.save(std::string()));
    const std::string before = readFile(r.getFileName());
    std::ostringstream closed;
    closed.setstate(std::ios::badbit);
    EXPECT_FALSE(r.save(closed, true));
    EXPECT_EQ(readFile(r.getFileName()), before);
}

TEST_F(TargetFile, RaceDrivesComeFromAndGoToTheRunFiles) {
    clTargetData r;
    r.setTrail(clEffAreaType(1));
    EXPECT_FALSE(static_cast<bool>(r)) << "no recorded drive: the record is marked";
    EXPECT_EQ(r.getTrailSize(clEffAreaType(1)), 0u);

    clTargetData s;
    giveDrive(s, 1, "one");
    giveDrive(s, 4, "four");
    ASSERT_TRUE(s.save(std::string()));
    clTargetData t;
    ASSERT_TRUE(t.loadHeader(s.getFileName()));
    t.clrTrail(clEffAreaType(1));
    EXPECT_EQ(t.getDateTime(clEffAreaType(1)), date(2000, 1, 1));
    EXPECT_EQ(t.getOdoCount(clEffAreaType(1)), 0);
    EXPECT_EQ(t.getTrailSize(clEffAreaType(1)), 0u);
    EXPECT_EQ(t.getTrailSum(clEffAreaType(1)), 0u);
    const std::vector<char>& four = t.getTrailBytes(clEffAreaType(4));
    EXPECT_EQ(std::string(four.begin(), four.end()), "four") << "the other drives were loaded first";
    ASSERT_TRUE(t.save(std::string()));
    clTargetData u;
    ASSERT_TRUE(u.loadHeader(s.getFileName()));
    u.getTrail(clEffAreaType(4));
    EXPECT_EQ(readFile(CAR0_FILE()), "four");
}

TEST_F(TargetFile, InitClearsCrownAndDriveButKeepsTheCarAndCourse) {
    clTargetData s = fullRecord();
    giveDrive(s, 1, "one");
    giveDrive(s, 4, "four");
    ASSERT_TRUE(s.save(std::string()));
    clTargetData t;
    ASSERT_TRUE(t.loadHeader(s.getFileName()));
    const clEffAreaType a1(1);
    const clCarStyle car = t.getCarStyle(a1);
    const int ramp = t.getRamp(a1).get(), route = t.getRoute(a1), cls = t.getClass(a1);
    t.setCrown(a1, true);
    t.init(a1);
    EXPECT_FALSE(t.hasCrown(a1));
    EXPECT_EQ(t.getCrownGetDateTime(a1), date(2000, 1, 1));
    EXPECT_FALSE(t.hasTrail(a1));
    EXPECT_EQ(t.getTrailSize(a1), 0u);
    EXPECT_TRUE(t.getCarStyle(a1) == car);
    EXPECT_EQ(t.getRamp(a1).get(), ramp);
    EXPECT_EQ(t.getRoute(a1), route);
    EXPECT_EQ(int(t.getClass(a1)), cls);
    const std::vector<char>& four = t.getTrailBytes(clEffAreaType(4));
    EXPECT_EQ(std::string(four.begin(), four.end()), "four");
}

TEST_F(TargetFile, StreamSaveWritesZerosForDrivesNeverLoaded) {
    clTargetData s;
    giveDrive(s, 2, "abcd");
    ASSERT_TRUE(s.save(std::string()));
    clTargetData t;
    ASSERT_TRUE(t.loadHeader(s.getFileName()));
    std::ostringstream unloaded, loaded;
    ASSERT_TRUE(t.save(unloaded, false));
    EXPECT_NE(gunzip(unloaded.str()).find("--{{\n\0\0\0\0\n--}}"s), std::string::npos);
    ASSERT_TRUE(t.save(loaded, true));
    EXPECT_EQ(gunzip(loaded.str()), gunzip(readFile(s.getFileName())));

    clTargetData fresh; // never saved: no file to load drives from, and no failure
    fresh.needTrail();
    EXPECT_TRUE(static_cast<bool>(fresh));
    EXPECT_TRUE(fresh.save(std::string()));
}

TEST_F(TargetFile, AssignOfBytesThatAreNotGzipMarksTheRecord) {
    const std::string bytes = "\x1f\x8b garbage";
    clTargetData r(bytes.data(), static_cast<unsigned>(bytes.size()));
    EXPECT_FALSE(static_cast<bool>(r));
    EXPECT_EQ(r.getFileSize(), 0u);
}

TEST_F(TargetFile, OneAreaTakesAWholeFileAsItsDrive) {
    clTargetData r;
    r.setTrailSize(clEffAreaType(3), 5);
    writeFile(root_ + "/drive.gz", gzip("12345"));
    EXPECT_TRUE(r.loadTrail(clEffAreaType(3), root_ + "/drive.gz"));
    EXPECT_EQ(r.getTrailBytes(clEffAreaType(3)).size(), 5u);
    EXPECT_TRUE(r.loadTrail(clEffAreaType(3), root_ + "/absent.gz")) << "nothing to load";
    writeFile(root_ + "/drive.gz", "plain");
    EXPECT_FALSE(r.loadTrail(clEffAreaType(3), root_ + "/drive.gz"));
    EXPECT_TRUE(static_cast<bool>(r)) << "this failure does not mark the record";
}
