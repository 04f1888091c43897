#include "main/card/clBitsWriter.h"
#include "main/card/clK3V9Card.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

std::vector<std::string> dumpLines(clK3V9Card& card) {
    std::ostringstream out;
    card << out;
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

std::string valueOf(const std::vector<std::string>& lines, const std::string& key) {
    for (const auto& l : lines)
        if (l.rfind(key + " = ", 0) == 0)
            return l.substr(key.size() + 3);
    return "<missing>";
}

int indexOf(const std::vector<std::string>& lines, const std::string& line) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == line)
            return static_cast<int>(i);
    return -1;
}

TEST(CardDump, ShapeOfTheDump) {
    clK3V9Card card;
    const auto lines = dumpLines(card);
    ASSERT_EQ(334u, lines.size());
    EXPECT_EQ(71, indexOf(lines, "-- truck2"));
    EXPECT_EQ("-- truck1", lines[0]);
    EXPECT_EQ("-- system", lines[1]);
    EXPECT_EQ(0u, lines.back().rfind("sum_ = ", 0));
    EXPECT_EQ("-- ＧＵＥＳＴ", lines[11]);
    EXPECT_EQ("-- FD3S_SUN_BERUST_YELLOW", lines[indexOf(lines, "-- car") + 1]);
    EXPECT_EQ("1", valueOf(lines, "hp600id_devel_"));
    EXPECT_NE("<missing>", valueOf(lines, "hp600id1_"));
    EXPECT_NE("<missing>", valueOf(lines, "id1_"));
    EXPECT_EQ("4062", valueOf(lines, "mark_"));

    const int pad1 = indexOf(lines, "-- pad1");
    EXPECT_EQ("pad1_byte7_", lines[pad1 + 8].substr(0, 11));
    EXPECT_EQ("pad1_bit4_", lines[pad1 + 13].substr(0, 10));
    const int pad2 = indexOf(lines, "-- pad2");
    EXPECT_EQ("pad2_byte2_", lines[pad2 + 3].substr(0, 11));
    EXPECT_EQ("pad2_bit6_", lines[pad2 + 10].substr(0, 10));
    EXPECT_EQ("--", lines[pad2 + 11]);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ("-- ", lines[pad2 - i]);
}

TEST(CardDump, SignedVectorBytesAndFlags) {
    clK3V9Card card;
    card.iv1_.bytes = {0x80, 0xFF, 0x7F, 0, 1, 2, 3, 4};
    card.has_present_title_ = true;
    const auto lines = dumpLines(card);
    EXPECT_EQ("-128", valueOf(lines, "iv1_data0_"));
    EXPECT_EQ("-1", valueOf(lines, "iv1_data1_"));
    EXPECT_EQ("127", valueOf(lines, "iv1_data2_"));
    EXPECT_EQ("1", valueOf(lines, "has_present_title_"));
    EXPECT_EQ("0", valueOf(lines, "is_dtor_"));
}

TEST(CardDump, PrintPassLineFollowsTheChoice) {
    clK3V9Card card;
    card.id_.id2_ = 77;
    card.setOdoCount(500);
    card.ta_time_[12] = 4000;
    const std::string blank(26, ' ');
    struct Case {
        int type;
        std::string pass;
    };
    for (const Case& c : {Case{0, blank}, Case{1, card.getOdoCountPass()},
                          Case{14, card.getTimeAttackPass(12)}, Case{15, blank}}) {
        card.setPrintPassType(c.type);
        const auto lines = dumpLines(card);
        EXPECT_EQ("-- print pass " + c.pass, lines[indexOf(lines, "last_pass_type_ = 0") + 1]) << c.type;
    }
    const auto lines = dumpLines(card);
    EXPECT_EQ("-- odo pass " + card.getOdoCountPass(), lines[indexOf(lines, "last_pass_type_ = 0") + 2]);
}

TEST(CardDump, EmptyVectorGetsOneAndFillFollowsFromIt) {
    clK3V9Card card;
    const auto lines = dumpLines(card);
    EXPECT_FALSE(card.iv1_.empty());
    // The dumped fill is the fill of the image the dump just built, read after deciphering.
    clK3V9Card copy = card;
    std::array<unsigned char, clK3V9Card::kImageSize> plain{};
    {
        clBitsWriter w(plain.data());
        copy.apply1(w);
        copy.apply2(w);
    }
    for (int k = 0; k < 8; ++k) {
        int v = 0;
        for (int j = 0; j < 8; ++j)
            v |= ((plain[(483 + 8 * k + j) / 8] >> ((483 + 8 * k + j) % 8)) & 1) << j;
        EXPECT_EQ(std::to_string(v), valueOf(lines, "pad1_byte" + std::to_string(k) + "_")) << k;
    }
    const unsigned sum = static_cast<unsigned>(std::stoul(valueOf(lines, "sum_")));
    EXPECT_EQ(card.sum_.get(), sum);
    EXPECT_EQ(card.image_[205] | card.image_[206] << 8, static_cast<int>(sum));
}

TEST(CardDump, ShortNameStillFiveCharacters) {
    clK3V9Card card;
    card.name_ = clEffNameType(L"ＡＢ");
    const auto lines = dumpLines(card);
    EXPECT_EQ("-- ＡＢ　　　", lines[11]);
}

TEST(CardDump, NeverShowsKeys) {
    setenv("ARCADE_CARD_KEY1", "00112233445566", 1);
    clK3V9Card card;
    std::ostringstream out;
    card << out;
    EXPECT_EQ(std::string::npos, out.str().find("00112233445566"));
    EXPECT_EQ(std::string::npos, out.str().find("key"));
}

} // namespace
