#include "main/card/clCarStyle.h"
#include "main/card/clDesIv.h"
#include "main/card/clK3V9Card.h"
#include "main/card/clMac.h"
#include "main/util/text/clRandom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace {

TEST(CardRecord, NewRecordIsAGuestOfTheCurrentFormat) {
    const clK3V9Card c;
    EXPECT_FALSE(c.hasCard());
    EXPECT_TRUE(static_cast<bool>(c));
    EXPECT_TRUE(c.isK3V9());
    EXPECT_FALSE(c.isK2R5());
    EXPECT_FALSE(c.isLocationTest());
    EXPECT_FALSE(c.isPresentCard());
    EXPECT_FALSE(c.hasOdoCount());
    EXPECT_EQ(0, c.getOdoCount().get());
    EXPECT_EQ(0, c.getStoryClearTotal());
    EXPECT_EQ(clEffNameType(L"ＧＵＥＳＴ"), c.getName());
    EXPECT_EQ(21, c.car_.car_.get());
    EXPECT_EQ(138, c.car_.wheel_.get());
    EXPECT_EQ(0x0FDE, c.mark_.get());
    EXPECT_EQ(0x800u, c.status_);
    EXPECT_EQ(60, c.overhaul_.get());
    EXPECT_EQ(1, c.title_.number());
}

TEST(CardRecord, CardIdMarksWhetherACardIsHeld) {
    clK3V9Card c;
    c.id_.id1_ = 5;
    EXPECT_TRUE(c.hasCard());
    c.id_ = clEffIdType(0);
    c.id_.id_devel_ = false;
    EXPECT_TRUE(c.hasCard());
}

TEST(CardRecord, OdometerKeepsCountPlusOne) {
    clK3V9Card c;
    c.setOdoCount(0);
    EXPECT_TRUE(c.hasOdoCount());
    EXPECT_EQ(0, c.getOdoCount().get());
    c.setOdoCount(16777215);
    EXPECT_EQ(16777215, c.odo_count_.get());
    EXPECT_EQ(16777214, c.getOdoCount().get());
}

TEST(CardRecord, StoryProgressByBlockAndLoop) {
    clK3V9Card c;
    c.setStoryClearDivCount(5); // loop 1, block 1
    c.setStoryClearBits(1 << 5);
    EXPECT_TRUE(c.isStoryClear(10));
    EXPECT_FALSE(c.isStoryClear(45));
    EXPECT_TRUE(c.isStoryClear(25));
    EXPECT_FALSE(c.isStoryClear(26));
    EXPECT_TRUE(c.isStoryClearOnce(45));
    c.setStoryClear(45);
    EXPECT_EQ(1 << 5, c.getStoryClearBits());
    EXPECT_TRUE(c.isStoryClear(105));
    c.setStoryClear(27);
    EXPECT_TRUE(c.isStoryClear(107));
    c.setStoryLoseCount(26, 9);
    EXPECT_EQ(3, c.getStoryLoseCount(26));
    EXPECT_EQ(0, c.getStoryLoseCount(6));
    c.setStoryLoseCount(66, 2);
    EXPECT_EQ(3, c.story_lose_count_[6].get()); // still stage 26's
}

TEST(CardRecord, StoryLoopClearsBitsOnlyWhenTheCountChanges) {
    clK3V9Card a;
    a.setStoryClearDivCount(8);
    a.setStoryClearBits(7);
    a.setStoryClearLoop(2);
    EXPECT_EQ(7, a.getStoryClearBits());
    clK3V9Card b;
    b.setStoryClearDivCount(9);
    b.setStoryClearBits(7);
    b.setStoryClearLoop(2);
    EXPECT_EQ(0, b.getStoryClearBits());
    EXPECT_EQ(8, b.story_clear_div_count_.get());
    b.setStoryClearLoop(100000);
    EXPECT_EQ(2047, b.story_clear_div_count_.get());

    clK3V9Card t;
    t.setStoryClearDivCount(6);
    t.setStoryClearBits(0b101);
    EXPECT_EQ(122, t.getStoryClearTotal());
}

TEST(CardRecord, TenResultsClampIndicesAndValues) {
    clK3V9Card c;
    c.setTenResult(9, 0, 2);
    EXPECT_EQ(2, c.getTenResult(12, -3));
    c.setTenResult(0, 0, 7);
    EXPECT_EQ(3, c.getTenResult(0, 0));
    c.setTenResult(-1, 20, -4);
    EXPECT_EQ(0, c.getTenResult(0, 9));
}

