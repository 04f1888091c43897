#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "DiagFixture.h"
#include "engine/core/diag/kvRegularExpression.h"
#include "engine/core/object/kvCoreHeap.h"
#include "tests/support/Programs.h"

using namespace Zuz::Core;

namespace {

// Python's own answer: one line per match, "start length" for the whole
// match and groups 1-9, with -1 -1 for an empty or absent span (the form
// the engine records).
const char* const kPythonMatches = R"(
import re, sys
args = sys.argv[1:]
for i in range(0, len(args), 3):
    pattern, subject, everywhere = args[i], args[i + 1], args[i + 2] == "1"
    r = re.compile(pattern)
    found = list(r.finditer(subject)) if everywhere else [m for m in [r.search(subject)] if m]
    for m in found:
        spans = [m.span(0)] + [m.span(g) if g <= r.groups else (-1, -1) for g in range(1, 10)]
        print(" ".join("%d %d" % ((s, e - s) if e > s else (-1, -1)) for s, e in spans))
    print("end")
)";

struct Case {
    const char* pattern;
    const char* subject;
    bool global;
};

const Case kCases[] = {
    {"a|b", "cab", false},
    {"a|b", "cab", true},
    {"(ab)+c", "xababc", false},
    {"x*", "abc", false},
    {"o", "foo", true},
    {"[]a]+", "x]a]ay", false},
    {"[a-]+", "b-a-c", false},
    {"ab*", "xabbbb", false},
    {"abc?", "zabd abc", true},
    {"(a|ab)(c|bcd)(d*)", "abcd", false},
    {"^ab", "abab", true},
    {"b$", "abab", true},
    {"a.c", "abc a-c ac", true},
    {"[^abc]+", "abcxyzabc", false},
    {"(a*b)*c", "aabbabc", false},
    {"(x)(y)?z", "xz xyz", true},
    {"((a)|b)+", "ab", false},
    {"a*", "baaac", true},
    {"(a+|b+)+c", "aabbac", false},
    {"\\.\\*", "a.*b", false},
    {"[0-9]+\\.[0-9]*", "v 12.5 and 7.", true},
    {"h(e|a)llo|world", "say hallo world", true},
    {"(a)(b)(c)(d)(e)(f)(g)(h)(i)", "abcdefghi", false},
    {"", "ab", true},
    {"q", "abc", false},
};

using Rows = std::vector<std::vector<int>>;

// Python's matches of every case, in one run.
std::vector<Rows> pythonMatches(bool* ran) {
    std::vector<std::string> argv{zz::test::python3(), "-c", kPythonMatches};
    for (const Case& c : kCases) {
        argv.push_back(c.pattern);
        argv.push_back(c.subject);
        argv.push_back(c.global ? "1" : "0");
    }
    const zz::test::RunResult run = zz::test::runProgram(argv);
    *ran = run.status == 0;
    std::vector<Rows> all(1);
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line == "end") {
            all.emplace_back();
            continue;
        }
        std::istringstream words(line);
        std::vector<int> row;
        int v;
        while (words >> v)
            row.push_back(v);
        all.back().push_back(row);
    }
    all.pop_back();
    return all;
}

class RegularExpressionTest : public DiagEngineTest {
protected:
    void SetUp() override {
        DiagEngineTest::SetUp();
        _re = kvRegularExpression::_instantiate();
        ASSERT_NE(_re, nullptr);
    }
    void TearDown() override {
        _re->release();
        DiagEngineTest::TearDown();
    }
    kvRegularExpression* _re = nullptr;
};

TEST_F(RegularExpressionTest, MatchesAsPythonDoes) {
    bool ran = false;
    const std::vector<Rows> answers = pythonMatches(&ran);
    ASSERT_TRUE(ran) << "python3 did not run";
    ASSERT_EQ(answers.size(), std::size(kCases));
    for (size_t i = 0; i < answers.size(); ++i) {
        const Case& c = kCases[i];
        const Rows& expected = answers[i];
        SCOPED_TRACE(std::string("pattern '") + c.pattern + "' subject '" + c.subject + "'");
        _re->setRegularExpression(c.pattern);
        ASSERT_TRUE(_re->isCompiled());
        _re->setGlobal(c.global);
        _re->execute(c.subject);
        ASSERT_EQ(_re->getMatchCount(), int(expected.size()));
        for (int m = 0; m < int(expected.size()); ++m) {
            ASSERT_EQ(expected[m].size(), 20u);
            EXPECT_EQ(_re->getMatchStartIndex(m), expected[m][0]) << "match " << m;
            EXPECT_EQ(_re->getMatchLength(m), expected[m][1]) << "match " << m;
            for (int g = 0; g < 9; ++g) {
                EXPECT_EQ(_re->getSubmatchStartIndex(m, g), expected[m][2 + 2 * g])
                    << "match " << m << " group " << g + 1;
                EXPECT_EQ(_re->getSubmatchLength(m, g), expected[m][3 + 2 * g])
                    << "match " << m << " group " << g + 1;
            }
        }
        EXPECT_EQ(_re->test(c.subject), !expected.empty());
    }
}

