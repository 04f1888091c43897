#include "main/card/nsCardSecrets.h"
#include "main/card/nsPassword.h"
#include "main/card/nsTaPassword.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// One kind's reader pieces, so that every case runs against both kinds.
struct Reader {
    const char* kind;
    bool (*strToDat)(const char*, unsigned char*);
    void (*datToStr)(const unsigned char*, char*);
    bool (*check)(const unsigned char*);
    bool (*checkText)(const char*);
    int (*dec)(const char*);
    void (*swap)(unsigned char*, int);
    void (*lSwapData)(unsigned char*, int);
    int (*sum)(const unsigned char*);
    unsigned long (*getData)(const unsigned char*, int, int);
    void (*setData)(unsigned char*, int, int, unsigned long);
    void (*clearDat)(unsigned char*);
    void (*clearStr)(char*);
    void (*copyDat)(unsigned char*, const unsigned char*);
    void (*copyStr)(char*, const char*);
    void (*byteSwap)(unsigned char*, unsigned char*);
    void (*byteSwap2)(unsigned char*, unsigned char*);
    const char* (*get)();
    void (*clear)();
    bool upper;
};

const Reader kOdo{"odometer",
                  pwStrToDat,
                  pwDatToStr,
                  pwCheck,
                  nsPassword::check,
                  pwdec,
                  pwSwap,
                  nsPassword::lSwapData,
                  pwGetSum,
                  pwGetData,
                  pwSetData,
                  pwClearDat,
                  pwClearStr,
                  pwCopyDat,
                  pwCopyStr,
                  lpwSwap,
                  nsPassword::lSwap,
                  nsPassword::get,
                  nsPassword::clear,
                  false};
const Reader kTa{"time attack",
                 nsTaPassword::pwStrToDat,
                 nsTaPassword::pwDatToStr,
                 nsTaPassword::pwCheck,
                 nsTaPassword::check,
                 nsTaPassword::pwdec,
                 nsTaPassword::pwSwap,
                 nsTaPassword::lSwapData,
                 nsTaPassword::pwGetSum,
                 nsTaPassword::pwGetData,
                 nsTaPassword::pwSetData,
                 nsTaPassword::pwClearDat,
                 nsTaPassword::pwClearStr,
                 nsTaPassword::pwCopyDat,
                 nsTaPassword::pwCopyStr,
                 nsTaPassword::lpwSwap,
                 nsTaPassword::lSwap,
                 nsTaPassword::get,
                 nsTaPassword::clear,
                 true};
const Reader* const kBoth[] = {&kOdo, &kTa};

// Fields by bit offset and width as the card face's pass carries them.
struct Field {
    const char* name;
    int offset;
    int width;
    unsigned long value;
};

const unsigned char kName[5] = {10, 11, 12, 255, 0};

std::vector<Field> odoFields(unsigned long id) {
    return {{"name0", 2, 8, 10},     {"name1", 10, 8, 11},        {"name2", 18, 8, 12},
            {"name3", 26, 8, 255},   {"name4", 34, 8, 0},         {"car_type", 42, 6, 36},
            {"cls", 48, 6, 45},      {"title", 54, 16, 0xABCD},   {"Odo", 70, 24, 0xFEDCBA},
            {"ID", 94, 20, id},      {"Lng", 114, 2, 3},          {"passflg", 116, 1, 1},
            {"key", 117, 3, id % 5}, {"swapkey", 120, 3, id % 6}, {"dummy", 123, 2, 0},
            {"dummy", 125, 3, 1}};
}
void createOdo(unsigned long id) {
    nsPassword::create(kName, 36, 45, 0xABCD, 0xFEDCBAul, id, 0);
}

std::vector<Field> taFields(unsigned long id) {
    return {{"name0", 2, 8, 10},     {"name1", 10, 8, 11},       {"name2", 18, 8, 12},
            {"name3", 26, 8, 255},   {"name4", 34, 8, 0},        {"car_type", 42, 6, 36},
            {"cls", 48, 6, 45},      {"title", 54, 16, 0xABCD},  {"time", 70, 20, 0xEDCBA},
            {"official", 90, 1, 1},  {"corse", 91, 4, 13},       {"power", 95, 5, 23},
            {"ID", 100, 20, id},     {"Lng", 120, 2, 1},         {"passflg", 122, 1, 0},
            {"key", 123, 3, id % 5}, {"swapkey", 126, 2, id % 4}};
}
void createTa(unsigned long id) {
    testing::internal::CaptureStdout(); // the key line
    nsTaPassword::create(kName, 36, 45, 0xABCD, 0xEDCBAul, 1, 13, 23, id, 2);
    testing::internal::GetCapturedStdout();
}

struct Built {
    const Reader& r;
    std::vector<Field> fields;
    int keyOffset, keyWidth, swapOffset, swapWidth;
};

