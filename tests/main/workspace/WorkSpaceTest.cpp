// The per-credit workspace, the player work and the title judgement: bounded
// selections, the race copies' derived reads, new card ids from the
// bookkeeping (never an id the target store holds), new crowns and friends,
// and the record the title rules receive.
#include "main/bookkeeping/clBookKeeping.h"
#include "main/ranking/clRankingDataManager.h"
#include "main/title/WixTitle.h"
#include "main/util/store/nsStoreFolders.h"
#include "main/workspace/clWorkSpace.h"
#include "tests/main/target_data/TargetFixture.h"

#include <gtest/gtest.h>

namespace {

class WorkSpace : public TargetFixture {
protected:
    void SetUp() override {
        TargetFixture::SetUp();
        ASSERT_TRUE(nsStoreFolders::make());
        clBookKeeping::create();
        work_ = std::make_unique<clWorkSpace>();
    }
    void TearDown() override {
        work_.reset();
        clRankingDataManager::destroy();
        clBookKeeping::destroy();
        unsetenv("ARCADE_CABINET_SERIAL");
        TargetFixture::TearDown();
    }
    clWorkSpace& work() { return *work_; }
    clPlayerWork& player() { return work_->getPlayerWork(); }
    clK3V9Card& card() { return player().getCard(); }

