#include "main/screens/race/RaceScreens.h"

#include "main/frame/seqLeastScreen.h"

int seqRaceStory() {
    return seqLeastScreen("seqRaceStory", 0);
}

int seqRaceTimeAttack() {
    return seqLeastScreen("seqRaceTimeAttack", 0);
}

int seqRaceTen() {
    return seqLeastScreen("seqRaceTen", 0);
}

int seqRaceTarget() {
    return seqLeastScreen("seqRaceTarget", 0);
}

int seqRaceJoin() {
    return seqLeastScreen("seqRaceJoin", 0);
}

int seqRaceEnding() {
    return seqLeastScreen("seqRaceEnding", 0);
}

int seqRaceTest() {
    return seqLeastScreen("seqRaceTest", 0);
}
