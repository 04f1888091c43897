#pragma once
// The judgement's internal pieces: the working list with its insertion rule,
// the steps of each game mode and their data.
#include "main/title/WixTitle.h"

namespace WixTitle {

// A place on the course where a given-up time-attack run earns title `id`.
struct stZoneRow {
    std::int32_t id;
    std::int32_t mode; // 0 any time of day, 1 only with dayTimeFirst, 2 only without
    std::int32_t areaA;
    float fromA, toA;
    std::int32_t areaB;
    float fromB, toB;
};
extern const stZoneRow kZoneTable[153];
extern const wchar_t* const kSpecialName1;
extern const wchar_t* const kSpecialName2;

// A working list: ten entries and the overflow slot.
constexpr int kListEntries = 10;
struct stTitleList {
    _STITLE_DATA_ entry[kListEntries + 1];
};

// Forms the awarded id of row `id` (family rows by car type, colour or
// course) and inserts it by kind; a title already listed is kept once.
void AddTitle(_STITLE_DATA_* list, int id, _TitleData_ copy);

void JudgeStoryTitles(_STITLE_DATA_* list, _TitleData_& data);
void JudgeVersusTitles(_STITLE_DATA_* list, _TitleData_& data);
void JudgeTenTitles(_STITLE_DATA_* list, _TitleData_& data);
void JudgeTargetTitles(_STITLE_DATA_* list, _TitleData_& data);
void JudgeTimeAttackTitles(_STITLE_DATA_* list, _TitleData_& data);
void JudgeDistanceTitles(_STITLE_DATA_* list, _TitleData_& data);

} // namespace WixTitle
