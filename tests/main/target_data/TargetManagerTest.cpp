// The store of target records on a folder of real record files: the built-in
// records and their dates, the refusal of damaged and misnamed files, crowns,
// the merge queue fed with whole files, and copies to a folder standing in for
// the USB memory.
#include "TargetFixture.h"

#include "main/car/clTargetDefault.h"
#include "main/util/text/PrintFormat.h"

#include <sys/stat.h>

using namespace nsTargetTest;

namespace {

// The ids of the built-in records the store makes, in the order it makes them.
std::vector<clEffIdType> builtInIds() {
    std::vector<clEffIdType> ids;
    for (int i = 0; i < clTargetDefault::size(); ++i) {
        const clTargetDefault entry(i);
        if (i != 0 && entry.getName() == L"ＧＵＥＳＴ")
            continue;
        clEffIdType id;
        id.id1_ = static_cast<unsigned long>(i);
        id.id2_ = static_cast<unsigned long>(std::clamp(entry.getCarNumber(), 0, 999999));
        id.id_devel_ = true;
        ids.push_back(id);
    }
    return ids;
}

// The compressed image of a player record, as another cabinet sends it.
std::string imageOf(clTargetData& record) {
    std::ostringstream out;
    EXPECT_TRUE(record.save(out, false));
    return out.str();
}

clTargetData playerRecord(unsigned long id1, unsigned long id2, const wchar_t* name) {
    clTargetData r;
    r.setId(playerId(id1, id2));
    r.setName(name);
    return r;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

int countPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

std::string fileBytes(const clEffIdType& id) {
    return readFile(nsTargetPaths::targetFolder() + "/" + id.getFileName() + ".target.gz");
}

// A record file's content without the lines of the randomly drawn course
// (every new record draws its ramps and routes).
std::string withoutCourse(const std::string& packed) {
    std::istringstream in(gunzip(packed));
    std::string line, kept;
    while (std::getline(in, line))
        if (line.find("ramp_ = ") == std::string::npos && line.find("route_ = ") == std::string::npos)
            kept += line + "\n";
    return kept;
}

} // namespace

using TargetStore = TargetFixture;

TEST_F(TargetStore, EmptyFolderLoadsTheBuiltInRecordsWithTheirDatesAndASecondLoadWritesNothingNew) {
    clTargetDataManager& store = *clTargetDataManager::getInstance();
    const std::vector<clEffIdType> ids = builtInIds();
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(store.size(), static_cast<int>(ids.size()));
    EXPECT_EQ(store.getRealSize(), 0);

    const clDateTime expected[2] = {date(2007, 5, 13, 17), date(2007, 5, 14, 16)};
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(store.has(ids[k]));
        const clTargetData& r = store[ids[k]];
        EXPECT_TRUE(r.hasOriginal());
        for (int a = 0; a < 6; ++a)
            EXPECT_EQ(r.getDateTime(clEffAreaType(a)), expected[k]) << "built-in " << k << " area " << a;
    }
    EXPECT_EQ(store[clEffIdType(0)].getName(), L"ＧＵＥＳＴ");

    // Every built-in record has its file; the load found them again silently.
    std::vector<std::string> files = targetFiles();
    EXPECT_EQ(files.size(), ids.size());
    std::vector<std::string> before;
    unsigned sizes = 0;
    for (const clEffIdType& id : ids) {
        const std::string bytes = fileBytes(id);
        sizes += static_cast<unsigned>(bytes.size());
        before.push_back(withoutCourse(bytes));
    }
    EXPECT_EQ(store.getTotalFileSize(), sizes);
    EXPECT_EQ(countPrefix(takeLog(), "FATAL"), 0);

