#include "main/screens/card/CardScreens.h"

#include "main/frame/seqLeastScreen.h"

int seqCardHaveSelect() {
    return seqLeastScreen("seqCardHaveSelect", 42);
}

int seqCardBuySelect() {
    return seqLeastScreen("seqCardBuySelect", 44);
}

int seqCardRenewSelect() {
    return seqLeastScreen("seqCardRenewSelect", 47);
}

int seqCardCarTotalSelect() {
    return seqLeastScreen("seqCardCarTotalSelect", 0);
}

int seqCardMissionSelect() {
    return seqLeastScreen("seqCardMissionSelect", 0);
}

int seqCardNameSelect() {
    return seqLeastScreen("seqCardNameSelect", 0);
}

int seqCardColorSelect600() {
    return seqLeastScreen("seqCardColorSelect600", 0);
}

int seqCardCustomColorBonus() {
    return seqLeastScreen("seqCardCustomColorBonus", 0);
}

int seqCardCustomColorSelect() {
    return seqLeastScreen("seqCardCustomColorSelect", 0);
}

int seqCardVexa2UndefeatedBonus() {
    return seqLeastScreen("seqCardVexa2UndefeatedBonus", 0);
}

int seqCardDispAll() {
    return seqLeastScreen("seqCardDispAll", 0);
}

int seq600hpCardMakeInfo() {
    return seqLeastScreen("seq600hpCardMakeInfo", 0);
}

int seq600hpCardMake() {
    return seqLeastScreen("seq600hpCardMake", 272);
}

int seqDisusedCarCardInfo() {
    return seqLeastScreen("seqDisusedCarCardInfo", 0);
}

int seqDisusedCarCardEjectAndCreate(const clK3V9Card*, int*) {
    return seqLeastScreen("seqDisusedCarCardEjectAndCreate", 0);
}

int seqCardReplaceInfo() {
    return seqLeastScreen("seqCardReplaceInfo", 0);
}

int seqCardReplace() {
    return seqLeastScreen("seqCardReplace", 279);
}

int seqTgCardNameSelect() {
    return seqLeastScreen("seqTgCardNameSelect", 5);
}
