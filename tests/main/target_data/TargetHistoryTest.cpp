// A record holder's recent matches, revenge candidates, friends and searched
// names, kept bounded and ordered as each update demands.
#include "TargetFixture.h"

#include "main/card/clK3V9Card.h"

using namespace nsTargetTest;

namespace {

clTargetMatch match(const clEffIdType& id, const clDateTime& when, int advantage, int area = 0) {
    clK3V9Card card;
    card.id_ = id;
    clTargetMatch m;
    m.setCard(card);
    m.setDateTime(when);
    m.setAdvantage(advantage);
    m.setArea(area);
    return m;
}

std::vector<clEffIdType> friendIds(const clTargetData& r) {
    std::vector<clEffIdType> ids;
    for (const clTargetFriend& f : r.getFriend())
        ids.push_back(f.getId());
    return ids;
}

} // namespace

using TargetHistory = TargetFixture;

TEST_F(TargetHistory, RecentKeepsTheTenLatestOpponentsOnceEach) {
    clTargetDataManager::getInstance();
    clTargetData r;
    r.setId(playerId(1, 1));
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(r.updateRecent(match(playerId(100 + i, 0), date(2010, 1, 1 + i), 5)));
    std::vector<clTargetMatch> recent = r.getRecent();
    ASSERT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent.front().getId(), playerId(110, 0));
    EXPECT_EQ(recent.back().getId(), playerId(101, 0)); // the oldest (100) is gone

    // A known opponent with the same or an earlier date changes nothing.
    EXPECT_FALSE(r.updateRecent(match(playerId(105, 0), date(2010, 1, 6), -9)));
    EXPECT_FALSE(r.updateRecent(match(playerId(105, 0), date(2009, 1, 1), -9)));
    EXPECT_EQ(r.getRecent()[5].getAdvantage(), 5);
    // A later one replaces its entry and moves it to the front.
    EXPECT_TRUE(r.updateRecent(match(playerId(105, 0), date(2011, 1, 1), -9, 4)));
    recent = r.getRecent();
    ASSERT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent.front().getId(), playerId(105, 0));
    EXPECT_EQ(recent.front().getArea(), 4);
}

TEST_F(TargetHistory, RevengeEntriesArePendingUntilALaterWin) {
    clTargetDataManager& store = *clTargetDataManager::getInstance();
    const clEffIdType rival = playerId(200, 2);
    store[rival]; // the store holds the rival's record
    clTargetData r;
    r.setId(playerId(1, 1));

    EXPECT_FALSE(r.updateRevenge(match(rival, date(2010, 1, 1), 0)));
    EXPECT_FALSE(r.isLose());
    EXPECT_TRUE(r.updateRevenge(match(rival, date(2010, 1, 2), -300, 3)));
    EXPECT_TRUE(r.hasRevenge(rival));
    EXPECT_TRUE(r.isLose());
    EXPECT_EQ(r.getRevenge(rival).getArea(), 3);

    // Avenged by a later win: no longer pending.
    EXPECT_TRUE(r.updateRevenge(match(rival, date(2010, 1, 3), 200)));
    EXPECT_FALSE(r.hasRevenge(rival));
    EXPECT_FALSE(r.isLose());
    EXPECT_TRUE(r.getRevenge(rival) == clTargetMatch());
    r.setNewLose(true, date(2010, 1, 3));
    EXPECT_FALSE(r.hasNewLose());
    // A second win leaves the avenged entry; a later loss makes it pending again.
    EXPECT_FALSE(r.updateRevenge(match(rival, date(2010, 1, 4), 100)));
    EXPECT_TRUE(r.updateRevenge(match(rival, date(2010, 1, 5), -1)));
    EXPECT_TRUE(r.hasRevenge(rival));
    EXPECT_TRUE(r.hasNewLose());

    // Listed as the store's own record, with the entry's area on it.
    r.updateRevenge(match(rival, date(2010, 1, 6), -2, 5));
    const std::vector<clTargetData*> list = r.getRevengeTargetList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], &store[rival]);
    EXPECT_EQ(list[0]->getArea(), 5);

    // An opponent the store does not hold is never pending.
    store.remove(rival);
    EXPECT_FALSE(r.isLose());
}

TEST_F(TargetHistory, FriendsAreRankedAndRescoredAfterEveryMeeting) {
    clTargetDataManager& store = *clTargetDataManager::getInstance();
    clTargetData& r = store[playerId(1, 1)];
    for (unsigned long i = 9; i >= 1; --i)
        r.addFriendPoint(playerId(300 + i, 0)); // each newcomer enters last and climbs one place per meeting
    std::vector<clTargetFriend> friends = r.getFriend();
    ASSERT_EQ(friends.size(), 9u);
    for (std::size_t k = 0; k < friends.size(); ++k)
        EXPECT_EQ(friends[k].getPoint(), 90 - 10 * static_cast<int>(k));
    const std::vector<clEffIdType> before = friendIds(r);

    // Meeting the third moves it up one place.
    r.addFriendPoint(before[2]);
    std::vector<clEffIdType> after = friendIds(r);
    EXPECT_EQ(after[1], before[2]);
    EXPECT_EQ(after[2], before[1]);
    // A newcomer takes the ninth place; the former ninth is gone.
    r.addFriendPoint(playerId(999, 9));
    after = friendIds(r);
    ASSERT_EQ(after.size(), 9u);
    EXPECT_EQ(after[8], playerId(999, 9));
    EXPECT_EQ(std::count(after.begin(), after.end(), before[8]), 0);
    EXPECT_EQ(r.getFriend()[8].getPoint(), 10);

    // Its own id, the guest id and built-in ids change nothing, not even the date.
    const clDateTime friendDate = r.getFriendDateTime();
    nowSeconds() += 3600;
    clEffIdType builtIn = playerId(5, 5);
    builtIn.id_devel_ = true;
    for (const clEffIdType& id : {r.getId(), clEffIdType(0), builtIn})
        r.addFriendPoint(id);
    EXPECT_EQ(r.getFriendDateTime(), friendDate);
    EXPECT_EQ(friendIds(r), after);
}

TEST_F(TargetHistory, SearchedNamesMoveToTheFrontAndKeepTen) {
    clTargetData r;
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(r.updateSearchName(clEffNameType(std::wstring(1, static_cast<wchar_t>(L'Ａ' + i)))));
    std::vector<std::wstring> names = r.getSearchName();
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), L"Ｋ");
    EXPECT_EQ(names.back(), L"Ｂ"); // Ａ, the oldest, is gone
    // A name searched again moves to the front, once.
    r.updateSearchName(clEffNameType(L"Ｅ"));
    names = r.getSearchName();
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), L"Ｅ");
    EXPECT_EQ(std::count(names.begin(), names.end(), L"Ｅ"), 1);
    EXPECT_TRUE(r.hasSearchName());
}