TEST(CardRecord, PrintPassTypeCoding) {
    clK3V9Card c;
    c.setPrintPassTypeTimeAttack(20);
    EXPECT_EQ(14, c.getPrintPassType());
    c.setPrintPassTypeTimeAttack(-5);
    EXPECT_EQ(2, c.getPrintPassType());
    EXPECT_TRUE(c.isPrintPassTypeTimeAttack());
    c.setPrintPassTypeNoPrint();
    EXPECT_EQ(0, c.getPrintPassCourse());
    c.setPrintPassType(300); // 300 as a signed byte is 44: clamped to 15
    EXPECT_EQ(15, c.getPrintPassType());
    c.setPrintPassType(-1);
    EXPECT_EQ(0, c.getPrintPassType());
    c.setLastPassTypeTimeAttack(7);
    EXPECT_EQ(7, c.getLassPassCourse());
}

TEST(CardRecord, JoinGrades) {
    struct Case {
        int stars;
        bool tiger, horse, dragon, phoenix;
    };
    for (const Case k : {Case{19999, 0, 0, 0, 0}, Case{20000, 1, 0, 0, 0}, Case{29999, 1, 0, 0, 0},
                         Case{30000, 0, 1, 0, 0}, Case{45000, 0, 0, 1, 0}, Case{65534, 0, 0, 1, 0},
                         Case{65535, 0, 0, 0, 1}, Case{999999, 0, 0, 0, 1}}) {
        clK3V9Card c;
        c.join_star_count_ = k.stars;
        EXPECT_EQ(k.tiger, c.isJoinTiger()) << k.stars;
        EXPECT_EQ(k.horse, c.isJoinHorse()) << k.stars;
        EXPECT_EQ(k.dragon, c.isJoinDragon()) << k.stars;
        EXPECT_EQ(k.phoenix, c.isJoinPhoenix()) << k.stars;
    }
}

TEST(CardRecord, SettersThatDependOnOtherFields) {
    clK3V9Card c;
    c.setMeter(1);
    EXPECT_EQ(0, c.getMeter());
    c.setVexa2NoLosePoint(true);
    c.setMeter(5);
    EXPECT_EQ(1, c.getMeter());

    c.setPresentTitle(false, 12);
    c.setPresentTitle(true, -1);
    EXPECT_TRUE(c.hasPresentTitle());
    EXPECT_EQ(12, c.present_title_.get());
    EXPECT_EQ(8451 + 12, c.getPresentTitle().number());
    c.setPresentTitle(true, 300);
    EXPECT_EQ(44, c.present_title_.get());

    c.setPresentCard(true);
    EXPECT_TRUE(c.isPresentCard());
    EXPECT_EQ(61, c.overhaul_.get());
    c.setPresentCard(false);
    EXPECT_EQ(60, c.overhaul_.get());

    c.setDtor(true);
    EXPECT_TRUE(c.isDtor());
    c.setNeedRename(false);
    EXPECT_TRUE(c.isNeedRename());
}

TEST(CardRecord, AssignmentsClampLikeTheirBounds) {
    clK3V9Card c;
    c.class_ = static_cast<signed char>(-3);
    EXPECT_EQ(0, c.class_.get());
    c.id_.id1_ = static_cast<unsigned long>(-1);
    EXPECT_EQ(999999ul, c.id_.id1_.get());
    c.dress_point_ = static_cast<short>(5000);
    EXPECT_EQ(1000, c.dress_point_.get());
}

// ---- car style ----

TEST(CarStyle, NewStyleAndFixedTuning) {
    clCarStyle s;
    EXPECT_EQ(21, s.car_.get());
    EXPECT_EQ(138, s.wheel_.get());
    EXPECT_EQ(0, s.getTunePower().get());
    EXPECT_EQ(0, s.getTuneHandling().get());
    s.fixed_tune_ = true;
    EXPECT_EQ(17, s.getTunePower().get());
    EXPECT_EQ(16, s.getTuneHandling().get());
    EXPECT_EQ(GetTargetHorsePower(s.car_, 33), s.getTargetHorsePower());
    s.setTunePower(10);
    EXPECT_EQ(0, s.tune_power_.get());
    EXPECT_EQ(10, s.getTunePower().get());
    s.fixed_tune_ = false;
    EXPECT_EQ(0, s.getTunePower().get());
}

TEST(CarStyle, TuningSumIsCutTo33) {
    clCarStyle s;
    s.tune_power_ = 20;
    s.tune_handling_ = 20;
    EXPECT_EQ(GetTargetHorsePower(s.car_, 33), s.getTargetHorsePower());
    EXPECT_EQ(GetTargetLevel(s.car_, 33), 8);
    EXPECT_EQ(9, s.getTargetLevel(300));
    EXPECT_EQ(8, s.getTargetLevel(299));
    s.tune_power_ = 15;
    s.tune_handling_ = 15; // a sum of 30: level 5
    EXPECT_EQ(5, s.getTargetLevel(100000));
    s.tune_handling_ = 14; // 29: level 4
    EXPECT_EQ(4, s.getTargetLevel(100000));
}

