#pragma once
// Card screens, in their least form.
// Each shows nothing for a few frames and ends with the code noted (the one
// the chains of screens take most often), unless a watcher or a scripted input
// ends it first.

class clK3V9Card;

int seqCardHaveSelect();                                                     // 42
int seqCardBuySelect();                                                      // 44
int seqCardRenewSelect();                                                    // 47
int seqCardCarTotalSelect();                                                 // 0
int seqCardMissionSelect();                                                  // 0
int seqCardNameSelect();                                                     // 0
int seqCardColorSelect600();                                                 // 0
int seqCardCustomColorBonus();                                               // 0
int seqCardCustomColorSelect();                                              // 0
int seqCardVexa2UndefeatedBonus();                                           // 0
int seqCardDispAll();                                                        // 0
int seq600hpCardMakeInfo();                                                  // 0
int seq600hpCardMake();                                                      // 272
int seqDisusedCarCardInfo();                                                 // 0
int seqDisusedCarCardEjectAndCreate(const clK3V9Card* card, int* writeMode); // 0
int seqCardReplaceInfo();                                                    // 0
int seqCardReplace();                                                        // 279
int seqTgCardNameSelect();                                                   // 5