    store.load();
    EXPECT_EQ(targetFiles(), files);
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_TRUE(withoutCourse(fileBytes(ids[i])) == before[i]) << ids[i].getFileName();
    EXPECT_EQ(store.size(), static_cast<int>(ids.size()));
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(TargetStore, LoadDeletesUnreadableMisnamedAndOldFilesAndKeepsTheGoodOnes) {
    const std::string folder = nsTargetPaths::targetFolder() + "/";
    clTargetData good = playerRecord(5, 6, L"ＧＯＯＤ");
    ASSERT_TRUE(good.save(""));
    clTargetData renamed = playerRecord(7, 8, L"ＭＯＶＥ");
    ASSERT_TRUE(renamed.save(folder + "0-000099-000099.target.gz"));
    writeFile(folder + "0-000001-000001.target.gz", "not a gzip stream");
    clTargetData oldRecord = playerRecord(3, 4, L"ＯＬＤ");
    std::string old = gunzip(imageOf(oldRecord));
    old.replace(old.find("ver_ = 5"), 8, "ver_ = 4");
    writeFile(folder + "0-000003-000004.target.gz", gzip(old));

    clTargetDataManager& store = *clTargetDataManager::getInstance();
    const std::vector<std::string> log = takeLog();
    EXPECT_TRUE(store.has(playerId(5, 6)));
    EXPECT_EQ(store.getRealSize(), 1);
    EXPECT_FALSE(std::filesystem::exists(folder + "0-000099-000099.target.gz"));
    EXPECT_FALSE(std::filesystem::exists(folder + "0-000001-000001.target.gz"));
    EXPECT_FALSE(std::filesystem::exists(folder + "0-000003-000004.target.gz"));
    EXPECT_TRUE(std::filesystem::exists(folder + "0-000005-000006.target.gz"));
    // A file nothing could be read from names the guest id's path.
    EXPECT_TRUE(
        hasLine(log, "FATAL DATA CANT LOAD : ID " + folder + clEffIdType(0).getFileName() + ".target.gz"));
    EXPECT_TRUE(hasLine(log, "FATAL DATA CANT LOAD : ID " + folder + "0-000007-000008.target.gz"));
    EXPECT_TRUE(hasLine(log, "INCOMPATIBLE VERSION : " + folder + "0-000003-000004.target.gz"));
}

TEST_F(TargetStore, LookupMakesGuestRecordsAndHasMakesNothing) {
    clTargetDataManager& store = *clTargetDataManager::getInstance();
    const int size = store.size();
    EXPECT_FALSE(store.has(playerId(42, 43)));
    EXPECT_EQ(store.size(), size);
    clTargetData& guest = store[playerId(42, 43)];
    EXPECT_EQ(guest.getName(), L"ＧＵＥＳＴ");
    EXPECT_EQ(guest.getId(), playerId(42, 43));
    EXPECT_EQ(store.size(), size + 1);
    EXPECT_EQ(store.getRealSize(), 1);
    EXPECT_TRUE(targetFiles().size() == static_cast<std::size_t>(size)); // not saved
    store.remove(playerId(77, 77));
    EXPECT_EQ(store.size(), size + 1);
}

TEST_F(TargetStore, MoreDefencesTakeTheCrownAndTheFormerHolderIsSaved) {
    clTargetDataManager& store = *clTargetDataManager::getInstance();
    const clEffAreaType area(2);
    clTargetData& holder = store[playerId(100, 1)];
    holder.setName(L"ＨＯＬＤ");
    holder.setCrown(area, true);
    holder.setCrownWinCount(area, 5);
    store.update(area, holder.getId());
    clTargetData& claimant = store[playerId(200, 2)];
    claimant.setName(L"ＣＬＡＩＭ");
    claimant.setCrown(area, true);
    claimant.setCrownWinCount(area, 6);
    // Every other area's holder carries its crown, so only area 2 is judged.
    for (int a = 0; a < 6; ++a)
        if (a != 2)
            store.update(clEffAreaType(a), claimant.getId()), claimant.setCrown(clEffAreaType(a), true);
    takeLog();

    EXPECT_TRUE(store.update(claimant));
    const std::vector<std::string> log = takeLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "[target] 王冠評価 area:2");
    EXPECT_EQ(log[1], "[target] 防衛回数多い");
    EXPECT_EQ(log[2], "[target] 王冠戴冠 2 0-000100-000001 ＨＯＬＤ　 -> 0-000200-000002 ＣＬＡＩＭ");
    EXPECT_FALSE(holder.hasCrown(area));
    EXPECT_EQ(holder.getCrownWinCount(area), 0);
    EXPECT_EQ(store.get(10, area, false).at(2), &claimant);
    // The holder's file says it lost the crown; the winner is its callers' to save.
    EXPECT_NE(gunzip(fileBytes(holder.getId())).find("\narea2_crown_ = 0\n"), std::string::npos);
    EXPECT_TRUE(fileBytes(claimant.getId()).empty());
    EXPECT_TRUE(hasLine(log, "[target] update 0-000200-000002"));

