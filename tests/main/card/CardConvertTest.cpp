#include "main/car/nsCarParts.h"
#include "main/card/clK3V9Card.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <sstream>

#include "main/card/GetClass.h"

namespace {

// A card of the previous edition, packed as that edition stored it.
struct OldCard {
    unsigned tunePower = 0, tuneHandle = 0;
    std::array<unsigned char, 5> name = {118, 119, 120, 121, 122}; // full-width A..E
    unsigned coolWild = 0, smoothRough = 0, retire = 0;
    unsigned char car = 0x01;
    unsigned battleNum = 0, storyFlag = 0, lap = 0, isLose = 0, lose = 0, mission = 0;
    unsigned battleWin = 0, titleRankB = 0, wheel = 0, present = 0, aero = 0;
    std::array<unsigned, 5> rivals{};
    unsigned odo = 0, titleRankF = 0, bgm = 0, clearLoop = 0;

    std::array<unsigned char, 207> image() const {
        std::array<unsigned char, 207> img{};
        img[0] = 0x16;
        img[1] = 0x48;
        const auto put = [&](int at, int n, std::uint64_t v) {
            for (int i = 0; i < n; ++i)
                img[at + i] |= static_cast<unsigned char>(v >> (8 * i));
        };
        put(2, 2, tunePower | tuneHandle << 5);
        for (int i = 0; i < 5; ++i)
            img[4 + i] = name[i];
        img[9] = static_cast<unsigned char>(coolWild | smoothRough << 3 | retire << 7);
        img[11] = car;
        put(12, 4, battleNum);
        put(16, 4,
            storyFlag | static_cast<std::uint64_t>(lap) << 20 | static_cast<std::uint64_t>(isLose) << 22 |
                static_cast<std::uint64_t>(lose) << 23);
        img[19] |= static_cast<unsigned char>(mission << 5);
        put(20, 4, battleWin | titleRankB << 13 | static_cast<std::uint64_t>(wheel) << 24);
        put(24, 4, static_cast<std::uint64_t>(present) << 30 | static_cast<std::uint64_t>(aero) << 31);
        for (int i = 0; i < 5; ++i)
            put(28 + 2 * i, 2, rivals[i]);
        put(59, 3, odo);
        img[63] = static_cast<unsigned char>(titleRankF << 2 | bgm << 7);
        img[64] = static_cast<unsigned char>(clearLoop);
        unsigned sum = 0;
        for (int i = 0; i < 67; ++i)
            sum += img[i];
        img[67] = static_cast<unsigned char>(sum);
        return img;
    }

