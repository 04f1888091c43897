#include "main/card/clBitsCounter.h"
#include "main/card/clBitsReader.h"
#include "main/card/clBitsWriter.h"
#include "main/card/clK3V9Card.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Image = std::array<unsigned char, clK3V9Card::kImageSize>;

// The packed image before enciphering.
Image plain(clK3V9Card& card, int* bitsAfterTrack1 = nullptr, int* bitsAfterAll = nullptr) {
    Image img;
    img.fill(0xA5);
    clBitsWriter w(img.data());
    card.apply1(w);
    if (bitsAfterTrack1)
        *bitsAfterTrack1 = w.bits();
    card.apply2(w);
    if (bitsAfterAll)
        *bitsAfterAll = w.bits();
    EXPECT_EQ(0, w.position());
    return img;
}

clK3V9Card readPlain(const Image& img) {
    clK3V9Card card;
    clBitsReader r(img.data());
    card.apply1(r);
    card.apply2(r);
    return card;
}

int bitAt(const Image& img, int i) {
    return (img[i / 8] >> (i % 8)) & 1;
}

TEST(CardLayout, WalksFillExactlyThreeTracks) {
    clK3V9Card card;
    int t1 = 0, all = 0;
    plain(card, &t1, &all);
    EXPECT_EQ(552, t1);
    EXPECT_EQ(1656, all);
    clBitsCounter counter;
    card.apply1(counter);
    EXPECT_EQ(552, counter.bits());
    card.apply2(counter);
    EXPECT_EQ(1656, counter.bits());
}

TEST(CardLayout, TrackOneFieldPositions) {
    clK3V9Card card;
    card.name_.name_[0] = 0xFF27;
    card.has_present_title_ = true;
    card.has_vexa2_fulltuned_point_ = true;
    card.hp600_.id1_ = 0x15; // low 5 bits 10101
    card.id_.id1_ = 999999;
    const Image img = plain(card);
    EXPECT_EQ(0xDE, img[0]);
    EXPECT_EQ(0x0F, img[1]);
    EXPECT_EQ(0x27, img[10]);
    EXPECT_EQ(0xFF, img[11]);
    EXPECT_EQ(0x01 | 0x04 | (0x15 << 3), img[21]);
    unsigned id = 0;
    for (int b = 231; b >= 212; --b)
        id = id << 1 | static_cast<unsigned>(bitAt(img, b));
    EXPECT_EQ(999999u, id);
    EXPECT_EQ(999999ul, readPlain(img).id_.id1_.get());
}

TEST(CardLayout, OwnIdAllOnesReadsAsItsBound) {
    clK3V9Card card;
    Image img = plain(card);
    for (int b = 212; b < 232; ++b)
        img[b / 8] |= static_cast<unsigned char>(1u << (b % 8));
    EXPECT_EQ(999999ul, readPlain(img).id_.id1_.get());
}

TEST(CardLayout, TrackOneFillDependsOnlyOnFirstVectorByte) {
    clK3V9Card a, b;
    a.iv1_.bytes = {7, 1, 2, 3, 4, 5, 6, 7};
    b.iv1_.bytes = {7, 9, 9, 9, 9, 9, 9, 9};
    b.id_.id1_ = 77;
    const Image ia = plain(a), ib = plain(b);
    EXPECT_TRUE(std::equal(ia.begin() + 66, ia.begin() + 69, ib.begin() + 66));
    b.iv1_.bytes[0] = 8;
    const Image ic = plain(b);
    EXPECT_FALSE(std::equal(ia.begin() + 66, ia.begin() + 69, ic.begin() + 66));
}

TEST(CardLayout, CarBytesPackAcrossBoundaries) {
    clK3V9Card card;
    card.car_.car_ = 123;
    card.car_.custom_color_ = 11;
    card.car_.vinyl_ = 45;
    card.car_.bonnet_ = 2;
    const Image img = plain(card);
    EXPECT_EQ(0x7B, img[77]);
    EXPECT_EQ(0xAB, img[78]);
    EXPECT_EQ(0x45, img[79]);
}

// Tracks 2 and 3 all zero: only the fill remains, drawn from the first vector's byte 1.
TEST(CardLayout, TrackTwoFillFromPublishedSeeds) {
    struct Case {
        unsigned char seed;
        std::array<unsigned char, 3> bytes;
        std::array<int, 7> bits;
    };
    for (const Case c : {Case{0x5A, {0x4E, 0xA3, 0x50}, {1, 0, 0, 0, 1, 0, 1}},
                         Case{0xC3, {0x5E, 0x46, 0x1C}, {1, 0, 0, 1, 0, 1, 1}}}) {
        clK3V9Card card;
        card.iv1_.bytes[1] = c.seed;
        card.car_.car_ = 0;
        card.car_.wheel_ = 0;
        card.overhaul_ = 0;
        card.disused_ = 0;
        card.view_ = 0;
        card.volume_ = 0;
        card.title_ = clEffTitleType(0);
        card.cool_wild_ = 0;
        card.smooth_rough_ = 0;
        const Image img = plain(card);
        for (int i = 69; i < 193; ++i)
            ASSERT_EQ(0, img[i]) << i;
        for (int i = 197; i < 207; ++i)
            ASSERT_EQ(0, img[i]) << i;
        for (int k = 0; k < 3; ++k) {
            int v = 0;
            for (int j = 0; j < 8; ++j)
                v |= bitAt(img, 1545 + 8 * k + j) << j;
            EXPECT_EQ(c.bytes[k], v) << k;
        }
        for (int l = 0; l < 7; ++l)
            EXPECT_EQ(c.bits[l], bitAt(img, 1569 + l)) << l;
        if (c.seed == 0x5A) {
            EXPECT_EQ(0x9C, img[193]);
            EXPECT_EQ(0x46, img[194]);
            EXPECT_EQ(0xA1, img[195]);
            EXPECT_EQ(0xA2, img[196]);
        }
    }
}

