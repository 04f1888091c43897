#include "main/screens/target/TargetScreens.h"

#include "main/frame/seqLeastScreen.h"

int seqTgSearchTypeSelect() {
    return seqLeastScreen("seqTgSearchTypeSelect", 35);
}

int seqTgRivalSelectFriend() {
    return seqLeastScreen("seqTgRivalSelectFriend", 0);
}

int seqTgRivalSelect() {
    return seqLeastScreen("seqTgRivalSelect", 0);
}

int seqTgRivalSelectChampion() {
    return seqLeastScreen("seqTgRivalSelectChampion", 0);
}

int seqTgRevengeSelect() {
    return seqLeastScreen("seqTgRevengeSelect", 0);
}

int seqTgRivalSelectSearchName() {
    return seqLeastScreen("seqTgRivalSelectSearchName", 5);
}

int seqTgCourseSelect(float) {
    return seqLeastScreen("seqTgCourseSelect", 0);
}

int seqTgCourseSelect8_24() {
    return seqLeastScreen("seqTgCourseSelect8_24", 0);
}

int seqTgCourseSelect8_9_1() {
    return seqLeastScreen("seqTgCourseSelect8_9_1", 0);
}

int seqTgLevelSelect() {
    return seqLeastScreen("seqTgLevelSelect", 0);
}

int seqTgNameSearchTypeSelect() {
    return seqLeastScreen("seqTgNameSearchTypeSelect", 5);
}

int seqTgCardNameSelectHistory() {
    return seqLeastScreen("seqTgCardNameSelectHistory", 5);
}

int seqTgCrownLock() {
    return seqLeastScreen("seqTgCrownLock", 0);
}

int seqTgRivalDataDisp() {
    return seqLeastScreen("seqTgRivalDataDisp", 0);
}

int seqTgMatchingInformation() {
    return seqLeastScreen("seqTgMatchingInformation", 0);
}

int seqTgLoad() {
    return seqLeastScreen("seqTgLoad", 0);
}

int seqTgTutorial() {
    return seqLeastScreen("seqTgTutorial", 0);
}

int seqTgTutorialDressUp() {
    return seqLeastScreen("seqTgTutorialDressUp", 0);
}

int seqTgPartsGet() {
    return seqLeastScreen("seqTgPartsGet", 0);
}

int seqTgDressUpPartsSelect() {
    return seqLeastScreen("seqTgDressUpPartsSelect", 0);
}

int seqTgWheelMakerSelect() {
    return seqLeastScreen("seqTgWheelMakerSelect", 0);
}

int seqTgChangeParts() {
    return seqLeastScreen("seqTgChangeParts", 0);
}

int seqTgWearParts() {
    return seqLeastScreen("seqTgWearParts", 0);
}

int seqTgCrownGet() {
    return seqLeastScreen("seqTgCrownGet", 0);
}

int seqJoCourseSelect() {
    return seqLeastScreen("seqJoCourseSelect", 0);
}
