// The screens the driver runs, by the names of their functions (as in the log of screens entered).
// A screen taking a number gets the first --arg (0 without one); one taking a
// card gets a blank card.
#include "tools/screendriver/ScreenTable.h"

#include "main/debug/DebugScreens.h"
#include "main/debug/testseq/TestSequenceScreens.h"
#include "main/screens/attract/AttractScreens.h"
#include "main/screens/card/CardScreens.h"
#include "main/screens/mode/ModeScreens.h"
#include "main/screens/play/PlayScreens.h"
#include "main/screens/race/RaceScreens.h"
#include "main/screens/target/TargetScreens.h"
#include "main/screens/testmode/TestModeScreens.h"

namespace screendriver {

const std::vector<stScreen>& screens() {
    static const std::vector<stScreen> table = {
        {"seqWidgetTest", [](stArgs&) { return seqWidgetTest(); }},
        {"seqBoot",
         [](stArgs& a) {
             (void)a;
             return seqBoot();
         }},
        {"seqNotice",
         [](stArgs& a) {
             (void)a;
             return seqNotice();
         }},
        {"seqCi",
         [](stArgs& a) {
             (void)a;
             return seqCi();
         }},
        {"seqPrologue",
         [](stArgs& a) {
             (void)a;
             return seqPrologue();
         }},
        {"seqAtructCi",
         [](stArgs& a) {
             (void)a;
             return seqAtructCi();
         }},
        {"seqAtructMovie",
         [](stArgs& a) {
             (void)a;
             return seqAtructMovie(a.number(0));
         }},
        {"seqTitle",
         [](stArgs& a) {
             (void)a;
             return seqTitle();
         }},
        {"seqRanking",
         [](stArgs& a) {
             (void)a;
             return seqRanking(a.number(0));
         }},
        {"seqChampionDisp",
         [](stArgs& a) {
             (void)a;
             return seqChampionDisp();
         }},
        {"seqJoinWelcome",
         [](stArgs& a) {
             (void)a;
             return seqJoinWelcome();
         }},
        {"seqVerDisp",
         [](stArgs& a) {
             (void)a;
             return seqVerDisp();
         }},
        {"seqTestBeforeJob",
         [](stArgs& a) {
             (void)a;
             return seqTestBeforeJob();
         }},
        {"seqCardErrorCheck",
         [](stArgs& a) {
             (void)a;
             return seqCardErrorCheck();
         }},
        {"seqJammaError",
         [](stArgs& a) {
             (void)a;
             return seqJammaError();
         }},
        {"seqCardHaveSelect",
         [](stArgs& a) {
             (void)a;
             return seqCardHaveSelect();
         }},
        {"seqCardBuySelect",
         [](stArgs& a) {
             (void)a;
             return seqCardBuySelect();
         }},
        {"seqCardRenewSelect",
         [](stArgs& a) {
             (void)a;
             return seqCardRenewSelect();
         }},
        {"seqCardCarTotalSelect",
         [](stArgs& a) {
             (void)a;
             return seqCardCarTotalSelect();
         }},
        {"seqCardMissionSelect",
         [](stArgs& a) {
             (void)a;
             return seqCardMissionSelect();
         }},
        {"seqCardNameSelect",
         [](stArgs& a) {
             (void)a;
             return seqCardNameSelect();
         }},
        {"seqCardColorSelect600",
         [](stArgs& a) {
             (void)a;
             return seqCardColorSelect600();
         }},
        {"seqCardCustomColorBonus",
         [](stArgs& a) {
             (void)a;
             return seqCardCustomColorBonus();
         }},
        {"seqCardCustomColorSelect",
         [](stArgs& a) {
             (void)a;
             return seqCardCustomColorSelect();
         }},
        {"seqCardVexa2UndefeatedBonus",
         [](stArgs& a) {
             (void)a;
             return seqCardVexa2UndefeatedBonus();
         }},
        {"seqCardDispAll",
         [](stArgs& a) {
             (void)a;
             return seqCardDispAll();
         }},
        {"seq600hpCardMakeInfo",
         [](stArgs& a) {
             (void)a;
             return seq600hpCardMakeInfo();
         }},
        {"seq600hpCardMake",
         [](stArgs& a) {
             (void)a;
             return seq600hpCardMake();
         }},
        {"seqDisusedCarCardInfo",
         [](stArgs& a) {
             (void)a;
             return seqDisusedCarCardInfo();
         }},
        {"seqDisusedCarCardEjectAndCreate",
         [](stArgs& a) {
             (void)a;
             return seqDisusedCarCardEjectAndCreate(&a.card, &a.writeMode);
         }},
        {"seqCardReplaceInfo",
         [](stArgs& a) {
             (void)a;
             return seqCardReplaceInfo();
         }},
        {"seqCardReplace",
         [](stArgs& a) {
             (void)a;
             return seqCardReplace();
         }},
        {"seqTgCardNameSelect",
         [](stArgs& a) {
             (void)a;
             return seqTgCardNameSelect();
         }},
        {"seqStEnemyLevelSelect",
         [](stArgs& a) {
             (void)a;
             return seqStEnemyLevelSelect();
         }},
        {"seqStEnemyCharaSelect",
         [](stArgs& a) {
             (void)a;
             return seqStEnemyCharaSelect();
         }},
        {"seqStEnemyInformation",
         [](stArgs& a) {
             (void)a;
             return seqStEnemyInformation();
         }},
        {"seqStPoem",
         [](stArgs& a) {
             (void)a;
             return seqStPoem();
         }},
        {"seqStTune",
         [](stArgs& a) {
             (void)a;
             return seqStTune();
         }},
        {"seqStTuneEff",
         [](stArgs& a) {
             (void)a;
             return seqStTuneEff();
         }},
        {"seqStUndefeatedBonus",
         [](stArgs& a) {
             (void)a;
             return seqStUndefeatedBonus();
         }},
        {"seqStStoryModeClearBonus",
         [](stArgs& a) {
             (void)a;
             return seqStStoryModeClearBonus();
         }},
        {"seqTaModeSelect",
         [](stArgs& a) {
             (void)a;
             return seqTaModeSelect();
         }},
        {"seqTaCourseSelect",
         [](stArgs& a) {
             (void)a;
             return seqTaCourseSelect(static_cast<float>(a.number(0)));
         }},
        {"seqTaCourseDecide",
         [](stArgs& a) {
             (void)a;
             return seqTaCourseDecide();
         }},
        {"seqTenCourseSelect",
         [](stArgs& a) {
             (void)a;
             return seqTenCourseSelect(static_cast<float>(a.number(0)));
         }},
        {"seqTenLevelSelect",
         [](stArgs& a) {
             (void)a;
             return seqTenLevelSelect();
         }},
        {"seqTenLoadDisp",
         [](stArgs& a) {
             (void)a;
             return seqTenLoadDisp();
         }},
        {"seqTenClearLevel",
         [](stArgs& a) {
             (void)a;
             return seqTenClearLevel();
         }},
        {"seqJoNewChallenger",
         [](stArgs& a) {
             (void)a;
             return seqJoNewChallenger();
         }},
        {"seqJoWait",
         [](stArgs& a) {
             (void)a;
             return seqJoWait(a.number(0));
         }},
        {"seqJoStartRamp",
         [](stArgs& a) {
             (void)a;
             return seqJoStartRamp();
         }},
        {"seqJoCourseDecide",
         [](stArgs& a) {
             (void)a;
             return seqJoCourseDecide();
         }},
        {"seqJoMatchingInformation",
         [](stArgs& a) {
             (void)a;
             return seqJoMatchingInformation();
         }},
        {"seqJoStarGet",
         [](stArgs& a) {
             (void)a;
             return seqJoStarGet();
         }},
        {"seqModeSelect",
         [](stArgs& a) {
             (void)a;
             return seqModeSelect();
         }},
        {"seqJoinModeSelectWait",
         [](stArgs& a) {
             (void)a;
             return seqJoinModeSelectWait();
         }},
        {"seqJoinModeSelect",
         [](stArgs& a) {
             (void)a;
             return seqJoinModeSelect();
         }},
        {"seqJoinSelect",
         [](stArgs& a) {
             (void)a;
             return seqJoinSelect();
         }},
        {"seqContinue",
         [](stArgs& a) {
             (void)a;
             return seqContinue();
         }},
        {"seqJoinContinue",
         [](stArgs& a) {
             (void)a;
             return seqJoinContinue();
         }},
        {"seqLvUp",
         [](stArgs& a) {
             (void)a;
             return seqLvUp();
         }},
        {"seqTitleSelect",
         [](stArgs& a) {
             (void)a;
             return seqTitleSelect();
         }},
        {"seqMileageResult",
         [](stArgs& a) {
             (void)a;
             return seqMileageResult();
         }},
        {"seqJoinMileageResult",
         [](stArgs& a) {
             (void)a;
             return seqJoinMileageResult();
         }},
        {"seqStdDayTimeSelect",
         [](stArgs& a) {
             (void)a;
             return seqStdDayTimeSelect();
         }},
        {"seqJoinDayTimeSelect",
         [](stArgs& a) {
             (void)a;
             return seqJoinDayTimeSelect();
         }},
        {"seqCarSetting",
         [](stArgs& a) {
             (void)a;
             return seqCarSetting();
         }},
        {"seqYourTargetMake",
         [](stArgs& a) {
             (void)a;
             return seqYourTargetMake();
         }},
        {"seqYourTargetLose",
         [](stArgs& a) {
             (void)a;
             return seqYourTargetLose();
         }},
        {"seqRevengeSelect",
         [](stArgs& a) {
             (void)a;
             return seqRevengeSelect();
         }},
        {"seqAddFriend",
         [](stArgs& a) {
             (void)a;
             return seqAddFriend();
         }},
        {"seqCardEject",
         [](stArgs& a) {
             (void)a;
             return seqCardEject();
         }},
        {"seqCardEjectUsed",
         [](stArgs& a) {
             (void)a;
             return seqCardEjectUsed();
         }},
        {"seqCardEjectAndCreate",
         [](stArgs& a) {
             (void)a;
             return seqCardEjectAndCreate(&a.card, &a.writeMode);
         }},
        {"seqCardEjectAndCreateUsed",
         [](stArgs& a) {
             (void)a;
             return seqCardEjectAndCreateUsed(&a.card, &a.writeMode);
         }},
        {"seqGameover",
         [](stArgs& a) {
             (void)a;
             return seqGameover();
         }},
        {"seqGameoverLogo",
         [](stArgs& a) {
             (void)a;
             return seqGameoverLogo();
         }},
        {"seqRaceStory",
         [](stArgs& a) {
             (void)a;
             return seqRaceStory();
         }},
        {"seqRaceTimeAttack",
         [](stArgs& a) {
             (void)a;
             return seqRaceTimeAttack();
         }},
        {"seqRaceTen",
         [](stArgs& a) {
             (void)a;
             return seqRaceTen();
         }},
        {"seqRaceTarget",
         [](stArgs& a) {
             (void)a;
             return seqRaceTarget();
         }},
        {"seqRaceJoin",
         [](stArgs& a) {
             (void)a;
             return seqRaceJoin();
         }},
        {"seqRaceEnding",
         [](stArgs& a) {
             (void)a;
             return seqRaceEnding();
         }},
        {"seqRaceTest",
         [](stArgs& a) {
             (void)a;
             return seqRaceTest();
         }},
        {"seqTgSearchTypeSelect",
         [](stArgs& a) {
             (void)a;
             return seqTgSearchTypeSelect();
         }},
        {"seqTgRivalSelectFriend",
         [](stArgs& a) {
             (void)a;
             return seqTgRivalSelectFriend();
         }},
        {"seqTgRivalSelect",
         [](stArgs& a) {
             (void)a;
             return seqTgRivalSelect();
         }},
        {"seqTgRivalSelectChampion",
         [](stArgs& a) {
             (void)a;
             return seqTgRivalSelectChampion();
         }},
        {"seqTgRevengeSelect",
         [](stArgs& a) {
             (void)a;
             return seqTgRevengeSelect();
         }},
        {"seqTgRivalSelectSearchName",
         [](stArgs& a) {
             (void)a;
             return seqTgRivalSelectSearchName();
         }},
        {"seqTgCourseSelect",
         [](stArgs& a) {
             (void)a;
             return seqTgCourseSelect(static_cast<float>(a.number(0)));
         }},
        {"seqTgCourseSelect8_24",
         [](stArgs& a) {
             (void)a;
             return seqTgCourseSelect8_24();
         }},
        {"seqTgCourseSelect8_9_1",
         [](stArgs& a) {
             (void)a;
             return seqTgCourseSelect8_9_1();
         }},
        {"seqTgLevelSelect",
         [](stArgs& a) {
             (void)a;
             return seqTgLevelSelect();
         }},
        {"seqTgNameSearchTypeSelect",
         [](stArgs& a) {
             (void)a;
             return seqTgNameSearchTypeSelect();
         }},
        {"seqTgCardNameSelectHistory",
         [](stArgs& a) {
             (void)a;
             return seqTgCardNameSelectHistory();
         }},
        {"seqTgCrownLock",
         [](stArgs& a) {
             (void)a;
             return seqTgCrownLock();
         }},
        {"seqTgRivalDataDisp",
         [](stArgs& a) {
             (void)a;
             return seqTgRivalDataDisp();
         }},
        {"seqTgMatchingInformation",
         [](stArgs& a) {
             (void)a;
             return seqTgMatchingInformation();
         }},
        {"seqTgLoad",
         [](stArgs& a) {
             (void)a;
             return seqTgLoad();
         }},
        {"seqTgTutorial",
         [](stArgs& a) {
             (void)a;
             return seqTgTutorial();
         }},
        {"seqTgTutorialDressUp",
         [](stArgs& a) {
             (void)a;
             return seqTgTutorialDressUp();
         }},
        {"seqTgPartsGet",
         [](stArgs& a) {
             (void)a;
             return seqTgPartsGet();
         }},
        {"seqTgDressUpPartsSelect",
         [](stArgs& a) {
             (void)a;
             return seqTgDressUpPartsSelect();
         }},
        {"seqTgWheelMakerSelect",
         [](stArgs& a) {
             (void)a;
             return seqTgWheelMakerSelect();
         }},
        {"seqTgChangeParts",
         [](stArgs& a) {
             (void)a;
             return seqTgChangeParts();
         }},
        {"seqTgWearParts",
         [](stArgs& a) {
             (void)a;
             return seqTgWearParts();
         }},
        {"seqTgCrownGet",
         [](stArgs& a) {
             (void)a;
             return seqTgCrownGet();
         }},
        {"seqJoCourseSelect",
         [](stArgs& a) {
             (void)a;
             return seqJoCourseSelect();
         }},
        {"seqTestMode",
         [](stArgs& a) {
             (void)a;
             return seqTestMode();
         }},
        {"seqDebugMenu",
         [](stArgs& a) {
             (void)a;
             return seqDebugMenu();
         }},
        {"seqDebugBrovick",
         [](stArgs& a) {
             (void)a;
             return seqDebugBrovick();
         }},
        {"seqDebugPelmora",
         [](stArgs& a) {
             (void)a;
             return seqDebugPelmora();
         }},
        {"seqDebugCaldrew",
         [](stArgs& a) {
             (void)a;
             return seqDebugCaldrew();
         }},
        {"seqDebugTossin",
         [](stArgs& a) {
             (void)a;
             return seqDebugTossin();
         }},
        {"seqDebugFargon",
         [](stArgs& a) {
             (void)a;
             return seqDebugFargon();
         }},
        {"seqDebugOlbek",
         [](stArgs& a) {
             (void)a;
             return seqDebugOlbek();
         }},
        {"seqDebugZelfin",
         [](stArgs& a) {
             (void)a;
             return seqDebugZelfin();
         }},
        {"seqDebugMossel",
         [](stArgs& a) {
             (void)a;
             return seqDebugMossel();
         }},
        {"seqDebugQuintar",
         [](stArgs& a) {
             (void)a;
             return seqDebugQuintar();
         }},
        {"seqDebugAudio",
         [](stArgs& a) {
             (void)a;
             return seqDebugAudio();
         }},
        {"seqDebugMovie",
         [](stArgs& a) {
             (void)a;
             return seqDebugMovie();
         }},
        {"seqDebugSprite",
         [](stArgs& a) {
             (void)a;
             return seqDebugSprite();
         }},
        {"seqDebugRaceMenu",
         [](stArgs& a) {
             (void)a;
             return seqDebugRaceMenu();
         }},
        {"seqDebugWendrel",
         [](stArgs& a) {
             (void)a;
             return seqDebugWendrel();
         }},
        {"seqDebugDurnick",
         [](stArgs& a) {
             (void)a;
             return seqDebugDurnick();
         }},
    };
    return table;
}

} // namespace screendriver