TEST(CardLayout, AllOnesReadBackClampedOrWhole) {
    clK3V9Card card;
    Image img = plain(card);
    std::fill(img.begin() + 69, img.end(), 0xFF);
    const clK3V9Card r = readPlain(img);
    const clCarStyle& c = r.car_;
    EXPECT_EQ(200, c.car_.get());
    EXPECT_EQ(12, c.custom_color_.get());
    EXPECT_EQ(47, c.vinyl_.get());
    EXPECT_EQ(3, c.bonnet_.get());
    EXPECT_EQ(4, c.wing_.get());
    EXPECT_EQ(3, c.aero_.get());
    EXPECT_EQ(1, c.aero_mirror_.get());
    EXPECT_EQ(138, c.wheel_.get());
    EXPECT_EQ(3, c.neon_.get());
    EXPECT_EQ(23, c.tune_power_.get());
    EXPECT_EQ(23, c.tune_handling_.get());
    EXPECT_EQ(65535, c.dress_.get());
    EXPECT_EQ(255, c.dress_x_.get());
    EXPECT_EQ(61, r.overhaul_.get());
    EXPECT_EQ(3, r.disused_.get());
    EXPECT_EQ(65535, r.renewal_.get());
    EXPECT_EQ(3, r.volume_.get());
    EXPECT_EQ(2, r.disc_.get());
    EXPECT_EQ(15, r.print_pass_type_.get());
    EXPECT_EQ(15, r.last_pass_type_.get());
    EXPECT_EQ(65535, r.title_.number());
    EXPECT_EQ(46, r.class_.get());
    EXPECT_EQ(16777215, r.odo_count_.get());
    EXPECT_EQ(20, r.tune_point_.get());
    EXPECT_EQ(1000, r.dress_point_.get());
    EXPECT_EQ(999999, r.join_play_count_.get());
    EXPECT_EQ(999999, r.join_star_count_.get());
    EXPECT_EQ(999999, r.target_play_count_.get());
    EXPECT_EQ(999999, r.target_win_count_.get());
    EXPECT_EQ(6, r.cool_wild_.get());
    EXPECT_EQ(6, r.smooth_rough_.get());
    EXPECT_EQ(1048575ul, r.story_clear_bits_.get());
    EXPECT_EQ(2047, r.story_clear_div_count_.get());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(3, r.story_lose_count_[i].get());
    for (int j = 0; j < 10; ++j)
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(3, r.ten_result_[j][k].get());
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(1, r.ta_car_[i].get());
        EXPECT_EQ(23, r.ta_power_[i].get());
        EXPECT_EQ(1048575, r.ta_time_[i].get());
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(0xFF, r.iv2_.bytes[i]);
        EXPECT_EQ(0xFF, r.mac_.bytes[i]);
    }
    EXPECT_EQ(65535, r.sum_.get());
    EXPECT_TRUE(r.has_story_lose_);
}

TEST(CardLayout, SingleFieldsLandOnTheirBits) {
    clK3V9Card base;
    const Image a = plain(base);

    clK3V9Card pass = base;
    pass.print_pass_type_ = 15;
    const Image b = plain(pass);
    for (int i = 0; i < 1656; ++i)
        EXPECT_EQ(i >= 725 && i <= 729 ? (15 >> (i - 725)) & 1 : bitAt(a, i), bitAt(b, i)) << i;

    clK3V9Card ten = base;
    ten.ten_result_[7][4] = 3;
    const Image c = plain(ten);
    EXPECT_EQ(1, bitAt(c, 137 * 8 + 7));
    EXPECT_EQ(1, bitAt(c, 138 * 8));
    EXPECT_EQ(3, readPlain(c).ten_result_[7][4].get());
}

TEST(CardLayout, PreviousEditionBlockRoundTrips) {
    clK3V9Card card;
    card.m_unTunePower = 31;
    card.m_unBattleNum = 8191;
    card.m_unStoryFlag = 0xABCDE;
    card.unTenRivalInfo[4] = 0xBEEF;
    card.m_bBGMSpecial = true;
    const clK3V9Card r = readPlain(plain(card));
    EXPECT_EQ(31, r.m_unTunePower.get());
    EXPECT_EQ(8191, r.m_unBattleNum.get());
    EXPECT_EQ(0xABCDEul, r.m_unStoryFlag.get());
    EXPECT_EQ(0xBEEF, r.unTenRivalInfo[4].get());
    EXPECT_TRUE(r.m_bBGMSpecial);
    // m_bBGMSpecial is the last field, at bit 482.
    EXPECT_EQ(1, bitAt(plain(card), 482));
}

} // namespace