TEST(CarStyle, EqualityIgnoresDressAndFixedPair) {
    clCarStyle a, b;
    b.dress_ = 1234;
    b.fixed_tune_ = true;
    EXPECT_TRUE(a == b);
    b.dress_x_ = 1;
    EXPECT_FALSE(a == b);
}

TEST(CarStyle, GalWingAndTuningParts) {
    clCarStyle s;
    s.car_ = 15;
    s.wing_ = 2;
    EXPECT_FALSE(s.isGalWing());
    s.car_ = 14;
    s.wing_ = 0;
    EXPECT_FALSE(s.isGalWing());
    s.wing_ = 1;
    EXPECT_TRUE(s.isGalWing());
    s.tune_power_ = 0;
    EXPECT_FALSE(s.isTunedBoostControler());
    s.tune_power_ = 23;
    s.tune_handling_ = 23;
    EXPECT_TRUE(s.isTunedEcuReseting());
    EXPECT_TRUE(s.isTunedRollCage());
    EXPECT_FALSE(s.isTunedMachSticker()); // ordinary cars never show it
    s.car_ = 156;                         // a UCF10 model
    EXPECT_TRUE(s.isTunedMachSticker());
    EXPECT_FALSE(s.isTunedRollCage());
}

TEST(CarStyle, PrintoutHasFourteenLines) {
    clCarStyle s;
    std::ostringstream out;
    s << out;
    const std::string expected =
        "-- FD3S_SUN_BERUST_YELLOW\ncar_ = 21\ncustom_color_ = 0\nvinyl_ = 0\nbonnet_ = 0\nwing_ = 0\n"
        "aero_ = 0\naero_mirror_ = 0\nwheel_ = 138\nneon_ = 0\ntune_power_ = 0\n"
        "tune_handling_ = 0\ndress_ = 0\ndress_x_ = 0\n";
    EXPECT_EQ(expected, out.str());
}

// ---- vector and code values ----

TEST(CardValues, VectorAndCode) {
    clDesIv iv;
    EXPECT_TRUE(iv.empty());
    iv.bytes[7] = 1;
    EXPECT_FALSE(iv.empty());
    iv.setRandom();
    EXPECT_FALSE(iv.empty());
    iv.clear();
    EXPECT_TRUE(iv.empty());

    clDesIv a, b;
    a.setRandom(12345);
    b.setRandom(12345);
    EXPECT_EQ(a, b);
    std::mt19937 gen(12345);
    EXPECT_EQ((gen() >> 23) & 0xFF, a.bytes[0]);

    clMac m, n;
    const char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    m.assign(bytes);
    n.assign(bytes);
    EXPECT_TRUE(m == n);
    for (int i = 0; i < 8; ++i) {
        clMac o = m;
        o.bytes[i] ^= 0x40;
        EXPECT_FALSE(o == m) << i;
    }
    char out[8];
    m.get(out);
    EXPECT_EQ(0, std::memcmp(out, bytes, 8));
}

// The vector's seed counts nanoseconds from the program start every random choice counts from.
TEST(CardValues, RandomVectorSeedsFromProgramStart) {
    const std::uint32_t before = clRandom::clockSeed();
    clDesIv iv;
    iv.setRandom();
    const std::uint32_t after = clRandom::clockSeed();
    if (after - before > 2000000u)
        GTEST_SKIP() << "the clock moved too far between the reads";
    bool found = false;
    for (std::uint32_t s = before; !found && s != after + 1; ++s) {
        clDesIv seeded;
        seeded.setRandom(s);
        found = seeded == iv;
    }
    EXPECT_TRUE(found);
}

// Seeds whose eight draws are all zero are rare; find none and the rule still holds for
// the vector that setRandom would leave.
TEST(CardValues, RandomVectorIsNeverEmpty) {
    for (std::uint32_t seed = 0; seed < 2000; ++seed) {
        clDesIv iv;
        iv.setRandom(seed);
        ASSERT_FALSE(iv.empty()) << seed;
    }
}

} // namespace

namespace {

TEST(CardRecord, StartUpWalkAndEncodingPrintNothing) {
    clK3V9Card c;
    c.ta_time_[3] = 100;
    c.setPrintPassTypeTimeAttack(3);
    testing::internal::CaptureStdout();
    c.assertion();
    clK3V9Card back;
    back.assign(c.data(false));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ(100, back.ta_time_[3].get());
}

} // namespace
