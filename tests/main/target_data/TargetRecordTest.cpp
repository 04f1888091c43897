// The record as a value: initial values, clamping, derived values, copies,
// and the conversions to and from the player card.
#include "TargetFixture.h"

#include "main/card/clK3V9Card.h"

using namespace nsTargetTest;

namespace {

const clEffAreaType kArea2(2);

} // namespace

class TargetRecord : public TargetFixture {};

TEST_F(TargetRecord, NewRecordHoldsTheInitialValuesAndAValidRampAndRoutePerArea) {
    const clTargetData r;
    EXPECT_EQ(r.getVersion(), 5);
    EXPECT_EQ(r.getId(), clEffIdType(0));
    EXPECT_EQ(r.getName(), std::wstring(5, L'\u3000'));
    EXPECT_TRUE(static_cast<bool>(r));
    EXPECT_FALSE(r.hasTrail());
    EXPECT_EQ(r.getFileSize(), 0u);
    EXPECT_EQ(r.getLatestDateTime(), date(2000, 1, 1));
    for (int i = 0; i < 6; ++i) {
        const clEffAreaType area(i);
        SCOPED_TRACE(i);
        EXPECT_FALSE(r.hasCrown(area));
        EXPECT_EQ(r.getDateTime(area), date(2000, 1, 1));
        EXPECT_EQ(r.getCrownGetDateTime(area), date(2000, 1, 1));
        EXPECT_EQ(r.getCarStyle(area).car_.get(), 21);
        EXPECT_EQ(r.getCarStyle(area).wheel_.get(), 138);
        EXPECT_EQ(r.getCoolWild(area).get(), 3);
        EXPECT_EQ(r.getSmoothRough(area).get(), 3);
        EXPECT_EQ(r.getTitle(area).number(), 1);
        const clEffRampType ramp = r.getRamp(area);
        EXPECT_TRUE(area.hasRamp(ramp));
        EXPECT_LT(r.getRoute(area), ramp.data().routes);
    }
}

TEST_F(TargetRecord, SettersClampIntoTheFieldBounds) {
    clTargetData r;
    struct Case {
        const char* what;
        void (*set)(clTargetData&, int);
        int (*get)(const clTargetData&);
        int given, stored;
    };
    const Case cases[] = {
        {"crown wins low", [](clTargetData& t, int v) { t.setCrownWinCount(kArea2, v); },
         [](const clTargetData& t) { return t.getCrownWinCount(kArea2); }, -5, 0},
        {"crown wins high", [](clTargetData& t, int v) { t.setCrownWinCount(kArea2, v); },
         [](const clTargetData& t) { return t.getCrownWinCount(kArea2); }, 1500000, 999999},
        {"distance", [](clTargetData& t, int v) { t.setOdoCount(kArea2, v); },
         [](const clTargetData& t) { return t.getOdoCount(kArea2); }, 16777216, 16777215},
        {"route high", [](clTargetData& t, int v) { t.setRoute(kArea2, v); },
         [](const clTargetData& t) { return t.getRoute(kArea2); }, 70, 58},
        {"route low", [](clTargetData& t, int v) { t.setRoute(kArea2, v); },
         [](const clTargetData& t) { return t.getRoute(kArea2); }, -1, 0},
        {"player wins", [](clTargetData& t, int v) { t.setPlayerWinCount(kArea2, v); },
         [](const clTargetData& t) { return t.getPlayerWinCount(kArea2); }, 1000000, 999999},
        {"trail size above the limit",
         [](clTargetData& t, int v) { t.setTrailSize(kArea2, static_cast<unsigned>(v)); },
         [](const clTargetData& t) { return static_cast<int>(t.getTrailSize(kArea2)); }, 1500000000,
         1000000000},
        {"trail size of 2^31",
         [](clTargetData& t, int v) { t.setTrailSize(kArea2, static_cast<unsigned>(v) << 1); },
         [](const clTargetData& t) { return static_cast<int>(t.getTrailSize(kArea2)); }, 1 << 30, 0},
        {"play counter", [](clTargetData& t, int v) { t.setPlayCount(3, v); },
         [](const clTargetData& t) { return t.getPlayCount(3); }, -7, 0},
    };
    for (const Case& c : cases) {
        c.set(r, c.given);
        EXPECT_EQ(c.get(r), c.stored) << c.what;
    }

    clTargetMatch m;
    m.setArea(9);
    EXPECT_EQ(m.getArea(), 5);
    m.setArea(-3);
    EXPECT_EQ(m.getArea(), 0);
    m.setAdvantage(-100000);
    EXPECT_EQ(m.getAdvantage(), -100000);
    clTargetFriend f;
    f.setPoint(1200);
    EXPECT_EQ(f.getPoint(), 1000);
    f.setPoint(70000); // low 16 bits 4464
    EXPECT_EQ(f.getPoint(), 1000);
    f.setPoint(65536 + 7);
    EXPECT_EQ(f.getPoint(), 7);
}

