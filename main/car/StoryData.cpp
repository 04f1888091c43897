#include "main/car/StoryData.h"

#include <algorithm>
#include <iterator>

#include "main/car/CarTableRows.h"
#include "main/car/nsCarParts.h"

using namespace nsCarTables;

namespace {

constexpr int kNoMovie = 301;
constexpr int kNoDemo = 92;
constexpr int kPeriodWords = 15;
constexpr int kFirstPeriod = 8;

int clampIndex(int i, int last) {
    return i <= 0 ? 0 : i > last ? last : i;
}

stStoryCardSprites s_card;
stTunerSprite s_tuner;

} // namespace

const stStData* getStData(int episode) {
    return &kStoryInfo[episode >= 0 && episode < 80 ? episode : 0];
}

int getStDataMax() {
    return 80;
}

const stStoryCharaData* getStCharData(int c) {
    for (const stStoryCharaData& r : kStoryCharas)
        if (r.id == c)
            return &r;
    return &kStoryCharas[0];
}

int getStCharDataMax() {
    return 139;
}

const stStoryCardSprites* get_story_data(int episode) {
    if (episode >= 0 && episode < 80)
        s_card = {1813 + episode, 4281 + episode, kStoryRampPictures[episode]};
    else
        s_card = {5506, 3064, 5658};
    return &s_card;
}

const stTunerSprite* get_tuner_data(nsStTune::emTuneChara tuner) {
    s_tuner.picture = 6323;
    for (const stTunerRow& r : kStoryTuners)
        if (r.tuner == tuner)
            s_tuner.picture = r.picture;
    return &s_tuner;
}

const int* clEffStoryType::row() const {
    return kStoryEpisodes[clampIndex(index_, kEnding)].words;
}

const int* clEffStoryType::period(int p) const {
    return row() + kFirstPeriod + kPeriodWords * clampIndex(p, 4);
}

int clEffStoryType::getEStage() const {
    return index_ >= kEnding ? 110 : index_ + 30;
}
int clEffStoryType::getRamp() const {
    return row()[0];
}
bool clEffStoryType::getDefaultDayTime() const {
    return row()[1] != 0;
}

int clEffStoryType::getCarCount() const {
    int n = 0;
    for (int s = 0; s < 3; ++s)
        n += row()[2 + s] != -1;
    return n;
}

int clEffStoryType::getCar(int slot) const {
    return row()[2 + clampIndex(slot, 2)];
}
int clEffStoryType::getChara(int slot) const {
    return row()[5 + clampIndex(slot, 2)];
}
bool clEffStoryType::hasCar(int slot) const {
    return getCar(slot) != -1;
}

int clEffStoryType::getECarType(int slot) const {
    const int car = getCar(slot);
    return car == -1 ? 0 : nsCarParts::TrindleCarIDGetFromCarModelID(std::clamp(car, 0, 200));
}

int clEffStoryType::getESeries(int p) const {
    return period(p)[0];
}
int clEffStoryType::getRtMovie(int p) const {
    return period(p)[1];
}

int clEffStoryType::getCarCount(int p) const {
    int n = 0;
    for (int s = 0; s < 3; ++s)
        n += period(p)[2 + s] != -1;
    return n;
}

int clEffStoryType::getCar(int p, int slot) const {
    return period(p)[2 + clampIndex(slot, 3)];
}
int clEffStoryType::getChara(int p, int slot) const {
    return period(p)[6 + clampIndex(slot, 3)];
}
bool clEffStoryType::hasCar(int p, int slot) const {
    return getCar(p, slot) != -1;
}

int clEffStoryType::getECarType(int p, int slot) const {
    const int car = getCar(p, slot);
    return car == -1 ? 0 : nsCarParts::TrindleCarIDGetFromCarModelID(std::clamp(car, 0, 243));
}

int clEffStoryType::getBgm(int p, int choice) const {
    return period(p)[10 + clampIndex(choice, 2)];
}
int clEffStoryType::getDemo(int p) const {
    return period(p)[13];
}
bool clEffStoryType::hasDemo(int p) const {
    return getDemo(p) != kNoDemo;
}
int clEffStoryType::getFade(int p) const {
    return period(p)[14];
}

int clEffStoryType::getPeriodMax() const {
    int n = 0;
    while (n < 5 && period(n)[0] != 0)
        ++n;
    return n;
}

bool clEffStoryType::isRace(int p) const {
    return getESeries(p) != 0 && getRtMovie(p) == kNoMovie;
}

bool clEffStoryType::isLastRace(int p) const {
    if (!isRace(p))
        return false;
    const int n = getPeriodMax();
    for (int q = n - 1; q >= 0; --q)
        if (isRace(q))
            return p == q;
    return false;
}
