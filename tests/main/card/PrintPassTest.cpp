#include "main/card/clK3V9Card.h"
#include "main/card/nsCardSecrets.h"
#include "main/card/nsPassword.h"
#include "main/card/nsTaPassword.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>

namespace {

const std::string kBlank(26, ' ');

// Field name -> value from a pwdec printout.
std::map<std::string, long> decoded(const std::string& text, bool timeAttack) {
    testing::internal::CaptureStdout();
    const int rc = timeAttack ? nsTaPassword::pwdec(text.c_str()) : pwdec(text.c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    std::map<std::string, long> fields;
    fields["rc"] = rc;
    std::istringstream lines(out);
    std::string line;
    int name = 0;
    while (std::getline(lines, line)) {
        const auto open = line.find('[');
        const auto close = line.rfind(']');
        if (open == std::string::npos || close == std::string::npos || line.rfind("name:", 0) == 0)
            continue;
        std::string key = line.substr(0, open);
        key.erase(0, key.find_first_not_of(" \t"));
        if (!key.empty() && key.back() == ':')
            key.pop_back();
        std::string value = line.substr(open + 1, close - open - 1);
        if (const auto dash = value.rfind('-'); dash != std::string::npos)
            value = value.substr(dash + 1);
        if (key == "ERRORCODE")
            continue;
        if (key == "name_num")
            key += std::to_string(name++);
        fields[key] = std::stol(value);
    }
    return fields;
}

clK3V9Card holder(unsigned long id) {
    clK3V9Card c;
    c.name_ = clEffNameType(L"ＡＢＣ１２");
    c.id_.id2_ = id;
    c.class_ = 17;
    c.title_ = clEffTitleType(608);
    c.car_.car_ = 77; // a BNR32: car 22, record index 17
    return c;
}

bool inAlphabet(const std::string& pass, bool upper) {
    std::string alphabet = nsCardSecrets::passAlphabet();
    for (auto& ch : alphabet)
        ch = upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
    return pass.size() == 26 && pass.find_first_not_of(alphabet) == std::string::npos;
}

TEST(PrintPass, NothingToShowGivesBlanks) {
    clK3V9Card c = holder(1);
    EXPECT_EQ(kBlank, c.getOdoCountPass());
    EXPECT_EQ(kBlank, c.getTimeAttackPass(3));
    EXPECT_EQ(kBlank, c.getPrintPass());
    c.setOdoCount(10);
    c.setPrintPassTypeNoPrint();
    EXPECT_EQ(kBlank, c.getPrintPass());
    c.setPrintPassTypeLastPass();
    EXPECT_EQ(kBlank, c.getPrintPass());
    EXPECT_EQ(kBlank, c.getLastPass());
}

TEST(PrintPass, OdometerPassCarriesTheRecord) {
    for (unsigned long id : {0ul, 1ul, 5ul, 10ul, 123456ul, 999999ul, 777773ul}) {
        clK3V9Card c = holder(id);
        c.odo_count_ = 1; // a count of 0
        const std::string pass = c.getOdoCountPass();
        ASSERT_TRUE(inAlphabet(pass, false)) << pass;
        EXPECT_TRUE(nsPassword::check(pass.c_str()));
        auto f = decoded(pass, false);
        EXPECT_EQ(0, f["rc"]);
        EXPECT_EQ(0, f["Odo"]);
        EXPECT_EQ(static_cast<long>(id), f["ID"]);
        EXPECT_EQ(17, f["car_type"]);
        EXPECT_EQ(17, f["cls"]);
        EXPECT_EQ(608, f["title"]);
        EXPECT_EQ(1, f["Lng"]);
        EXPECT_EQ(1, f["passflg"]);
        EXPECT_EQ(118, f["name_num0"]); // full-width A
        EXPECT_EQ(145, f["name_num4"]); // full-width 2

        c.setOdoCount(16777214);
        EXPECT_EQ(16777214, decoded(c.getOdoCountPass(), false)["Odo"]);
    }
}

TEST(PrintPass, TimeAttackPassIsUpperCaseAndNamesItsCourse) {
    clK3V9Card c = holder(424242);
    c.ta_time_[12] = 654321;
    c.ta_car_[12] = 1;
    c.ta_power_[12] = 19;
    c.ta_time_[0] = 1;
    testing::internal::CaptureStdout();
    const std::string pass = c.getTimeAttackPass(40);
    const std::string line = testing::internal::GetCapturedStdout();
    EXPECT_EQ("key[2] swapkey[2]\n", line);
    ASSERT_TRUE(inAlphabet(pass, true)) << pass;
    EXPECT_TRUE(nsTaPassword::check(pass.c_str()));
    auto f = decoded(pass, true);
    EXPECT_EQ(654321, f["time"]);
    EXPECT_EQ(1, f["official"]);
    EXPECT_EQ(12, f["corse"]);
    EXPECT_EQ(19, f["power"]);
    EXPECT_EQ(424242, f["ID"]);
    EXPECT_EQ(0, f["passflg"]);
    EXPECT_EQ(0, decoded(c.getTimeAttackPass(-7), true)["corse"]);

    c.setOdoCount(3);
    const std::string odo = c.getOdoCountPass();
    EXPECT_TRUE(inAlphabet(odo, false));
}

TEST(PrintPass, CardFaceChoosesByType) {
    clK3V9Card c = holder(31);
    c.setOdoCount(99);
    c.ta_time_[12] = 5000;
    c.setPrintPassTypeOdoCount();
    EXPECT_EQ(c.getOdoCountPass(), c.getPrintPass());
    c.setPrintPassTypeTimeAttack(12);
    EXPECT_EQ(c.getTimeAttackPass(12), c.getPrintPass());
    c.setPrintPassTypeLastPass();
    c.setLastPassTypeOdoCount();
    EXPECT_EQ(c.getOdoCountPass(), c.getPrintPass());
    EXPECT_EQ(c.getOdoCountPass(), c.getLastPass());
    EXPECT_EQ(c.getOdoCountPass(), c.getPass(clK3V9Card::PASS_LAST));
    EXPECT_EQ(c.getTimeAttackPass(12), c.getPass(static_cast<clK3V9Card::PASS_ID>(14)));
    EXPECT_EQ(kBlank, c.getPass(static_cast<clK3V9Card::PASS_ID>(15)));
}

TEST(PrintPass, NameOutsideTheCardSetCodesAs255) {
    clK3V9Card c = holder(8);
    c.name_.name_[2] = 0;
    c.name_.name_[3] = u'x';
    c.setOdoCount(1);
    auto f = decoded(c.getOdoCountPass(), false);
    EXPECT_EQ(255, f["name_num2"]);
    EXPECT_EQ(255, f["name_num3"]);
    EXPECT_EQ(119, f["name_num1"]); // full-width B
}

TEST(PrintPass, SameRecordSameTextAndBrokenCheckIsRefused) {
    clK3V9Card c = holder(55);
    c.setOdoCount(1234);
    const std::string a = c.getOdoCountPass(), b = c.getOdoCountPass();
    EXPECT_EQ(a, b);
    // The first symbol's top bit is a check bit.
    const std::string alphabet = nsCardSecrets::passAlphabet();
    std::string broken = a;
    broken[0] = alphabet[alphabet.find(a[0]) ^ 16];
    EXPECT_FALSE(nsPassword::check(broken.c_str()));
    EXPECT_EQ(-1, decoded(broken, false)["rc"]);
    EXPECT_FALSE(nsPassword::check("short"));
}

TEST(PrintPass, StateClearsAndKeepsTheLastText) {
    nsPassword::clear();
    EXPECT_EQ(nullptr, nsPassword::get());
    const unsigned char name[5] = {1, 2, 3, 4, 5};
    nsPassword::create(name, 40, 50, 7, 20000000ul, 2000000ul, 1); // clamped arguments
    ASSERT_NE(nullptr, nsPassword::get());
    auto f = decoded(nsPassword::get(), false);
    EXPECT_EQ(36, f["car_type"]);
    EXPECT_EQ(46, f["cls"]);
    EXPECT_EQ(16777215, f["Odo"]);
    EXPECT_EQ(999999, f["ID"]);
}

} // namespace

namespace {

TEST(PrintPass, TablesAreSettings) {
    clK3V9Card c = holder(12);
    c.setOdoCount(77);
    const std::string builtIn = c.getOdoCountPass();

    setenv(nsCardSecrets::kPassAlphabet, "abcdefghijkmnpqrstuvwxyz23456789", 1);
    const std::string other = c.getOdoCountPass();
    EXPECT_NE(builtIn, other);
    EXPECT_EQ(77, decoded(other, false)["Odo"]);

    for (const char* bad : {"abc", "abcdefghijkmnpqrstuvwxyz2345678l", "aacdefghijkmnpqrstuvwxyz23456789"}) {
        setenv(nsCardSecrets::kPassAlphabet, bad, 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(builtIn, c.getOdoCountPass()) << bad;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, err.find(nsCardSecrets::kPassAlphabet));
        EXPECT_EQ(std::string::npos, err.find(bad));
    }
    unsetenv(nsCardSecrets::kPassAlphabet);

    for (const char* bad :
         {"1 2;3 4", "1 1;2 3;4 5;6 7;8 9;10 11", "0 2;2 3;4 5;6 7;8 9;10 11", "1 22;2 3;4 5;6 7;8 9;10 11",
          "1 2 3;2 3;4 5;6 7;8 9;10 11", "x y;2 3;4 5;6 7;8 9;10 11"}) {
        setenv(nsCardSecrets::kPassSwap, bad, 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(builtIn, c.getOdoCountPass()) << bad;
        EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find(nsCardSecrets::kPassSwap));
    }
    setenv(nsCardSecrets::kPassSwap, "1 2;3 4;5 6;7 8;9 10;11 12", 1);
    EXPECT_EQ(77, decoded(c.getOdoCountPass(), false)["Odo"]);
    unsetenv(nsCardSecrets::kPassSwap);
}

} // namespace