TEST_F(TargetRecord, ClearingACrownClearsItsDefencesAndCountersSumWithSaturation) {
    clTargetData r;
    r.setCrown(kArea2, true).setCrownWinCount(kArea2, 7);
    r.setCrown(kArea2, true);
    EXPECT_EQ(r.getCrownWinCount(kArea2), 7);
    r.setCrown(kArea2, false);
    EXPECT_EQ(r.getCrownWinCount(kArea2), 0);

    r.setPlayCount(0, 999999);
    r.setPlayCount(1, 999999);
    EXPECT_EQ(r.getPlayCount(), 999999);
    r.setWinCount(2, 5);
    r.setWinCount(3, 6);
    EXPECT_EQ(r.getWinCount(), 11);
}

TEST_F(TargetRecord, LatestAreaCountsOnlyEnabledAreasAndKeepsTheLowerOnEqualDates) {
    std::vector<int> enabled;
    int disabled = -1;
    for (int i = 0; i < 6; ++i)
        (clEffAreaType(i).isEnable() ? enabled.push_back(i) : void(disabled = i));
    ASSERT_GE(enabled.size(), 2u);

    clTargetData r;
    EXPECT_EQ(r.getLatestArea(), enabled.front()) << "all dates equal: the first enabled area";
    const clEffAreaType a(enabled[0]), b(enabled[1]);
    r.setDateTime(b, date(2010, 3, 4));
    EXPECT_EQ(r.getLatestArea(), b.get());
    r.setDateTime(a, date(2010, 3, 4));
    EXPECT_EQ(r.getLatestArea(), a.get());
    if (disabled >= 0) {
        r.setDateTime(clEffAreaType(disabled), date(2020, 1, 1));
        EXPECT_EQ(r.getLatestArea(), a.get()) << "a later date in a disabled area is ignored";
        EXPECT_EQ(r.getLatestDateTime(), date(2020, 1, 1)) << "but counts for the latest date";
    }
}

TEST_F(TargetRecord, AllCrownsNeedsEverySixAreas) {
    clTargetData r;
    for (int i = 0; i < 6; ++i)
        r.setCrown(clEffAreaType(i), true);
    EXPECT_TRUE(r.hasAllCrown());
    for (int i = 0; i < 6; ++i) {
        r.setCrown(clEffAreaType(i), false);
        EXPECT_FALSE(r.hasAllCrown()) << i;
        r.setCrown(clEffAreaType(i), true);
    }
}

TEST_F(TargetRecord, AnAreaHasADriveOnlyByItsDistance) {
    clTargetData r;
    r.setTrailSize(kArea2, 100);
    EXPECT_FALSE(r.hasTrail(kArea2));
    r.setOdoCount(kArea2, 1);
    EXPECT_TRUE(r.hasTrail(kArea2));
    EXPECT_TRUE(r.hasTrail());
}

TEST_F(TargetRecord, CopiesAreDeepAndAssignmentKeepsTheObjectsOwnAreaAndFileSize) {
    clTargetData a;
    a.setName(L"ＡＢＣ");
    clTargetMatch m;
    m.setAdvantage(5);
    a.updateRecent(m);
    a.setArea(4);

    clTargetData copy(a);
    EXPECT_EQ(copy.getName(), a.getName());
    EXPECT_EQ(copy.getRecent().size(), 1u);
    copy.setName(L"ＸＹＺ");
    EXPECT_EQ(a.getStripName(), L"ＡＢＣ") << "the copy shares nothing";

    // A record read from a file has a stored file size; assignment keeps it.
    ASSERT_TRUE(a.save(std::string()));
    clTargetData loaded;
    ASSERT_TRUE(loaded.loadHeader(a.getFileName()));
    ASSERT_GT(loaded.getFileSize(), 0u);
    const unsigned size = loaded.getFileSize();
    loaded.setArea(1);
    loaded = copy;
    EXPECT_EQ(loaded.getFileSize(), size);
    EXPECT_EQ(loaded.getArea(), 1);
    EXPECT_EQ(loaded.getStripName(), L"ＸＹＺ");
    EXPECT_EQ(clTargetData(loaded).getFileSize(), 0u);
}

TEST_F(TargetRecord, MatchesAndFriendsCompareEveryField) {
    clTargetMatch a, b;
    EXPECT_TRUE(a == b);
    b.setPoint(true);
    EXPECT_FALSE(a == b);
    b = a;
    b.setDateTime(date(2001, 1, 1));
    EXPECT_FALSE(a == b);
    clK3V9Card card;
    card.id_ = playerId(1, 2);
    b = a;
    b.setCard(card);
    EXPECT_FALSE(a == b);
    EXPECT_EQ(b.getId(), playerId(1, 2));

    clTargetFriend f, g;
    EXPECT_TRUE(f == g);
    g.setId(playerId(3, 4));
    EXPECT_FALSE(f == g);
}