    // Judged again, nothing changes and nothing is logged.
    EXPECT_FALSE(store.update(claimant));
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(TargetStore, AFullTieLeavesTheCrownWithTheHolderAndClearsTheClaim) {
    clTargetDataManager& store = *clTargetDataManager::getInstance();
    const clEffAreaType area(4);
    for (int a = 0; a < 6; ++a)
        store.update(clEffAreaType(a), playerId(1, 1));
    clTargetData& holder = store[playerId(1, 1)];
    clTargetData& claimant = store[playerId(2, 2)];
    for (int a = 0; a < 6; ++a)
        holder.setCrown(clEffAreaType(a), true);
    for (clTargetData* r : {&holder, &claimant}) {
        r->setCrown(area, true);
        r->setCrownWinCount(area, 3);
        r->setCrownGetDateTime(area, date(2010, 1, 1));
        r->setCrownWinDateTime(area, date(2010, 2, 1));
    }
    takeLog();
    EXPECT_TRUE(store.update(claimant));
    const std::vector<std::string> log = takeLog();
    EXPECT_TRUE(hasLine(log, "[target] 不正王冠 4 0-000001-000001 ＧＵＥＳＴ -> 0-000002-000002 ＧＵＥＳＴ"));
    EXPECT_TRUE(hasLine(
        log, "win:2  wd:" + [] {
            std::ostringstream s;
            s << date(2010, 2, 1) << " gd:" << date(2010, 1, 1);
            return s.str();
        }()));
    EXPECT_FALSE(claimant.hasCrown(area));
    EXPECT_EQ(claimant.getCrownWinCount(area), 0);
    EXPECT_TRUE(holder.hasCrown(area));
    EXPECT_FALSE(fileBytes(claimant.getId()).empty());
}

TEST_F(TargetStore, MergeTakesAtMostTheAskedNumberOfFiles) {
    clTargetDataManager& store = *clTargetDataManager::getInstance();
    for (unsigned long i = 0; i < 25; ++i) {
        clTargetData r = playerRecord(300 + i, 1, L"ＱＵＥＵＥ");
        const std::string image = imageOf(r);
        store.addMerge(image.data(), static_cast<unsigned>(image.size()));
    }
    EXPECT_EQ(store.getMergeCount(), 25);
    store.merge(10);
    EXPECT_EQ(store.getMergeCount(), 15);
    EXPECT_EQ(store.getRealSize(), 10);
    EXPECT_EQ(countPrefix(takeLog(), "[target manager] merge new data id:"), 10);
    store.update(0);
    EXPECT_EQ(store.getMergeCount(), 0);
    EXPECT_EQ(store.getRealSize(), 25);
    store.merge(0); // an empty queue does nothing
    EXPECT_EQ(store.getRealSize(), 25);
}

TEST_F(TargetStore, ADamagedFileGivesOneErrorLineAndTheOthersStillMerge) {
    clTargetDataManager& store = *clTargetDataManager::getInstance();
    clTargetData first = playerRecord(11, 1, L"ＯＮＥ");
    clTargetData last = playerRecord(33, 3, L"ＴＨＲＥＥ");
    clTargetData middle = playerRecord(22, 2, L"ＴＷＯ");
    std::string damaged = imageOf(middle);
    damaged[damaged.size() / 2] ^= 0x55; // breaks the deflate data or its CRC
    for (const std::string& image : {imageOf(first), damaged, imageOf(last)})
        store.addMerge(image.data(), static_cast<unsigned>(image.size()));
    takeLog();

    store.merge(0);
    EXPECT_EQ(store.getMergeCount(), 1); // stopped at the damaged file
    store.merge(0);
    EXPECT_EQ(store.getMergeCount(), 0);
    const std::vector<std::string> log = takeLog();
    EXPECT_EQ(countPrefix(log, "[target manager] merge error id?:"), 1);
    EXPECT_TRUE(hasLine(log, "[target manager] merge new data id:0-000011-000001"));
    EXPECT_TRUE(hasLine(log, "[target manager] merge new data id:0-000033-000003"));
    EXPECT_FALSE(store.has(playerId(22, 2)));
    EXPECT_FALSE(fileBytes(playerId(11, 1)).empty());
    EXPECT_FALSE(fileBytes(playerId(33, 3)).empty());
}

TEST_F(TargetStore, AKnownRecordMergesFieldByFieldAndIsSavedOnlyWhenItChanged) {
    clTargetDataManager& store = *clTargetDataManager::getInstance();
    clTargetData& local = store[playerId(50, 5)];
    local.setName(L"ＬＯＣＡＬ");
    local.setPlayCount(0, 10);
    local.setWinCount(0, 8);
    local.setPlayCount(1, 10);
    local.setWinCount(1, 8);
    ASSERT_TRUE(local.save(""));

    clTargetData received(local);
    received.setPlayCount(0, 7);
    received.setWinCount(0, 9);
    received.setPlayCount(1, 7);
    received.setWinCount(1, 12);
    std::string image = imageOf(received);
    store.addMerge(image.data(), static_cast<unsigned>(image.size()));
    store.merge(0);
    EXPECT_EQ(store[playerId(50, 5)].getPlayCount(0), 10);
    EXPECT_EQ(store[playerId(50, 5)].getWinCount(0), 9);
    EXPECT_EQ(store[playerId(50, 5)].getWinCount(1), 10);
    takeLog();

    // The same file again changes nothing: no line, no save.
    const std::string saved = fileBytes(playerId(50, 5));
    clTargetData same(store[playerId(50, 5)]);
    image = imageOf(same);
    store.addMerge(image.data(), static_cast<unsigned>(image.size()));
    store.merge(0);
    EXPECT_TRUE(takeLog().empty());
    EXPECT_EQ(fileBytes(playerId(50, 5)), saved);

    // A new name is the third header field.
    same.setName(L"ＮＥＷ");
    image = imageOf(same);
    store.addMerge(image.data(), static_cast<unsigned>(image.size()));
    store.merge(0);
    EXPECT_EQ(takeLog(),
              std::vector<std::string>{"[target manager] merge update id:0-000050-000005 count:2"});
    EXPECT_EQ(store[playerId(50, 5)].getStripName(), L"ＮＥＷ");
}

TEST_F(TargetStore, ReceivedDrivesReplaceTheLocalOnesOnlyWithALaterArea) {
    clTargetDataManager& store = *clTargetDataManager::getInstance();
    const clEffAreaType area(3);
    clTargetData& local = store[playerId(60, 6)];
    writeFile(REC_CAR0_FILE(), "local drive");
    local.setTrail(area);
    local.setOdoCount(area, 500);
    local.setDateTime(area, date(2012, 1, 1));
    ASSERT_TRUE(local.save(""));
    local.rest();

    clTargetData received = playerRecord(60, 6, L"ＲＥＭＯＴＥ");
    received.setOdoCount(area, 900);
    received.setDateTime(area, date(2013, 1, 1));
    // A later area without a drive: the area fields come, the drive stays.
    std::string image = imageOf(received);
    store.addMerge(image.data(), static_cast<unsigned>(image.size()));
    store.merge(0);
    clTargetData& merged = store[playerId(60, 6)];
    EXPECT_EQ(merged.getOdoCount(area), 900);
    EXPECT_EQ(merged.getTrailSize(area), 11u);
    merged.needTrail();
    EXPECT_EQ(std::string(merged.getTrailBytes(area).begin(), merged.getTrailBytes(area).end()),
              "local drive");

    // A later area with its drive: the drive comes too, and is in the saved file.
    writeFile(REC_CAR0_FILE(), "remote drive!");
    received.setTrail(area);
    received.setDateTime(area, date(2014, 1, 1));
    image = imageOf(received);
    store.addMerge(image.data(), static_cast<unsigned>(image.size()));
    takeLog();
    store.merge(0);
    EXPECT_EQ(takeLog(),
              std::vector<std::string>{"[target manager] merge update id:0-000060-000006 count:0"});
    clTargetData reread;
    ASSERT_TRUE(reread.loadHeader(nsTargetPaths::targetFolder() + "/0-000060-000006.target.gz"));
    reread.needTrail();
    EXPECT_EQ(std::string(reread.getTrailBytes(area).begin(), reread.getTrailBytes(area).end()),
              "remote drive!");
}

TEST_F(TargetStore, UsbCopyTakesThePlayerFilesOneByOneAndNeverABuiltInRecord) {
    clTargetDataManager& store = *clTargetDataManager::getInstance();
    for (unsigned long i = 1; i <= 3; ++i) {
        clTargetData r = playerRecord(i, 10 * i, L"ＵＳＢ");
        ASSERT_TRUE(r.save(""));
    }
    unsigned expectedSize = 0;
    for (unsigned long i = 1; i <= 3; ++i)
        expectedSize += static_cast<unsigned>(fileBytes(playerId(i, 10 * i)).size());
    EXPECT_EQ(store.usbMemoryDataCopyFileSize(), expectedSize);

    // A record file left on the memory by an earlier copy goes first.
    std::filesystem::create_directories(nsTargetPaths::usbDataFolder());
    writeFile(nsTargetPaths::usbDataFolder() + "/0-000009-000009.target.gz", "old");
    actions_->clear();
    testing::internal::CaptureStdout();
    EXPECT_EQ(store.usbMemoryDataCopy(), 3);
    EXPECT_EQ(store.usbMemoryDataCopyNext(0), 2);
    EXPECT_EQ(store.usbMemoryDataCopyNext(33), 1);
    EXPECT_EQ(store.usbMemoryDataCopyNext(66), 0);
    EXPECT_EQ(store.usbMemoryDataCopyNext(100), 0);
    const std::string out = testing::internal::GetCapturedStdout();

    const std::string src = nsTargetPaths::targetFolder() + "/";
    const std::string dst = nsTargetPaths::usbDataFolder() + "/";
    std::string expected = "int clTargetDataManager::usbMemoryDataCopy ();\n";
    const char* const names[] = {"0-000001-000010", "0-000002-000020", "0-000003-000030"};
    const int progress[] = {0, 33, 66};
    for (int k = 0; k < 3; ++k)
        expected += PrintFormatString("No%3d : %03d%% : DATA %3d : %s\n", k, progress[k], k + 1,
                                      src + names[k] + ".target.gz " + dst + names[k] + ".target.gz");
    EXPECT_EQ(out, expected);

    std::vector<std::string> onStick;
    for (const auto& p : GetFileLists(nsTargetPaths::usbDataFolder(), "*.target.gz"))
        onStick.push_back(SplitPath(p.data()).second);
    EXPECT_EQ(onStick, (std::vector<std::string>{"0-000001-000010.target.gz", "0-000002-000020.target.gz",
                                                 "0-000003-000030.target.gz"}));
    for (const char* name : names)
        EXPECT_EQ(readFile(dst + name + ".target.gz"), readFile(src + name + ".target.gz"));

    // Mounted once (as vfat, with separate arguments), unmounted once at the end.
    const auto& commands = actions_->commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].argv.front(), "mount");
    EXPECT_NE(std::find(commands[0].argv.begin(), commands[0].argv.end(), "vfat"), commands[0].argv.end());
    EXPECT_EQ(commands[0].argv.back(), nsTargetPaths::usbMountPoint());
    EXPECT_EQ(commands[1].argv, (std::vector<std::string>{"umount", nsTargetPaths::usbMountPoint()}));
    EXPECT_FALSE(std::filesystem::exists(dst + "target.tmp"));
}

