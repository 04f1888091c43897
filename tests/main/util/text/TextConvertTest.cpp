#include "main/util/text/TextConvert.h"
#include "tables/sjis/SjisTable.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <set>
#include <string>

namespace {

std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b)
        s.push_back(static_cast<char>(c));
    return s;
}

// What `iconv -f UTF-8 -t CP932` makes of one character; empty when it cannot convert it.
class clIconv {
public:
    clIconv() : cd_(iconv_open("CP932", "UTF-8")) {}
    ~clIconv() {
        if (ok())
            iconv_close(cd_);
    }
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    std::string convert(std::uint32_t c) {
        std::string in = Unicode2Utf8(std::wstring(1, static_cast<wchar_t>(c)));
        char out[16];
        char* ip = in.data();
        std::size_t il = in.size();
        char* op = out;
        std::size_t ol = sizeof out;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1))
            return {};
        return std::string(out, static_cast<std::size_t>(op - out));
    }

private:
    iconv_t cd_;
};

// What `iconv -f CP932 -t UTF-8` makes of a Shift-JIS code, as a code point (0 when it cannot).
std::uint32_t decodeCp932(const std::string& code) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return 0;
    std::string in = code;
    char out[16];
    char* ip = in.data();
    std::size_t il = in.size();
    char* op = out;
    std::size_t ol = sizeof out;
    const bool ok = iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!ok)
        return 0;
    const std::wstring w = Utf8ToUnicode(std::string(out, static_cast<std::size_t>(op - out)));
    return w.size() == 1 ? static_cast<std::uint32_t>(w[0]) : 0;
}

} // namespace

TEST(Utf8ToUnicode, Basic) {
    EXPECT_EQ(Utf8ToUnicode(bytes({0xE3, 0x81, 0x82})), std::wstring(1, 0x3042));
    EXPECT_EQ(Unicode2Utf8(std::wstring(1, 0x3042)), bytes({0xE3, 0x81, 0x82}));
    EXPECT_EQ(Utf8ToUnicode(bytes({0x41, 0x80, 0x42})), std::wstring(L"A\0B", 3));
    EXPECT_EQ(Utf8ToUnicode(bytes({0xE3, 0x81, 0x41})), L"A");
    EXPECT_EQ(Utf8ToUnicode(Unicode2Utf8(std::wstring(1, 0xF8F0))), std::wstring(1, 0x30FB));
    EXPECT_EQ(Utf8ToUnicode(""), L"");
}

TEST(Utf8ToUnicode, SpecialBytes) {
    // 0xFE / 0xFF outside a sequence give U+0000, inside one they are skipped.
    EXPECT_EQ(Utf8ToUnicode(bytes({0xFE, 0x41, 0xFF})), std::wstring(L"\0A\0", 3));
    EXPECT_EQ(Utf8ToUnicode(bytes({0xE3, 0xFE, 0x81, 0xFF, 0x82})), std::wstring(1, 0x3042));
    // A lead byte drops a pending sequence; a pending sequence at the end is dropped.
    EXPECT_EQ(Utf8ToUnicode(bytes({0xE3, 0xC3, 0xA9})), std::wstring(1, 0xE9));
    EXPECT_EQ(Utf8ToUnicode(bytes({0x41, 0xE3, 0x81})), L"A");
    // Overlong forms are not checked.
    EXPECT_EQ(Utf8ToUnicode(bytes({0xC0, 0x81})), std::wstring(1, 0x01));
    // Five- and six-byte forms.
    EXPECT_EQ(Utf8ToUnicode(bytes({0xF8, 0x88, 0x80, 0x80, 0x80})), std::wstring(1, 0x200000));
    EXPECT_EQ(Utf8ToUnicode(bytes({0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF})), std::wstring(1, 0x7FFFFFFF));
}

TEST(Unicode2Utf8, FormsAndLimits) {
    EXPECT_EQ(Unicode2Utf8(std::wstring(1, 0x7F)), bytes({0x7F}));
    EXPECT_EQ(Unicode2Utf8(std::wstring(1, 0x80)), bytes({0xC2, 0x80}));
    EXPECT_EQ(Unicode2Utf8(std::wstring(1, 0x7FF)), bytes({0xDF, 0xBF}));
    EXPECT_EQ(Unicode2Utf8(std::wstring(1, 0x800)), bytes({0xE0, 0xA0, 0x80}));
    EXPECT_EQ(Unicode2Utf8(std::wstring(1, 0xFFFF)), bytes({0xEF, 0xBF, 0xBF}));
    EXPECT_EQ(Unicode2Utf8(std::wstring(1, 0x10000)), bytes({0xF0, 0x90, 0x80, 0x80}));
    EXPECT_EQ(Unicode2Utf8(std::wstring(1, 0x1FFFFF)), bytes({0xF7, 0xBF, 0xBF, 0xBF}));
    EXPECT_EQ(Unicode2Utf8(std::wstring(1, 0x200000)), bytes({0xF8, 0x88, 0x80, 0x80, 0x80}));
    EXPECT_EQ(Unicode2Utf8(std::wstring(1, 0x3FFFFFF)), bytes({0xFB, 0xBF, 0xBF, 0xBF, 0xBF}));
    EXPECT_EQ(Unicode2Utf8(std::wstring(1, 0x4000000)), "");
    EXPECT_EQ(Unicode2Utf8(std::wstring(1, static_cast<wchar_t>(-2))), bytes({0xFE}));
}

