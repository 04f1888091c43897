#include "main/screens/play/PlayScreens.h"

#include "main/bookkeeping/clBookKeeping.h"
#include "main/frame/seqLeastScreen.h"

int seqModeSelect() {
    return seqLeastScreen("seqModeSelect", 49);
}

int seqJoinModeSelectWait() {
    return seqLeastScreen("seqJoinModeSelectWait", 0);
}

int seqJoinModeSelect() {
    return seqLeastScreen("seqJoinModeSelect", 0);
}

int seqJoinSelect() {
    return seqLeastScreen("seqJoinSelect", 0);
}

int seqContinue() {
    return seqLeastScreen("seqContinue", 57);
}

int seqJoinContinue() {
    return seqLeastScreen("seqJoinContinue", 32);
}

int seqLvUp() {
    return seqLeastScreen("seqLvUp", 0);
}

int seqTitleSelect() {
    return seqLeastScreen("seqTitleSelect", 0);
}

int seqMileageResult() {
    return seqLeastScreen("seqMileageResult", 0);
}

int seqJoinMileageResult() {
    return seqLeastScreen("seqJoinMileageResult", 0);
}

int seqStdDayTimeSelect() {
    return seqLeastScreen("seqStdDayTimeSelect", 0);
}

int seqJoinDayTimeSelect() {
    return seqLeastScreen("seqJoinDayTimeSelect", 0);
}

int seqCarSetting() {
    return seqLeastScreen("seqCarSetting", 0);
}

int seqYourTargetMake() {
    return seqLeastScreen("seqYourTargetMake", 0);
}

int seqYourTargetLose() {
    return seqLeastScreen("seqYourTargetLose", 0);
}

int seqRevengeSelect() {
    return seqLeastScreen("seqRevengeSelect", 5);
}

int seqAddFriend() {
    return seqLeastScreen("seqAddFriend", 0);
}

int seqCardEject() {
    return seqLeastScreen("seqCardEject", 0);
}

int seqCardEjectAndCreate(const clK3V9Card*, int*) {
    return seqLeastScreen("seqCardEjectAndCreate", 0);
}

int seqCardEjectAndCreateUsed(const clK3V9Card*, int*) {
    return seqLeastScreen("seqCardEjectAndCreateUsed", 0);
}

int seqGameover() {
    // The game over closes the bookkeeping's game when its screen begins.
    if (clBookKeeping* books = clBookKeeping::getInstance())
        books->gameOver();
    return seqLeastScreen("seqGameover", 0);
}

int seqGameoverLogo() {
    return seqLeastScreen("seqGameoverLogo", 0, emLeastWatch::kAttract);
}
