#include "main/car/StoryData.h"

#include <gtest/gtest.h>

namespace {

TEST(StoryEpisodes, PeriodsAndRaces) {
    const clEffStoryType first(0);
    EXPECT_EQ(4, first.getPeriodMax());
    EXPECT_TRUE(first.isRace(1));
    EXPECT_FALSE(first.isLastRace(1));
    EXPECT_TRUE(first.isLastRace(3));
    EXPECT_FALSE(first.isLastRace(2));
    EXPECT_EQ(24, first.getBgm(0, 2));
    EXPECT_EQ(-1, first.getBgm(1, 0));
    EXPECT_EQ(30, first.getEStage());
    EXPECT_EQ(17, first.getRamp());
    EXPECT_FALSE(first.getDefaultDayTime());
    EXPECT_EQ(2, first.getCarCount());
    EXPECT_EQ(2, first.getChara(1));
    EXPECT_EQ(first.getChara(0, 3), first.getChara(0, 5));

    const clEffStoryType thirteen(13);
    EXPECT_EQ(3, thirteen.getPeriodMax());
    EXPECT_TRUE(thirteen.isLastRace(1));
    EXPECT_FALSE(thirteen.isRace(2));
    EXPECT_TRUE(thirteen.hasDemo(2));
    EXPECT_EQ(20, thirteen.getDemo(2));
    EXPECT_EQ(294, thirteen.getRtMovie(2));

    const clEffStoryType ending(80);
    EXPECT_EQ(1, ending.getPeriodMax());
    EXPECT_FALSE(ending.isRace(0));
    EXPECT_EQ(110, ending.getEStage());
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(54, ending.getBgm(0, c));
    EXPECT_EQ(43, ending.getESeries(0));

    const clEffStoryType last(79);
    EXPECT_EQ(2, last.getCarCount(0));
    EXPECT_EQ(3, last.getCarCount());
    EXPECT_EQ(ending.getFade(4), ending.getFade(9));
    EXPECT_EQ(last.getChara(0, 0), last.getChara(0, -3));
    EXPECT_EQ(last.getCar(1, 3), last.getCar(1, 7));
    EXPECT_EQ(-1, clEffStoryType(7).getBgm(0, 0));
    EXPECT_EQ(37, clEffStoryType(7).getBgm(1, 0));
    EXPECT_EQ(80, clEffStoryType(200).index_);
}

// Every episode follows the table's rules: contiguous periods, a first movie
// period with its demo, races without one, series rising from 1 to 86.
TEST(StoryEpisodes, EveryEpisodeFollowsTheRules) {
    int lastSeries = 0;
    int doubles = 0;
    for (int e = 0; e < 80; ++e) {
        const clEffStoryType s(e);
        const int n = s.getPeriodMax();
        ASSERT_GE(n, 2) << e;
        EXPECT_FALSE(s.isRace(0)) << e;
        EXPECT_GE(s.getDemo(0), 4) << e;
        EXPECT_LE(s.getDemo(0), 90) << e;
        EXPECT_TRUE(e == 7 || s.getBgm(0, 0) != -1) << e;
        bool raced = false;
        for (int p = 0; p < n; ++p) {
            if (s.isRace(p)) {
                EXPECT_EQ(92, s.getDemo(p)) << e;
                raced = true;
            }
            EXPECT_GE(s.getESeries(p), lastSeries) << e;
            lastSeries = s.getESeries(p);
        }
        EXPECT_TRUE(raced) << e;
        for (int p = n; p < 5; ++p) {
            EXPECT_EQ(0, s.getESeries(p));
            EXPECT_EQ(301, s.getRtMovie(p));
            EXPECT_EQ(92, s.getDemo(p));
        }
        doubles += s.getESeries(n - 1) != s.getESeries(0);
    }
    EXPECT_EQ(86, lastSeries);
    EXPECT_EQ(6, doubles);
    EXPECT_EQ(1, clEffStoryType(0).getESeries(0));
}

TEST(StoryTables, CharactersInformationAndPictures) {
    EXPECT_EQ(139, getStCharDataMax());
    const stStoryCharaData& c1 = *getStCharData(1);
    EXPECT_EQ(2522, c1.face);
    EXPECT_EQ(3483, c1.name);
    EXPECT_EQ(5867, c1.car);
    const stStoryCharaData& c139 = *getStCharData(139);
    EXPECT_EQ(2814, c139.face);
    EXPECT_EQ(6243, c139.car);
    EXPECT_EQ(1, getStCharData(0)->id);
    EXPECT_EQ(1, getStCharData(140)->id);
    for (int c = 1; c <= 139; ++c) {
        const stStoryCharaData& d = *getStCharData(c);
        EXPECT_EQ(c, d.id);
        EXPECT_EQ(0, d.size);
        for (int sprite : {d.face, d.name, d.car}) {
            EXPECT_GE(sprite, 1673);
            EXPECT_LE(sprite, 6243);
        }
    }
    EXPECT_EQ(80, getStDataMax());
    const stStData& r0 = *getStData(0);
    EXPECT_EQ(1, r0.episode);
    EXPECT_EQ(13, r0.rampPicture);
    EXPECT_EQ(234, r0.car[0]);
    EXPECT_EQ(-1, r0.car[1]);
    EXPECT_EQ(35, r0.extra);
    const stStData& r79 = *getStData(79);
    EXPECT_EQ(80, r79.episode);
    EXPECT_EQ(9, r79.rampPicture);
    EXPECT_EQ(1, r79.dayTime);
    EXPECT_EQ(232, r79.car[1]);
    EXPECT_EQ(0, r79.extra);
    EXPECT_EQ(&r0, getStData(80));
    EXPECT_EQ(&r0, getStData(-1));
    for (int e = 0; e < 80; ++e)
        EXPECT_EQ(clEffStoryType(e).getDefaultDayTime(), getStData(e)->dayTime != 0) << e;

    const stStoryCardSprites s0 = *get_story_data(0);
    EXPECT_EQ(1813, s0.title);
    EXPECT_EQ(4281, s0.greyTitle);
    EXPECT_EQ(5668, s0.rampPicture);
    EXPECT_EQ(5665, get_story_data(79)->rampPicture);
    const stStoryCardSprites s80 = *get_story_data(80);
    EXPECT_EQ(5506, s80.title);
    EXPECT_EQ(3064, s80.greyTitle);
    EXPECT_EQ(5658, s80.rampPicture);
    EXPECT_EQ(6323, get_tuner_data(3)->picture);
    EXPECT_EQ(6325, get_tuner_data(0)->picture);
    EXPECT_EQ(6327, get_tuner_data(17)->picture);
}

} // namespace