TEST(Unicode2Utf8, RoundTripsEveryCodePointTheRulesKeep) {
    // Every value 0..2^21-1 (all of Unicode and beyond, surrogates included) except U+F8F0.
    for (std::uint32_t c = 0; c < (1u << 21); ++c) {
        if (c == 0xF8F0)
            continue;
        const std::wstring w(1, static_cast<wchar_t>(c));
        ASSERT_EQ(Utf8ToUnicode(Unicode2Utf8(w)), w) << std::hex << c;
    }
    // Five-byte values, sampled.
    for (std::uint32_t c = 1u << 21; c < (1u << 26); c += 4099) {
        const std::wstring w(1, static_cast<wchar_t>(c));
        ASSERT_EQ(Utf8ToUnicode(Unicode2Utf8(w)), w) << std::hex << c;
    }
}

TEST(Unicode2Utf8, AgreesWithStandardUtf8) {
    const std::wstring w = L"A\u00e9\u3042\u4e9c\U0001F600";
    EXPECT_EQ(Unicode2Utf8(w), "A\xc3\xa9\xe3\x81\x82\xe4\xba\x9c\xf0\x9f\x98\x80");
    EXPECT_EQ(Utf8ToUnicode("A\xc3\xa9\xe3\x81\x82\xe4\xba\x9c\xf0\x9f\x98\x80"), w);
}

TEST(Unicode2Sjis, ConvertsTheListedCharacters) {
    EXPECT_EQ(Unicode2Sjis(std::wstring(1, 0x3042)), bytes({0x82, 0xA0}));
    EXPECT_EQ(Unicode2Sjis(std::wstring(1, 0xFF5E)), bytes({0x81, 0x60}));
    EXPECT_EQ(Unicode2Sjis(std::wstring(1, 0x00A2)), bytes({0x81, 0x91}));
    EXPECT_EQ(Unicode2Sjis(std::wstring(1, 0x00A3)), bytes({0x81, 0x92}));
    EXPECT_EQ(Unicode2Sjis(std::wstring(1, 0x00AC)), bytes({0x81, 0xCA}));
    EXPECT_EQ(Unicode2Sjis(std::wstring(1, 0xFFE0)), bytes({0x81, 0x40}));
    EXPECT_EQ(Unicode2Sjis(std::wstring(1, 0xFFE2)), bytes({0x81, 0x40}));
    EXPECT_EQ(Unicode2Sjis(std::wstring(1, 0x2225)), bytes({0x81, 0x40})); // 0x8161 is never produced
    EXPECT_EQ(Unicode2Sjis(L"\t"), " ");
    EXPECT_EQ(Unicode2Sjis(L"A"), "A");
    EXPECT_EQ(Unicode2Sjis(std::wstring(1, 0)), std::string(1, '\0'));
    EXPECT_EQ(Unicode2Sjis(std::wstring(1, 0xFF71)), bytes({0x81, 0x40})); // half-width katakana
    EXPECT_EQ(Unicode2Sjis(std::wstring(1, 0x2460)), bytes({0x81, 0x40})); // vendor row 0x87
    EXPECT_EQ(Unicode2Sjis(std::wstring(1, static_cast<wchar_t>(-5))), " ");
}

TEST(Unicode2Sjis, TableCounts) {
    EXPECT_EQ(g_sjisTableSize, 8089u);
    std::set<std::uint32_t> covered;
    for (unsigned i = 0; i < g_sjisTableSize; ++i)
        covered.insert(g_sjisTable[i].unicode);
    EXPECT_EQ(covered.size(), 6974u);
}

TEST(Unicode2Sjis, AgreesWithIconvCp932OutsideItsOwnMappings) {
    clIconv iconv;
    ASSERT_TRUE(iconv.ok()) << "glibc has no CP932 converter";
    const std::set<std::uint32_t> special = {0x00A2, 0x00A3, 0x00AC, 0xFFE0, 0xFFE1, 0xFFE2, 0x2225};
    int compared = 0;
    int mapped = 0;
    for (std::uint32_t c = 0; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        if (special.count(c))
            continue;
        const std::string ours = Unicode2Sjis(std::wstring(1, static_cast<wchar_t>(c)));
        const std::string theirs = iconv.convert(c);
        const bool inTable = !(ours == bytes({0x81, 0x40}) && c != 0x3000) && !(ours == " " && c != 0x20);
        if (!inTable) {
            // The table produces only NUL, printable ASCII and the JIS X 0208 rows, each from
            // the character the code page decodes it to (iconv's one-way fallbacks such as
            // U+2014 -> 0x815C are not in the table).
            if (!theirs.empty() && decodeCp932(theirs) != c)
                continue;
            const bool jis0208 = theirs.size() == 2 && [&] {
                const int lead = static_cast<unsigned char>(theirs[0]);
                return (lead >= 0x81 && lead <= 0x84) || (lead >= 0x88 && lead <= 0x9F) ||
                       (lead >= 0xE0 && lead <= 0xEA);
            }();
            EXPECT_FALSE(jis0208) << "U+" << std::hex << c << " is in JIS X 0208 but not in the table";
            continue;
        }
        ++mapped;
        ++compared;
        EXPECT_EQ(ours, theirs) << "U+" << std::hex << c;
    }
    EXPECT_EQ(mapped, 6974 - 3); // the three special mappings are checked above
    EXPECT_GT(compared, 0);
}