    clK3V9Card read() const {
        const auto img = image();
        clK3V9Card card;
        card.assign(reinterpret_cast<const char*>(img.data()));
        return card;
    }
};

TEST(CardConvert, StoryProgressRows) {
    struct Case {
        const char* what;
        unsigned loop, lap, flag, isLose, lose, power, handle;
        int div, bits, tunePower, tuneHandling, tunePoint;
    };
    const Case cases[] = {
        {"P19 T10", 0, 0, 1u << 18, 0, 1, 5, 5, 0, 1 << 18, 5, 5, 14},
        {"P19 T9", 0, 0, 1u << 18, 0, 1, 5, 4, 0, 1 << 18, 5, 4, 10},
        {"P20", 0, 1, 0, 0, 1, 3, 3, 1, 0, 3, 3, 15},
        {"P19 L7", 0, 0, 1u << 18, 0, 7, 5, 5, 0, 1 << 18, 5, 5, 0},
        {"P0 T9 L7", 0, 0, 0, 0, 7, 1, 1, 0, 0, 1, 1, 0},
        {"P39 L7", 0, 1, 1u << 18, 0, 7, 2, 2, 1, 1 << 18, 2, 2, 0},
        {"P40", 0, 2, 0, 0, 0, 2, 2, 2, 0, 15, 15, 0},
        {"P45", 0, 2, 0x10, 0, 0, 2, 2, 2, 0x10, 15, 15, 10},
        {"P49", 0, 2, 0x100, 0, 0, 2, 2, 2, 0x100, 15, 15, 18},
        {"P50", 0, 2, 0x200, 0, 0, 2, 2, 2, 0x200, 16, 15, 0},
        {"P59", 0, 2, 1u << 18, 0, 0, 2, 2, 2, 1 << 18, 16, 15, 18},
        {"P60", 0, 3, 0, 0, 0, 2, 2, 3, 0, 16, 16, 0},
        {"P65", 0, 3, 0x10, 1, 0, 2, 2, 3, 0x10, 16, 16, 5},
        {"P79", 0, 3, 1u << 18, 0, 0, 2, 2, 3, 1 << 18, 16, 16, 19},
        {"P80", 1, 0, 0, 0, 0, 2, 2, 4, 0, 17, 16, 0},
        {"tune cut", 0, 0, 0, 0, 0, 31, 30, 0, 0, 23, 23, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OldCard old;
        old.clearLoop = c.loop;
        old.lap = c.lap;
        old.storyFlag = c.flag;
        old.isLose = c.isLose;
        old.lose = c.lose;
        old.tunePower = c.power;
        old.tuneHandle = c.handle;
        const clK3V9Card r = old.read();
        EXPECT_EQ(0x400u, r.status_);
        EXPECT_EQ(c.div, r.story_clear_div_count_.get());
        EXPECT_EQ(static_cast<unsigned long>(c.bits), r.story_clear_bits_.get());
        EXPECT_EQ(c.tunePower, r.car_.getTunePower().get());
        EXPECT_EQ(c.tuneHandling, r.car_.getTuneHandling().get());
        EXPECT_EQ(c.tunePoint, r.tune_point_.get());
        if (c.div < 4) {
            EXPECT_EQ(c.isLose != 0, r.has_story_lose_.get());
        }
    }
}

TEST(CardConvert, UndefeatedFullStoryEarnsBonusesAndACarTitle) {
    struct Case {
        unsigned char car;
        int title;
    };
    // Old cars whose models belong to the cars with titles of their own (UCF10 green and black,
    // Z31, NZE121, KZH100G; the old byte holds the body colour above the car type), and one without.
    for (const Case c : {Case{0x1A, 607}, Case{0x3A, 608}, Case{0x1B, 609}, Case{0x1C, 610}, Case{0x1D, 611},
                         Case{0x01, 606}}) {
        OldCard old;
        old.clearLoop = 2;
        old.car = c.car;
        const clK3V9Card r = old.read();
        EXPECT_EQ(0x400u, r.status_);
        EXPECT_TRUE(r.has_story_nolose_point_);
        EXPECT_TRUE(r.hasVexa2NoLosePoint());
        EXPECT_EQ(1, r.getMeter());
        EXPECT_EQ(c.title, r.title_.number()) << int(c.car);
        EXPECT_EQ(c.title, judgeTitle2to3(r).empty() ? 0 : c.title);

        old.isLose = 1;
        const clK3V9Card lost = old.read();
        EXPECT_FALSE(lost.has_story_nolose_point_);
        EXPECT_FALSE(lost.hasVexa2NoLosePoint());
        EXPECT_EQ(0, lost.getMeter());
        EXPECT_EQ(1, lost.title_.number());
    }
}

TEST(CardConvert, FullTuneAndCounters) {
    OldCard old;
    old.tunePower = 16;
    old.tuneHandle = 16;
    old.battleNum = 8000;
    old.battleWin = 7000;
    old.mission = 1;
    old.retire = 1;
    old.odo = 0;
    old.coolWild = 5;
    clK3V9Card r = old.read();
    EXPECT_TRUE(r.hasVexa2FullTunePoint());
    EXPECT_EQ(8000, r.join_play_count_.get());
    EXPECT_EQ(7000, r.join_star_count_.get());
    EXPECT_EQ(1, r.mission_.get());
    EXPECT_EQ(1, r.retire_.get());
    EXPECT_TRUE(r.hasOdoCount());
    EXPECT_EQ(0, r.getOdoCount().get());
    EXPECT_EQ(3, r.cool_wild_.get()); // not taken over
    EXPECT_EQ(5, r.m_unCoolOrWild.get());

    old.tuneHandle = 15;
    EXPECT_FALSE(old.read().hasVexa2FullTunePoint());
    old.odo = 16777215;
    EXPECT_EQ(16777214, old.read().getOdoCount().get());
}

TEST(CardConvert, PreviousEditionBlockKeepsEveryOldField) {
    OldCard old;
    old.tunePower = 7;
    old.tuneHandle = 9;
    old.smoothRough = 6;
    old.battleNum = 4321;
    old.storyFlag = 0x12345;
    old.lap = 2;
    old.lose = 5;
    old.battleWin = 8191;
    old.titleRankB = 2047;
    old.wheel = 63;
    old.present = 1;
    old.aero = 1;
    old.rivals = {1, 2, 3, 0xFFFF, 0x8000};
    old.titleRankF = 31;
    old.bgm = 1;
    old.clearLoop = 0;
    old.car = 0xBD;
    const clK3V9Card r = old.read();
    ASSERT_EQ(0x400u, r.status_);
    EXPECT_EQ(175, r.car_.car_.get());
    EXPECT_EQ(7, r.m_unTunePower.get());
    EXPECT_EQ(9, r.m_unTuneHandle.get());
    EXPECT_EQ(6, r.m_unSmoothOrRough.get());
    EXPECT_EQ(4321, r.m_unBattleNum.get());
    EXPECT_EQ(0x12345ul, r.m_unStoryFlag.get());
    EXPECT_EQ(2, r.m_unStoryLap.get());
    EXPECT_EQ(5, r.m_unStoryLose.get());
    EXPECT_EQ(8191, r.m_unBattleWin.get());
    EXPECT_EQ(2047, r.m_unTitleRankB.get());
    EXPECT_EQ(63, r.m_unWheel.get());
    EXPECT_TRUE(r.m_bIsPresent);
    EXPECT_TRUE(r.m_bIsAero);
    EXPECT_EQ(29, r.m_eCarType.get());
    EXPECT_EQ(5, r.m_unBodyColor.get());
    EXPECT_EQ(0xFFFF, r.unTenRivalInfo[3].get());
    EXPECT_EQ(0x8000, r.unTenRivalInfo[4].get());
    EXPECT_EQ(31, r.m_unTitleRankF.get());
    EXPECT_TRUE(r.m_bBGMSpecial);
    EXPECT_EQ(120, r.m_sName[2].get());
    EXPECT_EQ(clEffNameType(L"ＡＢＣＤＥ"), r.name_);
    EXPECT_TRUE(r.isK2R5());
    EXPECT_FALSE(r.isK3V9());
    EXPECT_EQ(GetClass(r), r.class_.get());
}

TEST(CardConvert, CarsWithoutCounterpartFail) {
    for (unsigned char car : {0x00, 0x1E, 0x1F, 0xC0, 0xE3, 0x87}) {
        OldCard old;
        old.car = car;
        const clK3V9Card r = old.read();
        EXPECT_EQ(0x404u, r.status_) << int(car);
        EXPECT_FALSE(static_cast<bool>(r));
    }
    OldCard first;
    EXPECT_EQ(5, first.read().car_.car_.get());
}

TEST(CardConvert, FilteredNameBecomesBlankAndAsksForANewOne) {
    OldCard old;
    old.name = {123, 138, 120, 128, 48}; // full-width F U C K, blank
    const clK3V9Card r = old.read();
    EXPECT_EQ(0x2400u, r.status_);
    EXPECT_TRUE(static_cast<bool>(r));
    EXPECT_EQ(clEffNameType(L"\u3000\u3000\u3000\u3000\u3000"), r.name_);
}

TEST(CardConvert, OnlyPreviousEditionRecordsConvert) {
    clK3V9Card current;
    current.car_.car_ = 99;
    EXPECT_FALSE(current.k2r5ToK3V9());
    EXPECT_EQ(99, current.car_.car_.get());
    EXPECT_EQ(0x800u, current.status_);
}

TEST(CardConvert, ScrappedFlagsOfTheOldImage) {
    OldCard old;
    clK3V9Card r = old.read();
    EXPECT_FALSE(r.isDtor());
    r.setDtor(true);
    EXPECT_TRUE(r.isDtor());
    EXPECT_EQ(0x40, r.image_[23] & 0x40);

    auto img = old.image();
    img[19] |= 0x80; // beyond the story fields
    img[67] = static_cast<unsigned char>(img[67] + 0x80);
    clK3V9Card s;
    s.assign(reinterpret_cast<const char*>(img.data()));
    EXPECT_TRUE(s.isDtor());
    // After the switch to the current format the record's own flag counts.
    s.setK3V9();
    EXPECT_FALSE(s.isDtor());
}

} // namespace
