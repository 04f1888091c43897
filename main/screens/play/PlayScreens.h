#pragma once
// Play flow screens, in their least form.
// Each shows nothing for a few frames and ends with the code noted (the one
// the chains of screens take most often), unless a watcher or a scripted input
// ends it first.

class clK3V9Card;

int seqModeSelect();                                                   // 49
int seqJoinModeSelectWait();                                           // 0
int seqJoinModeSelect();                                               // 0
int seqJoinSelect();                                                   // 0
int seqContinue();                                                     // 57
int seqJoinContinue();                                                 // 32
int seqLvUp();                                                         // 0
int seqTitleSelect();                                                  // 0
int seqMileageResult();                                                // 0
int seqJoinMileageResult();                                            // 0
int seqStdDayTimeSelect();                                             // 0
int seqJoinDayTimeSelect();                                            // 0
int seqCarSetting();                                                   // 0
int seqYourTargetMake();                                               // 0
int seqYourTargetLose();                                               // 0
int seqRevengeSelect();                                                // 5
int seqAddFriend();                                                    // 0
int seqCardEject();                                                    // 0
int seqCardEjectAndCreate(const clK3V9Card* card, int* writeMode);     // 0
int seqCardEjectAndCreateUsed(const clK3V9Card* card, int* writeMode); // 0
int seqGameover();                                                     // 0
int seqGameoverLogo();                                                 // 0