std::vector<std::string> gErrors;
void collectError(const char* text) {
    gErrors.push_back(text);
}

TEST_F(RegularExpressionTest, RejectedPatternsNameTheirFault) {
    const struct {
        const char* pattern;
        const char* error;
    } rejected[] = {
        {"(a*)*", "*+ operand could be empty"},
        {"(a|)+", "*+ operand could be empty"},
        {"a**", "nested *?+"},
        {"*a", "?+* follows nothing"},
        {"a|+", "?+* follows nothing"},
        {"[a", "unmatched []"},
        {"[z-a]", "invalid [] range"},
        {"a\\", "trailing \\"},
        {"((((((((((a))))))))))", "too many ()"},
        {"a)", "unmatched ()"},
        {"(a", "unmatched ()"},
    };
    set_regerror_func(&collectError);
    for (const auto& r : rejected) {
        gErrors.clear();
        _re->setRegularExpression(r.pattern);
        EXPECT_FALSE(_re->isCompiled()) << r.pattern;
        ASSERT_EQ(gErrors.size(), 1u) << r.pattern;
        EXPECT_EQ(gErrors[0], r.error) << r.pattern;
        // Without a program nothing matches and nothing is recorded.
        EXPECT_EQ(_re->execute("aaa"), nullptr);
        EXPECT_EQ(_re->getMatchCount(), 0);
        EXPECT_FALSE(_re->test("aaa"));
    }
    gErrors.clear();
    _re->setRegularExpression("[b-a]x"); // an empty range one below its start is allowed
    EXPECT_TRUE(_re->isCompiled());
    EXPECT_TRUE(gErrors.empty());
    set_regerror_func(&kvKelvaneRegErrorFunc);
}

TEST_F(RegularExpressionTest, ProgramSizeLimit) {
    set_regerror_func(&collectError);
    // Each "a|" alternative costs a branch node, an exact node and its text.
    std::string big;
    for (int i = 0; i < 5000; ++i)
        big += "a|";
    big += "a";
    gErrors.clear();
    _re->setRegularExpression(big.c_str());
    EXPECT_FALSE(_re->isCompiled());
    ASSERT_EQ(gErrors.size(), 1u);
    EXPECT_EQ(gErrors[0], "regexp too big");
    std::string fits(32000 / 8, 'a'); // one long literal stays small
    _re->setRegularExpression(fits.c_str());
    EXPECT_TRUE(_re->isCompiled());
    set_regerror_func(&kvKelvaneRegErrorFunc);
}

TEST_F(RegularExpressionTest, ProgramLayout) {
    regexp* r = regcomp("ab*", nullptr);
    ASSERT_NE(r, nullptr);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(r->program);
    EXPECT_EQ(p[0], 0x9C);
    EXPECT_EQ(p[1], 6); // branch
    EXPECT_EQ(p[4], 8); // exact text "a"
    EXPECT_EQ(p[7], 'a');
    EXPECT_EQ(p[8], 0);
    EXPECT_EQ(p[9], 10); // star over exact "b"
    EXPECT_EQ(p[12], 8);
    EXPECT_EQ(p[15], 'b');
    EXPECT_EQ(r->regstart, 'a');
    kvCoreHeap::release(r);

    r = regcomp("^x", nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->reganch, 1);
    kvCoreHeap::release(r);

    // A leading repetition asks for the longest literal, the last of equals.
    r = regcomp("a*bcd*ef", nullptr);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->regmust, nullptr);
    EXPECT_STREQ(r->regmust, "ef");
    EXPECT_EQ(regexec(r, "aaabcdddef"), 1);
    EXPECT_EQ(regexec(r, "aaabcddde"), 0);
    kvCoreHeap::release(r);
    r = regcomp("a*bcdd*ef", nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->regmust, "bcd");
    kvCoreHeap::release(r);

    set_regerror_func(&collectError);
    gErrors.clear();
    EXPECT_EQ(regexec(nullptr, "a"), 0);
    char broken[sizeof(regexp) + 4] = {};
    EXPECT_EQ(regexec(reinterpret_cast<regexp*>(broken), "a"), 0);
    ASSERT_EQ(gErrors.size(), 2u);
    EXPECT_EQ(gErrors[0], "NULL parameter");
    EXPECT_EQ(gErrors[1], "corrupted program");
    EXPECT_EQ(regcomp(nullptr, nullptr), nullptr);
    EXPECT_EQ(gErrors.back(), "NULL argument");
    set_regerror_func(&kvKelvaneRegErrorFunc);
}