TEST_F(TargetStore, UsbCopyAndMergeRefuseWithoutAMemoryAndAnEmptyCopyEndsAtOnce) {
    clTargetDataManager& store = *clTargetDataManager::getInstance();
    actions_->setResult(false);
    EXPECT_EQ(store.usbMemoryDataCopy(), -1);
    EXPECT_EQ(clTargetDataManager::usbMemoryDataMerge(), -1);
    EXPECT_NE(store.usbMemoryMount(), 0);

    // Only built-in records: nothing to copy; the copy ends and unmounts.
    actions_->setResult(true);
    actions_->clear();
    testing::internal::CaptureStdout();
    EXPECT_EQ(store.usbMemoryDataCopyFileSize(), 0u);
    EXPECT_EQ(store.usbMemoryDataCopy(), 0);
    EXPECT_EQ(store.usbMemoryDataCopyNext(0), 0);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(actions_->commands().size(), 2u);
    EXPECT_EQ(actions_->commands()[1].argv.front(), "umount");
}

TEST_F(TargetStore, UsbMergeFoldsTheMemorysFilesAndSkipsADamagedOne) {
    clTargetDataManager& store = *clTargetDataManager::getInstance();
    std::filesystem::create_directories(nsTargetPaths::usbDataFolder());
    const std::string dst = nsTargetPaths::usbDataFolder() + "/";
    clTargetData a = playerRecord(71, 1, L"ＡＡ");
    clTargetData b = playerRecord(73, 3, L"ＢＢ");
    writeFile(dst + "0-000071-000001.target.gz", imageOf(a));
    writeFile(dst + "0-000072-000002.target.gz", "damaged");
    writeFile(dst + "0-000073-000003.target.gz", imageOf(b));
    takeLog();
    EXPECT_EQ(clTargetDataManager::usbMemoryDataMerge(), 0);
    EXPECT_TRUE(store.has(playerId(71, 1)));
    EXPECT_TRUE(store.has(playerId(73, 3)));
    EXPECT_EQ(countPrefix(takeLog(), "[target manager] merge error id?:"), 1);
    // Merged records are saved in the target folder, never on the memory.
    EXPECT_FALSE(fileBytes(playerId(71, 1)).empty());
    EXPECT_EQ(actions_->commands().back().argv.front(), "umount");
}

