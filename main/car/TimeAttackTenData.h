#pragma once
// The course tables of time attack (13 courses) and of the Ten mode (8 courses),
// the value types that index them, and the Ten mode's rivals and music.
#include "main/car/BoundOf.h"
#include "main/race/course/CourseIds.h"
#include "main/util/text/teBound.h"

struct stTaCourseData {
    const char* name;
    int stage;
};

struct stTenCourseData {
    const char* name;
    int stage;
    int daytime[11]; // levels 0-9, then the 31-round mode
};

// A Ten rival: car model, id word, face, name and car pictures, picture size.
struct stTenCharaData {
    int car;
    int id;
    int face;
    int name;
    int carImage;
    int size;
};

extern const stTaCourseData kTaCourses[13];
extern const stTenCourseData kTenCourses[8];
extern const stTenCharaData kTenCharas[31];

class clEffTaCourseType {
public:
    static const stTaCourseData* const data_[13];

    teBound<signed char, 0, 12, 0, 12> course_;

    clEffTaCourseType() = default;
    explicit clEffTaCourseType(int course) : course_(boundOf<decltype(course_)>(course)) {}

    int get() const { return course_.get(); }
    const stTaCourseData* data() const { return data_[get()]; }
    // The time-attack race field of the course's stage: goal odometer, start
    // position and the distance between them (defined in main/frame/mode).
    float getGoalOdo() const;
    float getStartAz() const;
    float getTaDist() const;
    EAreaId getStartAreaId() const;
    bool isEnable() const;
    static void test() {}
};

class clCarConstructParam;
// Dresses a car build as the time-attack official car.
void setupTaOfficialCar(clCarConstructParam& param);

class clEffTenCourseType {
public:
    static const stTenCourseData* const data_;

    teBound<signed char, 0, 7, 0, 7> course_;

    clEffTenCourseType() = default;
    explicit clEffTenCourseType(int course) : course_(boundOf<decltype(course_)>(course)) {}

    int get() const { return course_.get(); }
    const stTenCourseData* data() const { return &data_[get()]; }
    // The day-time word of the level (0-9), or of the 31-round mode.
    const int* level(int level, bool is31) const;
    int getDayTime(int lv, bool is31) const { return *level(lv, is31); }
    bool isEnable() const;
    // Start area and start position of the Ten race field of the stage for the
    // level, or for the 31-round mode (defined in main/frame/mode).
    EAreaId getStartAreaId(int lv, bool is31) const;
    float getStartAz(int lv, bool is31) const;
};

using teTenLevel = teBound<signed char, 0, 9, 0, 9>;
using teTenCharacter = teBound<signed char, 0, 30, 0, 30>;

teTenCharacter getTenCharacter(teTenLevel level, int round, bool is31);
const stTenCharaData* getTenCharaData(teTenCharacter index);
const stTenCharaData* getTenCharaData(teTenLevel level, int round, bool is31);
int getTenCharaCar(teTenLevel level, int round, bool is31);
int getTenCharaID(teTenLevel level, int round, bool is31);
int getTenCharaFaceImage(teTenLevel level, int round, bool is31);
int getTenCharaNameImage(teTenLevel level, int round, bool is31);
int getTenCharaCarImage(teTenLevel level, int round, bool is31);
int getTenCharaSize(teTenLevel level, int round, bool is31);
int getTenRoundBgm10(teTenLevel level, int round);
// The 31-round mode's music of a round for a music choice (0-2): -1 for a
// round where the music does not change or another choice; one of two tracks
// drawn at random where the round offers two.
int getTenRoundBgm31OfChoice(int round, int musicChoice);

// Defined in main/frame/mode (they read the race configuration and the play's
// workspace):
// the 31-round music of a round for the player card's music choice;
int getTenRoundBgm31(int round);
// the Ten result of the run that just ended: the workspace's result plus 2 for
// a run that ended normally, else 0-2 by the round reached.
int getTenResult();