Built build(const Reader& r, unsigned long id) {
    if (&r == &kOdo) {
        createOdo(id);
        return {r, odoFields(id), 117, 3, 120, 3};
    }
    createTa(id);
    return {r, taFields(id), 123, 3, 126, 2};
}

// Undoes the scramble with a rotation of our own and the kind's swap.
void unscramble(const Built& b, unsigned char* dat) {
    b.r.setData(dat, 0, 2, 0);
    b.r.setData(dat, 128, 2, 0);
    const auto key = static_cast<unsigned>(b.r.getData(dat, b.keyOffset, b.keyWidth));
    ASSERT_LT(key, 5u);
    for (int i = 1; i <= 21; ++i)
        dat[i] = static_cast<unsigned char>(((dat[i] >> key) | (dat[i] << (5 - key))) & 31);
    b.r.swap(dat, static_cast<int>(b.r.getData(dat, b.swapOffset, b.swapWidth)));
}

const unsigned long kIds[] = {0, 1, 4, 29, 30, 123456, 999999};

TEST(PassReader, TextBackToTheCreatedFields) {
    for (const Reader* r : kBoth)
        for (unsigned long id : kIds) {
            SCOPED_TRACE(std::string(r->kind) + " id " + std::to_string(id));
            r->clear();
            const Built b = build(*r, id);
            const std::string text = r->get();
            unsigned char dat[26];
            ASSERT_TRUE(r->strToDat(text.c_str(), dat));
            EXPECT_TRUE(r->check(dat));
            char again[27];
            r->datToStr(dat, again);
            EXPECT_EQ(text, again);

            unscramble(b, dat);
            for (const Field& f : b.fields)
                EXPECT_EQ(f.value, r->getData(dat, f.offset, f.width)) << f.name;
        }
}

TEST(PassReader, FieldReadersNeedAPass) {
    nsPassword::clear();
    nsTaPassword::clear();
    int codes[5] = {7, 7, 7, 7, 7};
    EXPECT_EQ(-1, nsPassword::getName(codes));
    EXPECT_EQ(-1, nsTaPassword::getName(codes));
    EXPECT_EQ(7, codes[0]);
    for (auto reader : {nsPassword::getcarType, nsPassword::getCls, nsPassword::getTitle,
                        nsPassword::getOdocount, nsPassword::getLng, nsTaPassword::getcarType,
                        nsTaPassword::getCls, nsTaPassword::getTitle, nsTaPassword::getLng})
        EXPECT_EQ(-1, reader());
    for (auto nothing :
         {nsTaPassword::getOdocount, nsPassword::getId, nsPassword::pwGetNameStr, nsPassword::pwGetNameID,
          nsTaPassword::getId, nsTaPassword::pwGetNameStr, nsTaPassword::pwGetNameID})
        EXPECT_EQ(0, nothing());

    createOdo(77);
    createTa(77);
    EXPECT_EQ(0, nsTaPassword::getOdocount());
    EXPECT_EQ(0, nsPassword::getId());
    EXPECT_NE(-1, nsPassword::getCls());
    nsPassword::clear();
    EXPECT_EQ(-1, nsPassword::getCls());
    EXPECT_NE(-1, nsTaPassword::getCls()); // each kind has its own state
}

// The readers take the packed buffer as it stands, scrambled.
TEST(PassReader, FieldReadersReadTheBufferAsBuilt) {
    for (unsigned long id : kIds) {
        SCOPED_TRACE(id);
        createOdo(id);
        createTa(id);
        unsigned char odo[26], ta[26];
        ASSERT_TRUE(pwStrToDat(nsPassword::get(), odo));
        ASSERT_TRUE(nsTaPassword::pwStrToDat(nsTaPassword::get(), ta));
        int codes[5];
        ASSERT_EQ(0, nsPassword::getName(codes));
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(static_cast<int>(pwGetData(odo, 2 + 8 * i, 8)), codes[i]);
        ASSERT_EQ(0, nsTaPassword::getName(codes));
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(static_cast<int>(pwGetData(ta, 2 + 8 * i, 8)), codes[i]);
        EXPECT_EQ(static_cast<int>(pwGetData(odo, 42, 6)), nsPassword::getcarType());
        EXPECT_EQ(static_cast<int>(pwGetData(odo, 48, 6)), nsPassword::getCls());
        EXPECT_EQ(static_cast<int>(pwGetData(odo, 54, 16)), nsPassword::getTitle());
        EXPECT_EQ(static_cast<int>(pwGetData(odo, 70, 24)), nsPassword::getOdocount());
        EXPECT_EQ(static_cast<int>(pwGetData(ta, 42, 6)), nsTaPassword::getcarType());
        EXPECT_EQ(static_cast<int>(pwGetData(ta, 54, 16)), nsTaPassword::getTitle());
        // The language fields sit in symbols that are never moved.
        EXPECT_EQ(3, nsPassword::getLng());
        EXPECT_EQ(1, nsTaPassword::getLng());
    }
}

