#include "main/util/text/PrintFormat.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

template <class... A> std::string fmt(const char* f, const A&... a) {
    return PrintFormatString(f, a...);
}

} // namespace

TEST(PrintFormat, PlainTextAndPercent) {
    EXPECT_EQ(fmt("hello"), "hello");
    EXPECT_EQ(fmt("100%% %d", 5), "100% 5");
}

TEST(PrintFormat, ZeroFlagInternalAdjustment) {
    EXPECT_EQ(fmt("%05d", -42), "-0042");
    EXPECT_EQ(fmt("%5d", -42), "-  42");
    EXPECT_EQ(fmt("%02d", 7), "07");
}

TEST(PrintFormat, LeftKeepsTheEarlierFill) {
    std::ostringstream os;
    os << tePrintFormat("%03d|%-4d|") % 5 % 7;
    EXPECT_EQ(os.str(), "005|7000|");
}

TEST(PrintFormat, BaseAndUpperCaseStay) {
    std::ostringstream os;
    os << tePrintFormat("%x %d %s") % 255 % 255 % 255;
    EXPECT_EQ(os.str(), "ff 255 255");
    std::ostringstream os2;
    os2 << tePrintFormat("%x ") % 255 << 254;
    EXPECT_EQ(os2.str(), "ff fe");
    std::ostringstream os3;
    os3 << tePrintFormat("%X %x %e") % 255 % 171 % 1.5;
    EXPECT_EQ(os3.str(), "FF AB 1.500000E+00");
}

TEST(PrintFormat, Precision) {
    EXPECT_EQ(fmt("%5.2f", 3.14159), " 3.14");
    EXPECT_EQ(fmt("%.f", 2.7), "3");
}

TEST(PrintFormat, LengthLetterOnlyOnce) {
    EXPECT_EQ(fmt("%lld", 5), "5ld");
    EXPECT_EQ(fmt("%ld", 5), "5");
}

TEST(PrintFormat, TableFormatEndsInLonePercent) {
    EXPECT_EQ(fmt(" %-12s%%    %-12s%", std::string("abc"), std::string("de")),
              " abc         %    de          %");
}

TEST(PrintFormat, NameAndThreeNumbers) {
    EXPECT_EQ(fmt("%-30s %2dbits, total %4dbits, %3dbytes\n", std::string("name"), 5, 120, 15),
              "name                            5bits, total  120bits,  15bytes\n");
}

TEST(PrintFormat, TrailingTextIsUnprocessedAfterTheLastArgument) {
    EXPECT_EQ(fmt("%d %d %%", 1), "1 %d %%");
}

TEST(PrintFormat, UnknownLetterCopiedAsText) {
    EXPECT_EQ(fmt("%q%d", 3), "3q%d");
    EXPECT_EQ(fmt("abc%", 3), "abc3");
}

TEST(PrintFormat, IntForStringConversionPrintsNumber) {
    EXPECT_EQ(fmt("[%s][%c]", 65, 66), "[65][66]");
}

TEST(PrintFormat, SignsAndBase) {
    EXPECT_EQ(fmt("%+d", 5), "+5");
    EXPECT_EQ(fmt("%#x", 255), "0xff");
    EXPECT_EQ(fmt("%o", 8), "10");
}

TEST(PrintFormat, WideStreams) {
    std::wostringstream os;
    os << tePrintFormat(L"%04d-%s") % 42 % std::wstring(L"ab");
    EXPECT_EQ(os.str(), L"0042-ab");
    std::wostringstream os2;
    const wchar_t* rest = PrintFormatApply(os2, L"x=%3d!");
    os2 << 7;
    EXPECT_EQ(std::wstring(rest), L"!");
    EXPECT_EQ(os2.str(), L"x=  7");
}

TEST(PrintFormat, ApplyReturnsPositionAfterConversion) {
    std::ostringstream os;
    const char* f = "ab%5.1fcd";
    const char* rest = PrintFormatApply(os, f);
    EXPECT_EQ(rest, f + 7);
    EXPECT_EQ(os.str(), "ab");
    EXPECT_EQ(os.width(), 5);
    EXPECT_EQ(os.precision(), 1);
}

TEST(PrintFormat, SixArguments) {
    EXPECT_EQ(fmt("%04d-%02d-%02d-%02d-%02d-%03d", 2007, 5, 12, 13, 45, 7), "2007-05-12-13-45-007");
    std::ostringstream os;
    os << tePrintFormat("%d%d%d%d%d%d") % 1 % 2 % 3 % 4 % 5 % 6;
    EXPECT_EQ(os.str(), "123456");
}
