#include "main/screens/mode/ModeScreens.h"

#include "main/frame/seqLeastScreen.h"

int seqStEnemyLevelSelect() {
    return seqLeastScreen("seqStEnemyLevelSelect", 0);
}

int seqStEnemyCharaSelect() {
    return seqLeastScreen("seqStEnemyCharaSelect", 0);
}

int seqStEnemyInformation() {
    return seqLeastScreen("seqStEnemyInformation", 0);
}

int seqStPoem() {
    return seqLeastScreen("seqStPoem", 0);
}

int seqStTune() {
    return seqLeastScreen("seqStTune", 0);
}

int seqStTuneEff() {
    return seqLeastScreen("seqStTuneEff", 0);
}

int seqStUndefeatedBonus() {
    return seqLeastScreen("seqStUndefeatedBonus", 0);
}

int seqStStoryModeClearBonus() {
    return seqLeastScreen("seqStStoryModeClearBonus", 0);
}

int seqTaModeSelect() {
    return seqLeastScreen("seqTaModeSelect", 0);
}

int seqTaCourseSelect(float) {
    return seqLeastScreen("seqTaCourseSelect", 0);
}

int seqTaCourseDecide() {
    return seqLeastScreen("seqTaCourseDecide", 0);
}

int seqTenCourseSelect(float) {
    return seqLeastScreen("seqTenCourseSelect", 0);
}

int seqTenLevelSelect() {
    return seqLeastScreen("seqTenLevelSelect", 0);
}

int seqTenLoadDisp() {
    return seqLeastScreen("seqTenLoadDisp", 0);
}

int seqTenClearLevel() {
    return seqLeastScreen("seqTenClearLevel", 0);
}

int seqJoNewChallenger() {
    return seqLeastScreen("seqJoNewChallenger", 0);
}

int seqJoWait(int) {
    return seqLeastScreen("seqJoWait", 0);
}

int seqJoStartRamp() {
    return seqLeastScreen("seqJoStartRamp", 0);
}

int seqJoCourseDecide() {
    return seqLeastScreen("seqJoCourseDecide", 0);
}

int seqJoMatchingInformation() {
    return seqLeastScreen("seqJoMatchingInformation", 0);
}

int seqJoStarGet() {
    return seqLeastScreen("seqJoStarGet", 0);
}
