// The bound on the link's lines about peers: one line per reason and sender
// in each interval with the count of what was held back, a bound on new
// senders per reason and on the table, and peer text escaped for one line.
#include "main/link/lan/clLanLogLimiter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using std::chrono::milliseconds;

namespace {

// A clock the test moves.
struct FakeClock {
    std::chrono::steady_clock::time_point now{std::chrono::seconds(1000)};
    clLanLogLimiter::tdClock get() {
        return [this] { return now; };
    }
};

} // namespace

TEST(LanLogLimiter, OneLinePerReasonAndSenderPerIntervalWithTheHeldCount) {
    FakeClock clock;
    clLanLogLimiter limiter(milliseconds(1000), clock.get());
    std::uint64_t held = 99;
    EXPECT_TRUE(limiter.admit("bad sum", 7, held));
    EXPECT_EQ(held, 0u);
    for (int i = 0; i < 500; ++i)
        EXPECT_FALSE(limiter.admit("bad sum", 7, held));
    // Another reason of the same sender, and the same reason of another sender, have lines of their own.
    EXPECT_TRUE(limiter.admit("unknown type", 7, held));
    EXPECT_TRUE(limiter.admit("bad sum", 8, held));
    clock.now += milliseconds(999);
    EXPECT_FALSE(limiter.admit("bad sum", 7, held));
    clock.now += milliseconds(1);
    ASSERT_TRUE(limiter.admit("bad sum", 7, held));
    EXPECT_EQ(held, 501u);
    EXPECT_EQ(clLanLogLimiter::heldNote(held), " (501 more held back)");
    EXPECT_EQ(clLanLogLimiter::heldNote(0), "");
    // The count starts again after it was reported.
    clock.now += milliseconds(1000);
    ASSERT_TRUE(limiter.admit("bad sum", 7, held));
    EXPECT_EQ(held, 0u);
}

TEST(LanLogLimiter, AFloodFromManySendersStaysBoundedAndIsCounted) {
    FakeClock clock;
    clLanLogLimiter limiter(milliseconds(1000), clock.get());
    std::uint64_t held = 0;
    int written = 0;
    for (std::uint32_t sender = 1; sender <= 10000; ++sender)
        written += limiter.admit("off the link", sender, held) ? 1 : 0;
    EXPECT_EQ(written, clLanLogLimiter::kSendersPerReason);
    // A reason of its own is not starved by the flood.
    EXPECT_TRUE(limiter.admit("bad sum", 1, held));
    // The next interval's first line tells how many were held back.
    clock.now += milliseconds(1000);
    ASSERT_TRUE(limiter.admit("off the link", 20000, held));
    EXPECT_EQ(held, 10000u - clLanLogLimiter::kSendersPerReason);

    // Many reasons at once: the table bounds the lines too.
    int reasons = 0;
    for (int r = 0; r < 1000; ++r)
        reasons += limiter.admit("reason " + std::to_string(r), 1, held) ? 1 : 0;
    EXPECT_LE(reasons, clLanLogLimiter::kReasons);
}

TEST(LanLogLimiter, NoIntervalLetsEveryLineThrough) {
    clLanLogLimiter limiter(milliseconds(1000));
    limiter.setInterval(milliseconds(0));
    std::uint64_t held = 0;
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(limiter.admit("bad sum", 7, held)) << i;
}

TEST(LanText, PeerTextIsEscapedIntoOneLine) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"plain text 123", "plain text 123"},
        {"two\nlines", "two\\nlines"},
        {"cr\rtab\t", "cr\\rtab\\t"},
        {"quote \" and \\", "quote \\\" and \\\\"},
        {"bell\x07 esc\x1b del\x7f", "bell\\x07 esc\\x1b del\\x7f"},
        {"\xc3\xa9\xff", "\\xc3\\xa9\\xff"},
        {std::string("nul\0after", 9), "nul\\x00after"},
    };
    for (const Case& c : cases) {
        const std::string escaped = nsLanText::escape(c.in);
        EXPECT_EQ(escaped, c.out);
        EXPECT_EQ(escaped.find_first_of("\n\r"), std::string::npos);
    }
}