namespace {

// Drops every record of the store (built-in ones included), files and all.
void emptyStore(clTargetDataManager& store) {
    std::vector<clEffIdType> ids;
    for (const clTargetData* r : store.get())
        ids.push_back(r->getId());
    for (const clEffIdType& id : ids)
        store.remove(id);
}

clTargetData& driven(clTargetDataManager& store, const clEffIdType& id, const wchar_t* name,
                     const clDateTime& when, clEffAreaType area = clEffAreaType(0)) {
    clTargetData& r = store[id];
    r.setName(name);
    r.setOdoCount(area, 100);
    r.setDateTime(area, when);
    return r;
}

} // namespace

TEST_F(TargetStore, OpponentsOfALevelAreDrivenRecordsLatestFirstAndAtMostTen) {
    clTargetDataManager& store = *clTargetDataManager::getInstance();
    emptyStore(store);
    const clEffAreaType area(1);
    const int level = clTargetData().getTargetLevel(area);
    for (unsigned long i = 0; i < 9; ++i)
        driven(store, playerId(10 + i, 0), L"ＲＩＶＡＬ", date(2015, 1, 1 + static_cast<int>(i % 3)), area);
    driven(store, playerId(50, 0), L"ＳＥＬＦ", date(2016, 1, 1), area);
    store.setIgnore(playerId(50, 0));
    store[playerId(60, 0)].setDateTime(area, date(2017, 1, 1));                        // no drive in the area
    driven(store, playerId(70, 0), L"ＯＴＨＥＲ", date(2017, 1, 1), clEffAreaType(2)); // a drive elsewhere
    driven(store, clEffIdType(0), L"ＧＵＥＳＴ", date(2018, 1, 1), area);

    std::vector<clTargetData*> list = store.get(level, area, true);
    ASSERT_EQ(list.size(), 9u);
    for (std::size_t k = 1; k < list.size(); ++k) {
        const clDateTime a = list[k - 1]->getDateTime(area), b = list[k]->getDateTime(area);
        EXPECT_TRUE(a > b || (a == b && list[k]->getId() < list[k - 1]->getId())) << k;
    }
    EXPECT_EQ(list.front()->getId(), playerId(18, 0)); // latest date, greater id first
    EXPECT_TRUE(store.get(-1, area, false).empty());

    for (unsigned long i = 0; i < 16; ++i)
        driven(store, playerId(100 + i, 0), L"ＭＯＲＥ", date(2019, 1, 1 + static_cast<int>(i)), area);
    list = store.get(level, area, false);
    ASSERT_EQ(list.size(), 10u);
    for (std::size_t k = 1; k < list.size(); ++k)
        EXPECT_FALSE(list[k]->getDateTime(area) > list[k - 1]->getDateTime(area)) << k;
    for (const clTargetData* r : list)
        EXPECT_TRUE(r->hasTrail(area) && r->getTargetLevel(area) == level);
    EXPECT_EQ(store.get(10, area, false), store.get(11, clEffAreaType(3), false));
}

