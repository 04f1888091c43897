#include "main/card/CardCipher.h"
#include "main/card/clBitsReader.h"
#include "main/card/clK3V9Card.h"
#include "main/card/nsCardSecrets.h"
#include "main/util/system/nsProcess.h"
#include "main/util/text/crc.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using Image = std::array<unsigned char, clK3V9Card::kImageSize>;

// Keys of the tests' own, so no built-in value ever reaches a command line.
class CardCodec : public ::testing::Test {
protected:
    void SetUp() override {
        setenv(nsCardSecrets::kSectionOneKey, "0123456789abcd", 1);
        std::string keys2, macs;
        for (int i = 0; i < 16; ++i) {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%02x1122334455%02x", i, 0xF0 ^ i);
            keys2 += buf;
            std::snprintf(buf, sizeof buf, "%02xa1b2c3d4e5f6%02x", i, 0x0F ^ i);
            macs += buf;
        }
        setenv(nsCardSecrets::kSectionTwoKeys, keys2.c_str(), 1);
        setenv(nsCardSecrets::kMacKeys, macs.c_str(), 1);
    }
};

Image encode(clK3V9Card& card, bool renew = false) {
    Image img;
    std::memcpy(img.data(), card.data(renew), img.size());
    return img;
}

clK3V9Card decode(const Image& img) {
    clK3V9Card card;
    card.assign(reinterpret_cast<const char*>(img.data()));
    return card;
}

std::string dump(clK3V9Card card) {
    std::ostringstream out;
    card << out;
    return out.str();
}

clK3V9Card sampleCard() {
    clK3V9Card card;
    card.name_ = clEffNameType(L"ＡＢＣ１２");
    card.id_.id1_ = 123457;
    card.id_.id2_ = 654321;
    card.hp600_.id1_ = 42;
    card.car_.car_ = 77;
    card.car_.tune_power_ = 12;
    card.odo_count_ = 5000;
    card.join_star_count_ = 31000;
    card.setStoryClearDivCount(6);
    card.setStoryClear(45);
    card.setTenResult(3, 4, 2);
    card.ta_time_[5] = 123456;
    card.m_unBattleWin = 77;
    return card;
}

TEST_F(CardCodec, NewCardEncodesAndDecodesToEqualRecord) {
    for (clK3V9Card card : {clK3V9Card(), sampleCard()}) {
        const Image img = encode(card);
        EXPECT_EQ(0xDE, img[0]);
        EXPECT_EQ(0x0F, img[1]);
        EXPECT_FALSE(card.iv1_.empty());
        EXPECT_FALSE(card.iv2_.empty());
        EXPECT_TRUE(std::equal(card.iv1_.bytes.begin(), card.iv1_.bytes.end(), img.begin() + 2));
        const clK3V9Card back = decode(img);
        EXPECT_EQ(0x800u, back.status_);
        EXPECT_TRUE(static_cast<bool>(back));
        EXPECT_TRUE(back == card);
        EXPECT_EQ(dump(card), dump(back));
        clK3V9Card again = back;
        EXPECT_EQ(img, encode(again));
    }
}

TEST_F(CardCodec, VectorsStayUnlessRenewed) {
    clK3V9Card card = sampleCard();
    const Image first = encode(card);
    EXPECT_EQ(first, encode(card));
    const Image renewed = encode(card, true);
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + 69, renewed.begin()));
    EXPECT_FALSE(std::equal(first.begin() + 69, first.begin() + 77, renewed.begin() + 69));
    EXPECT_FALSE(std::equal(first.begin() + 77, first.end(), renewed.begin() + 77));
}

