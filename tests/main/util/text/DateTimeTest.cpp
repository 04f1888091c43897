#include "main/util/lua/clLuaEqual.h"
#include "main/util/lua/clLuaReader.h"
#include "main/util/lua/clLuaWriter.h"
#include "main/util/text/clDateTime.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

clDateTime dt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return clDateTime(y, mo, d, h, mi, s, ms);
}

std::string str(const clDateTime& t) {
    return t.toString();
}

struct stStamped {
    clDateTime when = dt(2000, 1, 1);
    teBound<int, 0, 9, 0, 9> other;
    template <class A> void apply(A& ar) {
        ar(other, "other_");
        ar.push("date_");
        when.applyDateTime(ar);
        ar.pop();
    }
};

std::int64_t g_sec = 0;
std::int64_t g_usec = 0;
void fakeNow(std::int64_t& s, std::int64_t& us) {
    s = g_sec;
    us = g_usec;
}

} // namespace

TEST(clDateTime, ConstructionClamps) {
    EXPECT_EQ(str(dt(1999, 13, 40, 25, 61, 61, 2000)), "2000-12-31-23-59-059-999-000");
    EXPECT_EQ(str(dt(2001, 2, 29)), "2001-02-28-00-00-000-000-000");
    EXPECT_EQ(str(dt(2004, 2, 30)), "2004-02-29-00-00-000-000-000");
    EXPECT_EQ(str(dt(2050, 0, 0, -1, -1, -1, -1)), "2037-01-01-00-00-000-000-000");
}

TEST(clDateTime, Components) {
    const clDateTime t = dt(2007, 5, 12, 13, 45, 7, 123);
    EXPECT_EQ(t.getYear(), 2007);
    EXPECT_EQ(t.getMonth(), 5);
    EXPECT_EQ(t.getDay(), 12);
    EXPECT_EQ(t.getHour(), 13);
    EXPECT_EQ(t.getMinute(), 45);
    EXPECT_EQ(t.getSecond(), 7);
    EXPECT_EQ(t.getMilliSecond(), 123);
    EXPECT_EQ(t.getMicroSecond(), 0);
}

TEST(clDateTime, ToStringWithMicroseconds) {
    clDateTime::setNowSource(fakeNow);
    // 2007-05-12 13:45:07.123456 UTC
    g_sec = 1178977507;
    g_usec = 123456;
    clDateTime t;
    clDateTime::setNowSource(nullptr);
    EXPECT_EQ(t.toString(), "2007-05-12-13-45-007-123-456");
    EXPECT_EQ(t.getMicroSecond(), 456);
    std::ostringstream os;
    os << t;
    EXPECT_EQ(os.str(), "2007-May-12 13:45:07.123456");
}

TEST(clDateTime, NowIsBoundedAndNearTheSystemClock) {
    clDateTime::setNowSource(fakeNow);
    g_sec = 2240611200; // 2041-01-01
    g_usec = 0;
    clDateTime later;
    EXPECT_EQ(str(later), "2000-01-01-00-00-000-000-000");
    g_sec = 0; // 1970-01-01
    clDateTime earlier;
    EXPECT_EQ(str(earlier), "2037-01-01-00-00-000-000-000");
    clDateTime::setNowSource(nullptr);
    clDateTime now;
    EXPECT_GE(now.getYear(), 2000);
    EXPECT_LE(now.getYear(), 2037);
}

TEST(clDateTime, YearWrapsBothWays) {
    clDateTime a = dt(2037, 12, 31, 23, 59, 59);
    a.addSecond(1);
    EXPECT_EQ(str(a), "2000-01-01-00-00-000-000-000");
    clDateTime b = dt(2000, 1, 1);
    b.addSecond(-1);
    EXPECT_EQ(str(b), "2037-12-31-23-59-059-000-000");
    clDateTime c = dt(2037, 6, 1);
    c.addYear(1);
    EXPECT_EQ(str(c), "2000-06-01-00-00-000-000-000");
    clDateTime d = dt(2036, 2, 29);
    d.addYear(2);
    EXPECT_EQ(str(d), "2000-02-29-00-00-000-000-000");
    clDateTime e = dt(2001, 1, 1);
    e.addMilliSecond(-1500);
    EXPECT_EQ(str(e), "2000-12-31-23-59-058-500-000");
}

TEST(clDateTime, StayKeepsTheLargerUnit) {
    clDateTime a = dt(2003, 4, 30);
    a.addDay(1, true);
    EXPECT_EQ(str(a), "2003-04-01-00-00-000-000-000");
    clDateTime b = dt(2003, 4, 30);
    b.addDay(1);
    EXPECT_EQ(str(b), "2003-05-01-00-00-000-000-000");
    clDateTime c = dt(2003, 4, 30, 10, 59);
    c.addMinute(1, true);
    EXPECT_EQ(str(c), "2003-04-30-10-00-000-000-000");
    clDateTime d = dt(2005, 12, 15);
    d.addMonth(1, true);
    EXPECT_EQ(str(d), "2005-01-15-00-00-000-000-000");
    clDateTime e = dt(2005, 12, 15, 23);
    e.addHour(1, true);
    EXPECT_EQ(str(e), "2005-12-15-00-00-000-000-000");
    clDateTime f = dt(2005, 12, 15, 22);
    f.addHour(1, true);
    EXPECT_EQ(str(f), "2005-12-15-23-00-000-000-000");
}