// ---- the player card ----

class TargetCard : public TargetFixture {
protected:
    clK3V9Card card() const {
        clK3V9Card c;
        c.id_ = playerId(12345, 67890);
        c.setName(clEffNameType(std::wstring(L"ＡＢＣ")));
        c.car_.car_ = 44;
        c.car_.tune_power_ = 10;
        c.setClass(static_cast<signed char>(12));
        c.title_ = clEffTitleType(33);
        c.cool_wild_ = 5;
        c.smooth_rough_ = 1;
        c.setOdoCount(4321);
        c.target_win_count_ = 77;
        return c;
    }
};

TEST_F(TargetCard, RefreshTakesIdNameAndCarAndDatesUntouchedAreasOnce) {
    clTargetData r;
    r.setOdoCount(kArea2, 10);
    r.setDateTime(kArea2, date(2005, 5, 5));
    const clCarStyle driven = r.getCarStyle(kArea2);

    r.setCard(card());
    EXPECT_EQ(r.getId(), playerId(12345, 67890));
    EXPECT_EQ(r.getStripName(), L"ＡＢＣ");
    const clDateTime refreshed = r.getDateTime(clEffAreaType(0));
    EXPECT_EQ(refreshed, clDateTime()) << "the fixed clock's time";
    for (int i = 0; i < 6; ++i) {
        const clEffAreaType area(i);
        if (i == 2) {
            EXPECT_TRUE(r.getCarStyle(area) == driven) << "an area with a drive keeps its car";
            EXPECT_EQ(r.getDateTime(area), date(2005, 5, 5));
        } else {
            EXPECT_EQ(r.getCarStyle(area).car_.get(), 44);
            EXPECT_EQ(r.getDateTime(area), refreshed);
        }
    }
    nowSeconds() += 60;
    r.setCard(card());
    EXPECT_EQ(r.getDateTime(clEffAreaType(0)), refreshed) << "a second refresh changes no date";
    nowSeconds() -= 60;
}

TEST_F(TargetCard, OneAreaTakesTheCardsRunDataAndAZeroDistanceLeavesNoDrive) {
    clTargetData r;
    r.setCard(kArea2, card());
    EXPECT_EQ(r.getClass(kArea2).get(), 12);
    EXPECT_EQ(r.getTitle(kArea2).number(), 33);
    EXPECT_EQ(r.getCoolWild(kArea2).get(), 5);
    EXPECT_EQ(r.getSmoothRough(kArea2).get(), 1);
    EXPECT_EQ(r.getOdoCount(kArea2), 4321);
    EXPECT_EQ(r.getPlayerWinCount(kArea2), 77);
    EXPECT_EQ(r.getCarStyle(kArea2).car_.get(), 44);

    clK3V9Card noDistance = card();
    noDistance.setOdoCount(0);
    clTargetData s;
    s.setCard(kArea2, noDistance);
    EXPECT_EQ(s.getClass(kArea2).get(), 12);
    EXPECT_FALSE(s.hasTrail(kArea2));
}

TEST_F(TargetCard, CardOfANewRecordAndOfTheLatestArea) {
    const clK3V9Card c = clTargetData().getCard(kArea2);
    EXPECT_EQ(c.id_, clEffIdType(0));
    EXPECT_EQ(std::wstring(c.getName()), std::wstring(5, L'\u3000'));
    EXPECT_EQ(c.getClass().get(), 0);
    EXPECT_EQ(c.title_.number(), 1);
    EXPECT_EQ(c.cool_wild_.get(), 3);
    EXPECT_EQ(c.smooth_rough_.get(), 3);
    EXPECT_EQ(c.getOdoCount().get(), 0);
    EXPECT_EQ(c.target_win_count_.get(), 0);
    EXPECT_EQ(c.car_.car_.get(), 21);
    EXPECT_EQ(c.car_.wheel_.get(), 138);
    EXPECT_FALSE(c.isK3V9());
    EXPECT_EQ(c.mark_.get(), 0);

    std::vector<int> enabled;
    for (int i = 0; i < 6; ++i)
        if (clEffAreaType(i).isEnable())
            enabled.push_back(i);
    ASSERT_GE(enabled.size(), 2u);
    clTargetData r;
    r.setCard(card());
    const clEffAreaType first(enabled[0]), second(enabled[1]);
    r.setDateTime(first, date(2030, 1, 1)).setDateTime(second, date(2030, 1, 1));
    r.setClass(first, static_cast<signed char>(3));
    r.setClass(second, static_cast<signed char>(4));
    EXPECT_EQ(r.getCard().getClass().get(), 3) << "equal latest dates: the lower area";
    const clK3V9Card fromArea = r.getCard(second);
    EXPECT_EQ(fromArea.getClass().get(), 4);
    EXPECT_EQ(fromArea.getTargetLevel(), r.getTargetLevel(second));
}