TEST_F(CardCodec, EverySingleBitFlipIsCaught) {
    clK3V9Card card = sampleCard();
    const Image img = encode(card);
    for (int bit = 0; bit < 207 * 8; ++bit) {
        Image bad = img;
        bad[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
        const clK3V9Card r = decode(bad);
        ASSERT_FALSE(static_cast<bool>(r)) << bit;
        if (bit < 16)
            EXPECT_EQ(0x2u, r.status_) << bit; // no longer a known mark
        else
            EXPECT_EQ(0x801u, r.status_ & 0xFFFu) << bit;
    }
}

TEST_F(CardCodec, SumIsTheStandardCrcOfTheFirst205Bytes) {
    EXPECT_EQ(0x29B1, crc("123456789", 9) & 0xFFFF); // CRC-16/CCITT-FALSE check value
    EXPECT_EQ(0xFFFF, crc("", 0) & 0xFFFF);
    clK3V9Card card = sampleCard();
    const Image img = encode(card);
    const int sum = crc(reinterpret_cast<const char*>(img.data()), 205) & 0xFFFF;
    EXPECT_EQ(sum, img[205] | img[206] << 8);
    EXPECT_EQ(sum, card.getSum());
}

TEST_F(CardCodec, WrongCrcAloneAndUnknownMarks) {
    clK3V9Card card = sampleCard();
    Image img = encode(card);
    Image badSum = img;
    badSum[206] ^= 0x80;
    EXPECT_EQ(0x801u, decode(badSum).status_);

    Image zeros{};
    const clK3V9Card z = decode(zeros);
    EXPECT_EQ(0x2u, z.status_);
    EXPECT_FALSE(z.hasCard());
    EXPECT_EQ(clEffNameType(L"ＧＵＥＳＴ"), z.name_);

    Image badMark = img;
    badMark[0] = 0x12;
    badMark[1] = 0x34;
    EXPECT_EQ(0x2u, decode(badMark).status_);
}

TEST_F(CardCodec, LocationTestCardKeepsItsMark) {
    clK3V9Card card = sampleCard();
    card.mark_ = clK3V9Card::kMarkLocationTest;
    const Image img = encode(card);
    EXPECT_EQ(0x10, img[0]);
    EXPECT_EQ(0x2B, img[1]);
    clK3V9Card r = decode(img);
    EXPECT_EQ(0x800u, r.status_);
    EXPECT_TRUE(r.isLocationTest());
    EXPECT_EQ(img, encode(r));
    r.setK3V9();
    EXPECT_FALSE(r.isLocationTest());
}

TEST_F(CardCodec, InvalidNameIsReplacedAndFlagged) {
    clK3V9Card card = sampleCard();
    card.name_ = clEffNameType(L"abcde");
    const clK3V9Card r = decode(encode(card));
    EXPECT_EQ(0x2800u, r.status_);
    EXPECT_TRUE(static_cast<bool>(r));
    EXPECT_TRUE(r.isNeedRename());
    EXPECT_EQ(clEffNameType(L"ＧＵＥＳＴ"), r.name_);
}

TEST_F(CardCodec, CompareByTrack) {
    clK3V9Card a = sampleCard();
    encode(a);
    clK3V9Card b = a;
    b.name_ = clEffNameType(L"ＸＹＺ");
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a.comapre(b, 1));
    EXPECT_FALSE(a.comapre(b, 0));
    EXPECT_FALSE(a.comapre(b, 2));
    EXPECT_TRUE(a.comapre(a, 2));
    // Neither operand changes.
    EXPECT_EQ(clEffNameType(L"ＸＹＺ"), b.name_);
}

TEST_F(CardCodec, KeysFollowTheLowBitsOfTheId) {
    EXPECT_EQ(nsCardSecrets::sectionTwoKey(3), nsCardSecrets::sectionTwoKey(19));
    EXPECT_FALSE(nsCardSecrets::macKey(3) == nsCardSecrets::macKey(4));
    // A card whose id2 differs by 16 enciphers section 2 alike.
    clK3V9Card a = sampleCard(), b = sampleCard();
    b.id_.id2_ = a.id_.id2_.get() + 16;
    b.iv1_ = a.iv1_ = clDesIv();
    encode(a);
    b.iv1_ = a.iv1_;
    b.iv2_ = a.iv2_;
    const Image ia = encode(a), ib = encode(b);
    EXPECT_TRUE(std::equal(ia.begin() + 77, ia.begin() + 197, ib.begin() + 77));
}

TEST_F(CardCodec, BuiltInKeysWorkWithoutOverrides) {
    unsetenv(nsCardSecrets::kSectionOneKey);
    unsetenv(nsCardSecrets::kSectionTwoKeys);
    unsetenv(nsCardSecrets::kMacKeys);
    clK3V9Card card = sampleCard();
    EXPECT_EQ(0x800u, decode(encode(card)).status_);
}