// Stepping a field down on the operator's clock screen wraps within the larger
// unit just as stepping it up does.
TEST(clDateTime, StayWrapsDownwardsWithinTheLargerUnit) {
    clDateTime a = dt(2003, 4, 30, 10, 0);
    a.addMinute(-1, true);
    EXPECT_EQ(str(a), "2003-04-30-10-59-000-000-000");
    clDateTime b = dt(2003, 4, 30, 0);
    b.addHour(-1, true);
    EXPECT_EQ(str(b), "2003-04-30-23-00-000-000-000");
    clDateTime c = dt(2003, 5, 1);
    c.addDay(-1, true);
    EXPECT_EQ(str(c), "2003-05-31-00-00-000-000-000");
    clDateTime d = dt(2005, 1, 15);
    d.addMonth(-1, true);
    EXPECT_EQ(str(d), "2005-12-15-00-00-000-000-000");
    clDateTime e = dt(2005, 6, 15, 10, 30);
    e.addMinute(-1, true);
    EXPECT_EQ(str(e), "2005-06-15-10-29-000-000-000");
}

TEST(clDateTime, MonthArithmeticKeepsEndOfMonth) {
    clDateTime a = dt(2004, 1, 31);
    a.addMonth(1);
    EXPECT_EQ(str(a), "2004-02-29-00-00-000-000-000");
    a.addMonth(1);
    EXPECT_EQ(str(a), "2004-03-31-00-00-000-000-000");
    clDateTime b = dt(2004, 1, 15);
    b.addMonth(-2);
    EXPECT_EQ(str(b), "2003-11-15-00-00-000-000-000");
}

TEST(clDateTime, DifferenceInWholeSeconds) {
    EXPECT_EQ(dt(2005, 3, 1, 12, 0, 0, 900) - dt(2005, 3, 1, 11, 59, 59, 100), 1.0);
    EXPECT_EQ(dt(2005, 3, 2) - dt(2005, 3, 1, 23, 0, 0), 3600.0);
    EXPECT_EQ(dt(2005, 3, 1) - dt(2005, 3, 2), -86400.0);
}

TEST(clDateTime, ComparisonAndMapKey) {
    const clDateTime a = dt(2005, 3, 1, 12, 0, 0, 1);
    const clDateTime b = dt(2005, 3, 1, 12, 0, 0, 2);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(a <= b);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(b >= a);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a == dt(2005, 3, 1, 12, 0, 0, 1));
    std::map<clDateTime, int> m;
    m[b] = 2;
    m[a] = 1;
    EXPECT_EQ(m.begin()->second, 1);
}

TEST(clDateTime, CopyAndAssignAreIndependent) {
    clDateTime a = dt(2005, 3, 1);
    clDateTime b(a);
    b.addDay(1);
    EXPECT_EQ(a.getDay(), 1);
    EXPECT_EQ(b.getDay(), 2);
    a = b;
    b.addDay(1);
    EXPECT_EQ(a.getDay(), 2);
}

TEST(clDateTime, WeekDay) {
    const clDateTime t = dt(2006, 8, 6);
    EXPECT_EQ(t.getWDay(), 0);
    EXPECT_STREQ(t.getWdayStr(), "SUN");
    EXPECT_STREQ(dt(2006, 8, 12).getWdayStr(), "SAT");
}

TEST(clDateTime, ArchiveRoundTripDropsFraction) {
    stStamped s;
    s.when = dt(2031, 7, 9, 18, 30, 45, 678);
    s.other = 4;
    std::ostringstream out;
    clLuaWriter w(out);
    s.apply(w);
    EXPECT_EQ(w.bitCount(), 4 + 32);
    EXPECT_NE(out.str().find("date_year_ = 31\ndate_month_ = 7\ndate_day_ = 9\ndate_hour_ = 18\n"
                             "date_minute_ = 30\ndate_second_ = 45\n"),
              std::string::npos);
    std::istringstream in(out.str());
    clLuaReader r(in);
    stStamped back;
    back.apply(r);
    EXPECT_EQ(r.error(), 0);
    EXPECT_EQ(str(back.when), "2031-07-09-18-30-045-000-000");
    EXPECT_TRUE(clLuaEqual::compare(s, back));
    EXPECT_EQ(s.when, back.when); // writing dropped the fraction too
}

TEST(clDateTime, ArchiveMissingKeysGiveLowerBounds) {
    std::istringstream in("other_ = 3\n");
    clLuaReader r(in);
    stStamped back;
    back.when = dt(2020, 5, 5, 5, 5, 5);
    back.apply(r);
    EXPECT_EQ(r.error(), 1);
    EXPECT_EQ(str(back.when), "2000-01-01-00-00-000-000-000");
}

TEST(clDateTime, ArchiveClampsStoredDay) {
    std::istringstream in("date_year_ = 1\ndate_month_ = 2\ndate_day_ = 31\ndate_hour_ = 99\n"
                          "date_minute_ = 0\ndate_second_ = 0\n");
    clLuaReader r(in);
    clDateTime t = dt(2010, 1, 1);
    r.push("date_");
    t.applyDateTime(r);
    EXPECT_EQ(r.error(), 0);
    EXPECT_EQ(str(t), "2001-02-28-23-00-000-000-000");
}