TEST_F(TargetStore, NameSearchListsExactThenPrefixThenContainedNames) {
    clTargetDataManager& store = *clTargetDataManager::getInstance();
    emptyStore(store);
    driven(store, playerId(1, 0), L"ＡＫＩ", date(2015, 1, 3));
    driven(store, playerId(2, 0), L"ＫＡＩ", date(2015, 1, 1));
    driven(store, playerId(3, 0), L"ＫＥＮ", date(2015, 1, 2));
    driven(store, playerId(4, 0), L"ＫＡＩＴＯ", date(2014, 1, 1));
    store[playerId(5, 0)].setName(L"ＫＡＩ"); // no drive anywhere

    std::vector<clTargetData*> list = store.get(std::wstring(L"Ｋ"));
    std::vector<clEffIdType> ids;
    for (const clTargetData* r : list)
        ids.push_back(r->getId());
    EXPECT_EQ(ids,
              (std::vector<clEffIdType>{playerId(3, 0), playerId(2, 0), playerId(4, 0), playerId(1, 0)}));

    list = store.get(std::wstring(L"ＫＡＩＴＯ"));
    ASSERT_EQ(list.size(), 1u);
    list = store.get(std::wstring(L"ＫＡＩ\u3000\u3000"));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->getId(), playerId(2, 0)); // the exact name before the longer one
    EXPECT_TRUE(store.get(std::wstring(L"K")).empty());
    EXPECT_TRUE(store.get(std::wstring()).empty());
}