TEST_F(CardCodec, MalformedKeySettingFallsBackWithoutShowingIt) {
    clK3V9Card card = sampleCard();
    const Image good = encode(card);
    setenv(nsCardSecrets::kSectionOneKey, "secretvalue!", 1);
    testing::internal::CaptureStderr();
    const clDesKey k = nsCardSecrets::sectionOneKey();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find(nsCardSecrets::kSectionOneKey));
    EXPECT_EQ(std::string::npos, err.find("secretvalue"));
    unsetenv(nsCardSecrets::kSectionOneKey);
    EXPECT_EQ(nsCardSecrets::sectionOneKey(), k);
    (void)good;
}

TEST_F(CardCodec, PreviousEditionImageIsHandedBackUnchanged) {
    Image old{};
    old[0] = 0x16;
    old[1] = 0x48;
    old[11] = 0x01;
    for (int i = 4; i < 9; ++i)
        old[i] = 10; // full-width A
    unsigned sum = 0;
    for (int i = 0; i < 67; ++i)
        sum += old[i];
    old[67] = static_cast<unsigned char>(sum);
    clK3V9Card r = decode(old);
    EXPECT_EQ(0x400u, r.status_);
    EXPECT_EQ(old, encode(r));
    EXPECT_EQ(old[67], r.getSum());
    r.setSum(0x1234);
    EXPECT_EQ(0x34, r.image_[67]);

    old[67] ^= 1;
    EXPECT_EQ(0x401u, decode(old).status_);
}

// ---- against a real DES implementation ----

std::string hexOf(const unsigned char* p, size_t n) {
    std::string s;
    char buf[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", p[i]);
        s += buf;
    }
    return s;
}

void writeFile(const std::string& path, const unsigned char* p, size_t n) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(p), static_cast<std::streamsize>(n));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool opensslDecipher(const zz::test::TempFolder& dir, const clDesKey& key, const unsigned char* iv,
                     const unsigned char* data, size_t n, std::string& plain) {
    writeFile(dir.file("in"), data, n);
    const auto full = DesKeyExpand(key);
    nsProcess::stOptions opt;
    opt.quiet = true;
    const auto r = nsProcess::run({"openssl", "enc", "-d", "-des-cbc", "-K", hexOf(full.data(), 8), "-iv",
                                   hexOf(iv, 8), "-nopad", "-provider", "legacy", "-provider", "default",
                                   "-in", dir.file("in"), "-out", dir.file("out")},
                                  opt);
    if (!r.ok())
        return false;
    plain = readFile(dir.file("out"));
    return plain.size() == n;
}

TEST_F(CardCodec, OpensslDeciphersTheImageToTheDumpedFields) {
    const zz::test::TempFolder dir("card_codec");
    {
        const unsigned char probe[8] = {};
        std::string out;
        const unsigned char iv[8] = {};
        if (!opensslDecipher(dir, clDesKey{}, iv, probe, 8, out))
            GTEST_SKIP() << "openssl with its legacy provider (DES) is not available here";
    }
    clK3V9Card card = sampleCard();
    Image img = encode(card);
    const std::string before = dump(card); // the vectors are set, so the image stays

    std::string s1, s2;
    ASSERT_TRUE(
        opensslDecipher(dir, nsCardSecrets::sectionOneKey(), img.data() + 2, img.data() + 10, 56, s1));
    ASSERT_TRUE(opensslDecipher(dir, nsCardSecrets::sectionTwoKey(card.id_.id2_ & 15), img.data() + 69,
                                img.data() + 77, 120, s2));
    Image plain = img;
    std::memcpy(plain.data() + 10, s1.data(), 56);
    std::memcpy(plain.data() + 77, s2.data(), 120);

    // Every field line of the dump is what the bits deciphered by openssl hold.
    clK3V9Card fromOpenssl;
    clBitsReader reader(plain.data());
    fromOpenssl.apply1(reader);
    fromOpenssl.apply2(reader);
    EXPECT_EQ(before, dump(fromOpenssl));

    // And the fill lines are the fill bits of that plain image.
    std::istringstream lines(before);
    std::string line;
    int pad1Byte0 = -1;
    while (std::getline(lines, line))
        if (line.rfind("pad1_byte0_ = ", 0) == 0)
            pad1Byte0 = std::stoi(line.substr(14));
    int v = 0;
    for (int j = 0; j < 8; ++j)
        v |= ((plain[(483 + j) / 8] >> ((483 + j) % 8)) & 1) << j;
    EXPECT_EQ(pad1Byte0, v);
}

} // namespace