// With key 0 and a swap row that leaves the read fields alone, the readers give the fields themselves.
TEST(PassReader, FieldReadersOfAnUnscrambledPass) {
    setenv(nsCardSecrets::kPassSwap, "20 21;1 2;3 4;5 6;7 8;9 10", 1);
    createOdo(30); // key 0, row 0
    createTa(20);  // key 0, row 0
    int codes[5];
    ASSERT_EQ(0, nsPassword::getName(codes));
    EXPECT_EQ((std::vector<int>{10, 11, 12, 255, 0}), std::vector<int>(codes, codes + 5));
    EXPECT_EQ(36, nsPassword::getcarType());
    EXPECT_EQ(45, nsPassword::getCls());
    EXPECT_EQ(0xABCD, nsPassword::getTitle());
    EXPECT_EQ(0xFEDCBA, nsPassword::getOdocount());
    ASSERT_EQ(0, nsTaPassword::getName(codes));
    EXPECT_EQ(255, codes[3]);
    EXPECT_EQ(36, nsTaPassword::getcarType());
    EXPECT_EQ(45, nsTaPassword::getCls());
    EXPECT_EQ(0xABCD, nsTaPassword::getTitle());
    unsetenv(nsCardSecrets::kPassSwap);
}

TEST(PassReader, FieldsAreMostSignificantBitFirstAndStopAtBit130) {
    for (const Reader* r : kBoth) {
        SCOPED_TRACE(r->kind);
        // Exactly 26 bytes, so that the address checker sees any access past the buffer.
        auto dat = std::make_unique<unsigned char[]>(26);
        r->setData(dat.get(), 3, 4, 0b1011);
        EXPECT_EQ(0b00010, dat[0]);
        EXPECT_EQ(0b11000, dat[1]);
        EXPECT_EQ(0b1011u, r->getData(dat.get(), 3, 4));

        r->clearDat(dat.get());
        r->setData(dat.get(), 126, 8, 0xFF);
        EXPECT_EQ(15, dat[25]);
        EXPECT_EQ(0, dat[24]);
        EXPECT_EQ(15u, r->getData(dat.get(), 126, 8));
        EXPECT_EQ(0u, r->getData(dat.get(), 130, 8));
        r->setData(dat.get(), 200, 32, ~0ul);
        r->setData(dat.get(), 0, 0, ~0ul);
        r->setData(dat.get(), 5, -3, ~0ul);
        EXPECT_EQ(0, dat[0]);
        EXPECT_EQ(0, dat[1]);

        r->setData(dat.get(), -3, 8, 0xFF); // only bits 0 to 4 exist
        EXPECT_EQ(31, dat[0]);
        EXPECT_EQ(0, dat[1]);
        EXPECT_EQ(31u, r->getData(dat.get(), -3, 8));
        // The value's own bits would land far past bit 129: every buffer bit is a leading zero.
        r->setData(dat.get(), -2000000000, 2100000000, ~0ul);
        EXPECT_EQ(0u, r->getData(dat.get(), -2000000000, 2100000000));
        EXPECT_EQ(0, dat[0]);

        std::memset(dat.get(), 31, 26);
        EXPECT_EQ(12, r->sum(dat.get())); // 32 groups of 15 and 0b1100: 492 -> 42 -> 12
        r->clearDat(dat.get());
        EXPECT_EQ(0, r->sum(dat.get()));
    }
}

TEST(PassReader, EverySingleBitFlipFailsTheCheck) {
    for (const Reader* r : kBoth)
        for (unsigned long id : {3ul, 999999ul}) {
            SCOPED_TRACE(std::string(r->kind) + " id " + std::to_string(id));
            build(*r, id);
            unsigned char dat[26];
            ASSERT_TRUE(r->strToDat(r->get(), dat));
            ASSERT_TRUE(r->check(dat));
            for (int bit = 0; bit < 130; ++bit) {
                unsigned char flipped[26];
                r->copyDat(flipped, dat);
                r->setData(flipped, bit, 1, r->getData(flipped, bit, 1) ^ 1);
                EXPECT_FALSE(r->check(flipped)) << bit;
                char text[27];
                r->datToStr(flipped, text);
                EXPECT_FALSE(r->checkText(text)) << bit;
            }
        }
}