    std::unique_ptr<clWorkSpace> work_;
};

TEST_F(WorkSpace, SelectionsAreClampedAndInitPlayResetsTheCredit) {
    work().setTargetLevelSelect(15);
    work().setStorySelect(-3);
    work().setTargetSelect(12);
    work().setTaCourseSelect(40);
    work().setDayTimeSelect(7);
    EXPECT_EQ(work().getTargetLevelSelect(), 10);
    EXPECT_EQ(work().getStorySelect(), 0);
    EXPECT_EQ(work().getTargetSelect(), 9);
    EXPECT_EQ(work().getTaCourseSelect(), 12);
    EXPECT_EQ(work().getDayTimeSelect(), 1);

    work().setContinue(true);
    work().setContinue(true);
    EXPECT_EQ(work().getContinueCount(), 2);
    work().setContinue(false);
    EXPECT_EQ(work().getContinueCount(), 0);

    work().setContinue(true);
    work().setCardDispLoopCount(4);
    work().setPrevTargetAreaSelect(3);
    work().setTaMyCar(false);
    work().setTargetSearchNameSelect(L"ＡＢ");
    EXPECT_EQ(work().getTargetSearchNameSelect(), L"ＡＢ\u3000\u3000\u3000");
    work().initPlay();
    EXPECT_EQ(work().getContinueCount(), 0);
    EXPECT_EQ(work().getCardDispLoopCount(), 0);
    EXPECT_EQ(work().getPrevTargetAreaSelect(), 0); // stored as -1
    EXPECT_TRUE(work().isTaMyCar());
    EXPECT_EQ(work().getTargetSearchNameSelect(), std::wstring(5, L'\u3000'));
    EXPECT_EQ(work().getTaCourseSelect(), 0);
    EXPECT_EQ(work().getTargetLevelSelect(), 10); // reset only at construction
}

TEST_F(WorkSpace, RaceCopiesGiveTheDerivedReads) {
    struct {
        int style;
        unsigned char scale;
    } const styles[] = {{1, 0}, {0, 3}, {-1, 6}};
    for (const auto& s : styles) {
        work().playResult().nWallPlayStyle = s.style;
        work().playResult().nHitPlayStyle = s.style;
        EXPECT_EQ(work().getSmoothRough(), s.scale) << s.style;
        EXPECT_EQ(work().getCoolWild(), s.scale) << s.style;
    }
    work().initRace(false);
    EXPECT_EQ(work().getTaRanking(), 100);
    EXPECT_FLOAT_EQ(work().race.fRetireRest, 5.0f);
    EXPECT_FLOAT_EQ(work().race.fGoalRestAry[2], 1.0e9f);
    EXPECT_FLOAT_EQ(work().configPlay.RaceField.fGoalOdo, 1.0e8f);
    EXPECT_EQ(work().configPlay.Battle.nRndSeed, 0x12345678);

    work().playResult().fRunDist = 12'345'678.0f;
    EXPECT_EQ(work().getOdoCount(), 12);
    work().setRank(0);
    EXPECT_TRUE(work().isTargetPlayerWin());
    work().setRetire(true);
    EXPECT_TRUE(work().isTargetRivalWin());

    // Outside a race the simulation reports nothing, so the copies stay as set.
    work().meterCopy().fSpeedKmh = 187.5f;
    work().updateRace();
    work().meterCopy().fSpeedKmh = 20.0f;
    work().updateRace();
    EXPECT_FLOAT_EQ(work().getTopSpeed(), 187.5f);
    work().initRace(true);
    EXPECT_FLOAT_EQ(work().getTopSpeed(), 0.0f);
    EXPECT_FLOAT_EQ(work().getInfoTimeAttackSectionTime(8), 0.0f);
}

TEST_F(WorkSpace, RandomTargetIsOneOfTheCandidatesOfItsLevelAndArea) {
    work().setRandomTarget(3, 9);
    EXPECT_EQ(work().getTargetAreaSelect(), 5);
    EXPECT_EQ(work().getTargetLevelSelect(), 3);
    const std::vector<clTargetData*> list = work().getTargetList();
    ASSERT_FALSE(list.empty());
    ASSERT_LE(list.size(), 10u);
    ASSERT_LT(static_cast<std::size_t>(work().getTargetSelect()), list.size());
    EXPECT_EQ(work().getTargetId(), list[static_cast<std::size_t>(work().getTargetSelect())]->getId());
}

TEST_F(WorkSpace, NewCardsTakeTheNextFreeCardId) {
    setenv("ARCADE_CABINET_SERIAL", "123456-654321", 1);
    clBookKeeping& books = *clBookKeeping::getInstance();
    struct {
        int counter;
        unsigned long id2;
    } const cases[] = {{41, 42}, {999998, 0}, {999997, 999998}};
    for (const auto& c : cases) {
        books.setCardIdCount(c.counter);
        player().createCard(false);
        EXPECT_EQ(card().id_.id1_.get(), 654321u) << c.counter;
        EXPECT_EQ(card().id_.id2_.get(), c.id2) << c.counter;
        EXPECT_FALSE(card().id_.id_devel_);
        EXPECT_EQ(books.getCardIdCount(), static_cast<int>(c.id2)) << c.counter;
        EXPECT_TRUE(clTargetDataManager::getInstance()->has(card().id_));
    }
    // A counter that comes round again does not hand out an id whose record
    // the target store holds: 42 belongs to the first card made above.
    books.setCardIdCount(41);
    player().createCard(false);
    EXPECT_EQ(card().id_.id2_.get(), 43u);
    EXPECT_EQ(books.getCardIdCount(), 43);

    player().createCard(true);
    EXPECT_EQ(card().id_, clEffIdType(0));
    EXPECT_EQ(std::wstring(card().getName()), L"ＧＵＥＳＴ");
}

TEST_F(WorkSpace, NewCrownsAndFriendsAreThoseGainedInTheMode) {
    player().createCard(false);
    clTargetData& own = player().getTarget();
    own.setCrown(clEffAreaType(1), true);
    player().setBeforeModeTarget(own);
    EXPECT_FALSE(player().hasNewCrown(clEffAreaType(1)));
    EXPECT_FALSE(player().hasNewCrown());
    player().getTarget().setCrown(clEffAreaType(5), true);
    EXPECT_TRUE(player().hasNewCrown(clEffAreaType(5)));
    EXPECT_TRUE(player().hasNewCrown());
    EXPECT_TRUE(player().getNewFriend().empty());
}

TEST_F(WorkSpace, TitleRecordOfATimeAttackRace) {
    player().createCard(false);
    player().setBeforeRaceCard(card());
    work().setModeSelect(clWorkSpace::kModeTimeAttack);
    work().setTaCourseSelect(3);
    work().setTotalTime(83.4567f);
    work().setRank(0);
    work().playResult().fRunDist = 4'500'000.0f;
    work().setCardDispLoopCount(2);
    card().ta_time_[3] = 83456;

    WixTitle::_TitleData_ d;
    work().fillTitleData(d);
    EXPECT_EQ(d.gameMode, 6);
    EXPECT_EQ(d.taMinutes, 1);
    EXPECT_EQ(d.taSeconds, 23);
    EXPECT_EQ(d.taMilliseconds, 456);
    EXPECT_FLOAT_EQ(d.taDistance, 4500.0f);
    EXPECT_FLOAT_EQ(d.raceDistance, 4500.0f);
    EXPECT_EQ(d.taFirstRun[3], 1);
    EXPECT_EQ(d.taFirstRun[2], 0);
    EXPECT_EQ(d.taNewRecordCourse, 0); // the built-in entries still stand
    EXPECT_EQ(d.won, 1);
    EXPECT_EQ(d.playLoopCount, 2);

    work().setRetire(true);
    WixTitle::_TitleData_ retired;
    work().fillTitleData(retired);
    EXPECT_FLOAT_EQ(retired.taDistance, 0.0f);
    EXPECT_FLOAT_EQ(retired.raceDistance, 4500.0f);
}

TEST_F(WorkSpace, TitleRecordOfAStoryRace) {
    work().setModeSelect(clWorkSpace::kModeStory);
    struct {
        int episode;
        bool lateLoss;
    } const cases[] = {{41, true}, {40, false}};
    for (const auto& c : cases) {
        player().setBeforeRaceCard(card());
        work().setStorySelect(c.episode);
        work().setRank(1);
        WixTitle::_TitleData_ d;
        work().fillTitleData(d);
        EXPECT_EQ(d.storyFirstLoss, c.lateLoss ? 1 : 0) << c.episode;
        EXPECT_EQ(d.storyCleared[0], 0);
    }
    // A completed loop sets every episode's flag.
    clK3V9Card old = card();
    card().story_clear_div_count_ = static_cast<short>(old.story_clear_div_count_.get() + 4);
    player().setBeforeRaceCard(old);
    WixTitle::_TitleData_ d;
    work().fillTitleData(d);
    for (int e = 0; e < 80; ++e)
        EXPECT_EQ(d.storyCleared[e], 1) << e;
}

TEST_F(WorkSpace, JudgedTitlesLeaveOutTheTitleTheCardCarries) {
    player().createCard(false);
    player().setBeforeRaceCard(card());
    work().setModeSelect(clWorkSpace::kModeTimeAttack);
    work().setTotalTime(83.4567f);
    const std::vector<clEffTitleType> first = work().judgeTitle(nullptr);
    EXPECT_EQ(work().hasNewTitle(), !first.empty());
    for (const clEffTitleType& t : first)
        EXPECT_NE(t.number(), 0);
    if (first.empty())
        GTEST_SKIP() << "this race earns no title";
    card().title_ = first[0];
    const std::vector<clEffTitleType> again = work().judgeTitle(nullptr);
    for (const clEffTitleType& t : again)
        EXPECT_FALSE(t == first[0]);
    work().initPlay();
    EXPECT_FALSE(work().hasNewTitle());
}

} // namespace