TEST_F(TargetStore, NumberSearchReadsTheLeadingFullWidthDigits) {
    clTargetDataManager& store = *clTargetDataManager::getInstance();
    emptyStore(store);
    const unsigned long numbers[] = {1234, 1239, 1250, 1300, 999, 51234};
    for (unsigned long n : numbers)
        store[playerId(n, n)]; // no drive needed
    struct stCase {
        const wchar_t* text;
        std::vector<int> found;
    };
    const stCase cases[] = {
        {L"１２－３４", {1234, 1234}},
        {L"１２－３", {1234, 1234, 1239}},
        {L"１２", {1234, 1234, 1239, 1250}},
        {L"１２－Ｘ４", {1234, 1234, 1239, 1250}},
        {L"１２Ｘ３４", {1234, 1234}},
        {L"1234", {}},
        {L"０", {999}},
        {L"", {}},
    };
    for (const stCase& c : cases) {
        std::vector<int> found;
        for (const clTargetData* r : store.getByNumber(c.text))
            found.push_back(r->getCarNumber());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.found) << std::string(c.text, c.text + std::wcslen(c.text)).size();
    }
}

TEST_F(TargetStore, ClearDeletesEveryRecordFileAndLeavesTheBuiltInRecords) {
    clTargetDataManager& store = *clTargetDataManager::getInstance();
    const int builtIns = store.size();
    clTargetData& player = store[playerId(8, 8)];
    ASSERT_TRUE(player.save(""));
    store.load();
    ASSERT_EQ(store.getRealSize(), 1);
    // A removed crown holder stays registered; asking for it makes a blank record.
    store.update(clEffAreaType(0), playerId(8, 8));
    store.remove(playerId(8, 8));
    EXPECT_TRUE(fileBytes(playerId(8, 8)).empty());
    EXPECT_EQ(store.get(10, clEffAreaType(0), false).at(0)->getName(), L"ＧＵＥＳＴ");

    ASSERT_TRUE(store[playerId(9, 9)].save(""));
    store.clear();
    EXPECT_EQ(store.size(), builtIns);
    EXPECT_EQ(store.getRealSize(), 0);
    EXPECT_EQ(targetFiles().size(), static_cast<std::size_t>(builtIns));
    EXPECT_TRUE(fileBytes(playerId(9, 9)).empty());
}

