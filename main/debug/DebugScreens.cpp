#include "main/debug/DebugScreens.h"

#include "main/frame/seqLeastScreen.h"

int seqDebugMenu() {
    return seqLeastScreen("seqDebugMenu", 22);
}

int seqDebugBrovick() {
    return seqLeastScreen("seqDebugBrovick", 0);
}

int seqDebugPelmora() {
    return seqLeastScreen("seqDebugPelmora", 0);
}

int seqDebugCaldrew() {
    return seqLeastScreen("seqDebugCaldrew", 0);
}

int seqDebugTossin() {
    return seqLeastScreen("seqDebugTossin", 0);
}

int seqDebugFargon() {
    return seqLeastScreen("seqDebugFargon", 0);
}

int seqDebugOlbek() {
    return seqLeastScreen("seqDebugOlbek", 0);
}

int seqDebugZelfin() {
    return seqLeastScreen("seqDebugZelfin", 0);
}

int seqDebugMossel() {
    return seqLeastScreen("seqDebugMossel", 0);
}

int seqDebugQuintar() {
    return seqLeastScreen("seqDebugQuintar", 0);
}

int seqDebugAudio() {
    return seqLeastScreen("seqDebugAudio", 0);
}

int seqDebugMovie() {
    return seqLeastScreen("seqDebugMovie", 0);
}

int seqDebugSprite() {
    return seqLeastScreen("seqDebugSprite", 0);
}

int seqDebugRaceMenu() {
    return seqLeastScreen("seqDebugRaceMenu", 0);
}
