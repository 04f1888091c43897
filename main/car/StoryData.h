#pragma once
// The story mode's compiled-in tables: 80 episodes and the ending, the story
// characters, the rival information records, the card display's pictures of an
// episode and the tuners' pictures; and clEffStoryType, through which the race
// and story screens read an episode.

// A story character (record i describes character i + 1).
struct stStoryCharaData {
    int id;
    int face;
    int name;
    int car;
    int size;
};

// The rival information screen's record of an episode.
struct stStData {
    int episode; // 1-80
    int rampPicture;
    int dayTime;
    int car[3];
    int extra;
};

struct stStoryCardSprites {
    int title;
    int greyTitle;
    int rampPicture;
};

struct stTunerSprite {
    int picture;
};

namespace nsStTune {
using emTuneChara = int;
}

extern const stStoryCharaData kStoryCharas[139];
extern const stStData kStoryInfo[80];

// Record of episode 0-79; any other episode reads record 0.
const stStData* getStData(int episode);
int getStDataMax();
// The record of character c; record 0 when no record has it.
const stStoryCharaData* getStCharData(int c);
int getStCharDataMax();
const stStoryCardSprites* get_story_data(int episode);
const stTunerSprite* get_tuner_data(nsStTune::emTuneChara tuner);

class clEffStoryType {
public:
    static constexpr int kEnding = 80;

    int index_ = 0;

    clEffStoryType() = default;
    explicit clEffStoryType(int index) : index_(index < 0 ? 0 : index > kEnding ? kEnding : index) {}

    int getEStage() const;
    int getRamp() const;
    bool getDefaultDayTime() const;
    int getCarCount() const;
    int getCar(int slot) const;
    int getChara(int slot) const;
    bool hasCar(int slot) const;
    int getECarType(int slot) const;

    int getESeries(int period) const;
    int getRtMovie(int period) const;
    int getCarCount(int period) const;
    int getCar(int period, int slot) const;
    int getChara(int period, int slot) const;
    bool hasCar(int period, int slot) const;
    int getECarType(int period, int slot) const;
    int getBgm(int period, int choice) const;
    int getDemo(int period) const;
    bool hasDemo(int period) const;
    int getFade(int period) const;
    int getPeriodMax() const;
    bool isRace(int period) const;
    bool isLastRace(int period) const;

private:
    const int* row() const;
    const int* period(int p) const;
};
