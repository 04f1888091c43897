#include "main/car/TimeAttackTenData.h"

#include <algorithm>

#include "main/car/CarTableRows.h"
#include "main/car/clCarConstructParam.h"
#include "main/car/clEffCourseTypes.h"
#include "main/race/course/StageData.h"
#include "main/util/text/clRandom.h"

using namespace nsCarTables;

const stTaCourseData* const clEffTaCourseType::data_[13] = {
    &kTaCourses[0],  &kTaCourses[1],  &kTaCourses[2], &kTaCourses[3], &kTaCourses[4],
    &kTaCourses[5],  &kTaCourses[6],  &kTaCourses[7], &kTaCourses[8], &kTaCourses[9],
    &kTaCourses[10], &kTaCourses[11], &kTaCourses[12]};

const stTenCourseData* const clEffTenCourseType::data_ = kTenCourses;

EAreaId clEffTaCourseType::getStartAreaId() const {
    return Vorq::AreaIsInStage(EStage(data()->stage), EAreaId(0));
}

bool clEffTaCourseType::isEnable() const {
    return clEffStageType(data()->stage).isEnable();
}

const int* clEffTenCourseType::level(int lv, bool is31) const {
    return &data()->daytime[is31 ? 10 : std::clamp(lv, 0, 9)];
}

bool clEffTenCourseType::isEnable() const {
    return clEffStageType(data()->stage).isEnable();
}

teTenCharacter getTenCharacter(teTenLevel level, int round, bool is31) {
    if (is31)
        return static_cast<signed char>(std::clamp(round, 0, 30));
    const int c = kTenRivals[level.get()].rounds[std::clamp(round, 0, 9)] & 0xFF;
    return static_cast<signed char>(std::clamp(static_cast<int>(static_cast<signed char>(c)), 0, 30));
}

const stTenCharaData* getTenCharaData(teTenCharacter index) {
    return &kTenCharas[index.get()];
}

const stTenCharaData* getTenCharaData(teTenLevel level, int round, bool is31) {
    return getTenCharaData(getTenCharacter(level, round, is31));
}

int getTenCharaCar(teTenLevel l, int r, bool is31) {
    return getTenCharaData(l, r, is31)->car;
}
int getTenCharaID(teTenLevel l, int r, bool is31) {
    return getTenCharaData(l, r, is31)->id;
}
int getTenCharaFaceImage(teTenLevel l, int r, bool is31) {
    return getTenCharaData(l, r, is31)->face;
}
int getTenCharaNameImage(teTenLevel l, int r, bool is31) {
    return getTenCharaData(l, r, is31)->name;
}
int getTenCharaCarImage(teTenLevel l, int r, bool is31) {
    return getTenCharaData(l, r, is31)->carImage;
}
int getTenCharaSize(teTenLevel l, int r, bool is31) {
    return getTenCharaData(l, r, is31)->size;
}

int getTenRoundBgm10(teTenLevel level, int round) {
    return kTenMusic10[level.get()].rounds[std::clamp(round, 0, 9)];
}

int getTenRoundBgm31OfChoice(int round, int musicChoice) {
    for (const stTenMusic31Row& r : kTenMusic31) {
        if (r.round != round)
            continue;
        if (musicChoice < 0 || musicChoice > 2)
            return -1;
        const int* tracks = r.tracks[musicChoice];
        if (tracks[1] == -1)
            return tracks[0];
        return tracks[clRandom(0, 1).draw()];
    }
    return -1;
}

void setupTaOfficialCar(clCarConstructParam& param) {
    param.setMode(2);
    param.setVinyl(41);
    param.setBonnet(0);
    param.setWing(0);
    param.setAero(0);
    param.setWheel(138);
    param.setNeon(0);
    param.setMirror(false);
    param.setRollBar(false);
    param.setEmblem(false);
    param.setGlass(0);
    param.setWinker(false);
    param.setMuffler(false);
}
