#include "main/screens/attract/AttractScreens.h"

#include "main/frame/seqLeastScreen.h"

int seqBoot() {
    return seqLeastScreen("seqBoot", 0);
}

int seqNotice() {
    return seqLeastScreen("seqNotice", 0);
}

int seqCi() {
    return seqLeastScreen("seqCi", 0, emLeastWatch::kJoinState);
}

int seqPrologue() {
    return seqLeastScreen("seqPrologue", 0);
}

int seqAtructCi() {
    return seqLeastScreen("seqAtructCi", 0, emLeastWatch::kAttract);
}

int seqAtructMovie(int) {
    return seqLeastScreen("seqAtructMovie", 0, emLeastWatch::kAttract);
}

int seqTitle() {
    return seqLeastScreen("seqTitle", 0, emLeastWatch::kAttract);
}

int seqRanking(int) {
    return seqLeastScreen("seqRanking", 0, emLeastWatch::kAttract);
}

int seqChampionDisp() {
    return seqLeastScreen("seqChampionDisp", 0, emLeastWatch::kAttract);
}

int seqJoinWelcome() {
    return seqLeastScreen("seqJoinWelcome", 0, emLeastWatch::kAttract);
}

int seqVerDisp() {
    return seqLeastScreen("seqVerDisp", 0);
}

int seqTestBeforeJob() {
    return seqLeastScreen("seqTestBeforeJob", 0);
}

int seqCardErrorCheck() {
    return seqLeastScreen("seqCardErrorCheck", 0);
}

int seqJammaError() {
    return seqLeastScreen("seqJammaError", 0);
}
