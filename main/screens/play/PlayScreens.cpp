#include "main/screens/play/PlayScreens.h"

#include "main/bookkeeping/clBookKeeping.h"
#include "main/frame/seqLeastScreen.h"

int seqJoinModeSelectWait() {
    return seqLeastScreen("seqJoinModeSelectWait", 0);
}

int seqJoinModeSelect() {
    return seqLeastScreen("seqJoinModeSelect", 0);
}

int seqJoinSelect() {
    return seqLeastScreen("seqJoinSelect", 0);
}

int seqMileageResult() {
    return seqLeastScreen("seqMileageResult", 0);
}

int seqJoinMileageResult() {
    return seqLeastScreen("seqJoinMileageResult", 0);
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