TEST_F(RegularExpressionTest, ExecuteReturnsEndOfMatch) {
    const char* subject = "xababcz";
    _re->setRegularExpression("(ab)+c");
    EXPECT_EQ(_re->execute(subject), subject + 6);
    _re->setGlobal(true);
    EXPECT_EQ(_re->execute(subject), nullptr);
    EXPECT_EQ(_re->getMatchCount(), 1);
    _re->setGlobal(false);
    EXPECT_EQ(_re->execute("none here"), nullptr);
}

TEST_F(RegularExpressionTest, EmptyMatchesEndGlobalSearch) {
    _re->setGlobal(true);
    for (const char* pattern : {"x*", "(a|b)*", "$", "^", ""}) {
        _re->setRegularExpression(pattern);
        ASSERT_TRUE(_re->isCompiled()) << pattern;
        _re->execute("abcabc");
        EXPECT_LE(_re->getMatchCount(), 7) << pattern;
        EXPECT_GE(_re->getMatchCount(), 1) << pattern;
    }
}

TEST_F(RegularExpressionTest, CopiesMatchesOut) {
    const char* subject = "name=value; key=word";
    _re->setRegularExpression("([a-z]+)=([a-z]+)");
    _re->setGlobal(true);
    _re->execute(subject);
    ASSERT_EQ(_re->getMatchCount(), 2);
    char buffer[8];
    _re->fillBufferWithMatch(buffer, subject, sizeof buffer, 0);
    EXPECT_STREQ(buffer, "name=va"); // cut to the buffer
    _re->fillBufferWithSubmatch(buffer, subject, sizeof buffer, 1, 1);
    EXPECT_STREQ(buffer, "word");
    _re->fillBufferWithSubmatch(buffer, subject, sizeof buffer, 1, 5); // a group the pattern lacks
    EXPECT_STREQ(buffer, "");
    _re->fillBufferWithMatch(buffer, subject, sizeof buffer, 9); // a match never recorded
    EXPECT_STREQ(buffer, "");
}

TEST_F(RegularExpressionTest, SubstitutesAsPythonSubDoes) {
    const struct {
        const char* pattern;
        const char* subject;
        const char* replacement; // same text in both template languages
        bool global;
    } cases[] = {
        {"([a-z]+)=([a-z]+)", "name=value; key=word", "\\2:\\1", true},
        {"o", "foo boo", "0", true},
        {"o", "foo boo", "0", false},
        {"(b)(c)?", "abd", "[\\1\\2]", true},
        {"x", "abc", "y", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const std::string script =
            std::string("import re,sys\nsys.stdout.write(re.sub(sys.argv[1], sys.argv[3], sys.argv[2], ") +
            (c.global ? "0" : "1") + "))";
        const zz::test::RunResult python =
            zz::test::runProgram({zz::test::python3(), "-c", script, c.pattern, c.subject, c.replacement});
        ASSERT_EQ(python.status, 0);
        const std::string& expected = python.output;
        _re->setRegularExpression(c.pattern);
        _re->setGlobal(c.global);
        char out[64];
        _re->replace(out, c.subject, sizeof out, c.replacement);
        EXPECT_EQ(std::string(out), expected);
    }
    // \0 is the whole match; other escaped characters stand for themselves.
    _re->setRegularExpression("b+");
    _re->setGlobal(false);
    char out[32];
    _re->replace(out, "abbc", sizeof out, "<\\0\\\\\\x>");
    EXPECT_STREQ(out, "a<bb\\x>c");
    // The output is cut, never overrun.
    char small[5];
    _re->replace(small, "abbc", sizeof small, "REPLACED");
    EXPECT_STREQ(small, "aREP");
    // Without matches the subject is copied.
    _re->setRegularExpression("z");
    _re->replace(small, "abbc", sizeof small, "REPLACED");
    EXPECT_STREQ(small, "abbc");
}

} // namespace

namespace {

TEST_F(RegularExpressionTest, LongSubjectsEndWithoutExhaustingTheStack) {
    std::string subject;
    for (int i = 0; i < 100000; ++i)
        subject += "ab";
    subject += "c";
    _re->setRegularExpression("(ab)+c");
    _re->execute(subject.c_str()); // too deep to follow: no match rather than a crash
    EXPECT_EQ(_re->getMatchCount(), 0);
    _re->setRegularExpression("a[ab]*c"); // single-character repetition needs no depth
    _re->execute(subject.c_str());
    ASSERT_EQ(_re->getMatchCount(), 1);
    EXPECT_EQ(_re->getMatchLength(0), int(subject.size()));
}

} // namespace