TEST_F(TargetStore, AFailedFileCopyEndsTheCopyAndTheNextCopyClearsTheMemory) {
    clTargetDataManager& store = *clTargetDataManager::getInstance();
    for (unsigned long i = 1; i <= 3; ++i)
        ASSERT_TRUE(playerRecord(i, i, L"ＵＳＢ").save(""));
    const std::string dst = nsTargetPaths::usbDataFolder() + "/";
    testing::internal::CaptureStdout();
    ASSERT_EQ(store.usbMemoryDataCopy(), 3);
    // The second file vanishes before its turn.
    std::filesystem::remove(nsTargetPaths::targetFolder() + "/0-000002-000002.target.gz");
    actions_->clear();
    EXPECT_EQ(store.usbMemoryDataCopyNext(0), 2);
    EXPECT_EQ(store.usbMemoryDataCopyNext(33), -1);
    EXPECT_EQ(store.usbMemoryDataCopyNext(66), 0); // the copy has ended
    EXPECT_TRUE(std::filesystem::exists(dst + "0-000001-000001.target.gz"));
    EXPECT_FALSE(std::filesystem::exists(dst + "0-000002-000002.target.gz"));
    ASSERT_EQ(actions_->commands().size(), 1u);
    EXPECT_EQ(actions_->commands()[0].argv.front(), "umount");

    // The next copy starts from a memory without old record files.
    std::filesystem::remove(nsTargetPaths::targetFolder() + "/0-000001-000001.target.gz");
    EXPECT_EQ(store.usbMemoryDataCopy(), 1);
    EXPECT_FALSE(std::filesystem::exists(dst + "0-000001-000001.target.gz"));
    EXPECT_EQ(store.usbMemoryDataCopyNext(0), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::filesystem::exists(dst + "0-000003-000003.target.gz"));
}
