#pragma once
// Player titles: the judgement that turns one race's play data into up to
// three new titles, the checkers it uses, the text lookup, present-card and
// previous-edition titles. The titles themselves are the compiled-in table
// WixTitle::TitleDataTable (tables/title).
#include <cstdint>
#include <string>

#include "main/title/TitleRunningLog.h"
#include "tables/title/TitleDataTable.h"

namespace WixTitle {

// The play data of one race.
struct _TitleData_ {
    std::int32_t gameMode = 0; // 4 story, 5 versus, 6 time attack, 7 Ten, 8 target
    std::int32_t carType = 0;
    std::int32_t titleColor = 0;
    float odoCount = 0; // km
    std::uint8_t cardMark = 0;
    std::int32_t year = 0, month = 0, day = 0;
    std::int32_t tunePower = 0, tuneHandling = 0;
    std::uint8_t normalCar = 0;
    std::uint8_t won = 0;
    std::int32_t continueCount = 0;
    float style1 = 0, style2 = 0;
    std::wstring playerName;
    std::int32_t playerClass = 0;
    std::uint8_t specialModel = 0;
    std::int32_t hour = 0, minute = 0, second = 0;
    float raceDistance = 0; // m

    std::int32_t storyStage = 0;
    std::int32_t storyLoop = 0;
    std::uint8_t storyCleared[80] = {};
    std::uint8_t storyLose = 0;
    float storyAdvantage = 0;
    std::uint8_t storyUpset = 0;
    std::uint8_t storyFirstLoss = 0;

    std::uint8_t taFirstRun[13] = {};
    std::uint8_t taRankTop[13] = {};
    std::uint8_t taNewRecordCourse = 0;
    std::int32_t taCourse = 0;
    std::uint8_t taRetired = 0;
    float taDistance = 0;
    std::int32_t taMinutes = 0, taSeconds = 0, taMilliseconds = 0;
    std::uint8_t taOrvisAllAwake = 0;
    std::uint8_t dayTimeFirst = 0;
    std::uint8_t taManyRounds = 0;
    std::uint8_t targetLevel = 0;

    std::int8_t tenResult[10][8] = {};
    std::int8_t tenResultThisRace[8] = {};
    std::int8_t tenResultBefore[10][8] = {};
    std::int32_t tenLevel = 0, tenCourse = 0, tenRaceResult = 0;

    std::int32_t cardPoints = 0, cardPointsBefore = 0;
    std::int32_t targetIdSameCount = 0, targetAreaSameCount = 0, targetArea = 0;
    float targetAdvantage = 0;
    std::uint8_t crown[6] = {};
    std::uint8_t firstTargetWin = 0;
    std::uint8_t challengeCrown = 0;

    std::int32_t opponentCount = 0;
    std::int32_t versusWins = 0;
    std::int32_t linkWins = 0;
    std::uint8_t specialModel2 = 0;
    std::uint8_t manyPasses = 0;
    std::uint8_t reachedTiger = 0, reachedHorse = 0, reachedDragon = 0, reachedPhoenix = 0;
    std::int32_t winsGained = 0;
    std::int32_t opponentCarType[3] = {};
    std::int32_t opponentColor[3] = {};
    float opponentStyle1[3] = {};
    float opponentStyle2[3] = {};
    std::int32_t opponentWins[3] = {};
    std::int32_t opponentLinkWins[3] = {};
    std::uint8_t opponentMark[3] = {};
    std::uint8_t opponentSpecialModel[3] = {};

    std::int32_t playLoopCount = 0;
    _TitleRunningLog_ runningLog = {};
    std::uint8_t vexa2Flag0 = 0;
    std::uint8_t hasVexa2NoLose = 0;
    std::uint8_t hasVexa2FullTune = 0;
    std::uint8_t hasVexa2NoLose2 = 0;
};

// An entry of the judgement's working list (the fields of a table row).
struct _STITLE_DATA_ {
    std::int32_t id = 0;
    std::int32_t kind = 255;
    std::int32_t base = 0;
    std::int32_t sub = 0;
    const wchar_t* text = L"NULL";
    std::int32_t spare = 0;
};

// The ids of the working list's entries 0, 1 and 2 (0 for an empty entry).
struct _TITLEDATALIST_ {
    std::int32_t id[3] = {0, 0, 0};
};

// The race simulation's running log of the last race; false when there is none.
using tdPlayLogSource = bool (*)(_TitleRunningLog_* log);
// Where GetTitleList asks for the running log (the race simulation sets it); none: the caller's log stands.
void SetPlayLogSource(tdPlayLogSource source);

// The whole judgement of one race; false only for a game mode outside 4-8.
bool GetTitleList(_TitleData_& data, _TITLEDATALIST_& out);
// The titles a card of the previous edition carries over.
bool GetVexa2TitleList(_TitleData_ data, _TITLEDATALIST_& out);
// The dated title of the day of play.
void DailyFunction(_STITLE_DATA_* list, _TitleData_& data);

// True and the row's text for a title id 0-8519 whose text is not "NULL".
bool GetTitleString(int id, std::wstring& text);
// Title id of a present card's title number: 8451 + n below 67, else 8452.
int ChengeTitle_Present(std::uint8_t n);
// Current id of a previous-edition title id (3678-6678), else -1.
int ChengeTitle_Vexa2toVexa3(int id);

bool CarChecker(std::int32_t* list, int count, std::int32_t car);
bool CarALLChecker(std::int32_t* list, int count, std::int32_t car);
bool ColorChecker(int* colors, int count, int color, int ownColor);
// Own car and the others all in the set, every member driving at least once /
// exactly once / at most once.
bool CarCheck3(std::int32_t own, std::int32_t* others, int count, int setSize, std::int32_t* set);
bool CarCheck4(std::int32_t own, std::int32_t* others, int count, int setSize, std::int32_t* set);
bool CarCheck5(std::int32_t own, std::int32_t* others, int count, int setSize, std::int32_t* set);
void RunningLogFunction(_STITLE_DATA_* list, _TitleData_ data);
bool SpecialTitleCheck(int id);

} // namespace WixTitle