TEST(PassReader, BadTextsReadWithinBounds) {
    for (const Reader* r : kBoth) {
        SCOPED_TRACE(r->kind);
        unsigned char dat[26];

        // 26 characters and no terminator: nothing past them is read.
        const std::string alphabet = nsCardSecrets::passAlphabet();
        auto exact = std::make_unique<char[]>(26);
        for (int i = 0; i < 26; ++i)
            exact[i] = r->upper ? static_cast<char>(std::toupper(alphabet[i])) : alphabet[i];
        EXPECT_TRUE(r->strToDat(exact.get(), dat));
        EXPECT_EQ(25, dat[25]);

        // Characters outside the alphabet, bytes above 127 among them, read as 0.
        std::string odd = r->upper ? "\xff\x80"
                                     "1LO az!\t"
                                   : "\xff\x80"
                                     "1lo AZ!\t";
        odd.resize(26, r->upper ? 'b' : 'B');
        std::memset(dat, 9, sizeof dat);
        EXPECT_TRUE(r->strToDat(odd.c_str(), dat));
        for (int i = 0; i < 26; ++i)
            EXPECT_EQ(0, dat[i]) << i;

        // Short texts leave the missing symbols 0 and say so.
        std::memset(dat, 9, sizeof dat);
        EXPECT_FALSE(r->strToDat(alphabet.substr(5, 3).c_str(), dat));
        EXPECT_EQ(0, dat[3]);
        EXPECT_EQ(0, dat[25]);
        EXPECT_FALSE(r->strToDat(nullptr, dat));

        // All zero symbols: a text that checks.
        testing::internal::CaptureStdout();
        EXPECT_EQ(0, r->dec(odd.c_str()));
        testing::internal::GetCapturedStdout();

        const std::string tooLong(27, alphabet[0]);
        std::string broken = odd;
        broken[25] = exact[1];
        for (const char* bad :
             {"", "abc", broken.c_str(), tooLong.c_str(), static_cast<const char*>(nullptr)}) {
            EXPECT_FALSE(r->checkText(bad));
            testing::internal::CaptureStdout();
            const int rc = r->dec(bad);
            const std::string out = testing::internal::GetCapturedStdout();
            EXPECT_EQ(-1, rc);
            EXPECT_EQ(0u, out.find("ERRORCODE:[")) << out;
        }
    }
}

TEST(PassReader, DecodedNameIsPrintedAsCharacters) {
    const unsigned char name[5] = {118, 119, 120, 144, 145}; // full-width A, B, C, 1, 2
    nsPassword::create(name, 1, 2, 3, 4, 5, 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, pwdec(nsPassword::get()));
    EXPECT_EQ(0u, testing::internal::GetCapturedStdout().find("name:[ＡＢＣ１２]\nname_num[118]\n"));
}

TEST(PassReader, CopiesClearsAndSwapsStayInTheirBuffers) {
    for (const Reader* r : kBoth) {
        SCOPED_TRACE(r->kind);
        auto str = std::make_unique<char[]>(27);
        std::memset(str.get(), 'x', 27);
        r->copyStr(str.get(), "abc");
        EXPECT_STREQ("abc", str.get());
        for (int i = 3; i < 27; ++i)
            EXPECT_EQ('\0', str[i]) << i;
        const std::string longer(40, 'q');
        r->copyStr(str.get(), longer.c_str());
        EXPECT_EQ(std::string(26, 'q'), str.get());
        r->clearStr(str.get());
        for (int i = 0; i < 27; ++i)
            EXPECT_EQ('\0', str[i]) << i;

        auto a = std::make_unique<unsigned char[]>(26);
        auto b = std::make_unique<unsigned char[]>(26);
        for (int i = 0; i < 26; ++i)
            a[i] = static_cast<unsigned char>(i);
        r->copyDat(b.get(), a.get());
        EXPECT_EQ(0, std::memcmp(a.get(), b.get(), 26));
        r->clearDat(b.get());
        EXPECT_EQ(std::vector<unsigned char>(26, 0), std::vector<unsigned char>(b.get(), b.get() + 26));

        unsigned char x = 1, y = 2;
        r->byteSwap(&x, &y);
        EXPECT_EQ(2, x);
        r->byteSwap2(&x, &y);
        EXPECT_EQ(2, y);

        // A row exchanges symbols 1 to 21 only and undoes itself; other rows change nothing.
        for (int row = -1; row <= 7; ++row) {
            SCOPED_TRACE(row);
            r->copyDat(b.get(), a.get());
            r->swap(b.get(), row);
            EXPECT_EQ(0, b[0]);
            for (int i = 22; i < 26; ++i)
                EXPECT_EQ(i, b[i]);
            if (row < 0 || row > 5)
                EXPECT_EQ(0, std::memcmp(a.get(), b.get(), 26));
            else
                EXPECT_NE(0, std::memcmp(a.get(), b.get(), 26));
            std::vector<unsigned char> once(b.get(), b.get() + 26);
            r->lSwapData(b.get(), row);
            EXPECT_EQ(0, std::memcmp(a.get(), b.get(), 26));
        }
    }
}

} // namespace
