#pragma once
// Play flow screens. Those not built yet are least forms: each shows nothing
// for a few frames and ends with the code noted (the one the chains of screens
// take most often), unless a watcher or a scripted input ends it first.

#include <utility>

class clK3V9Card;

// The mode code of a mode select index (49 story, 50 target, 51 Ten, 52 time attack).
int modeCodeOf(int index, bool hasCard);
// The sprite images (small, large) of a class's picture on the level-up screen.
std::pair<int, int> getFontImageID(int cls);

int seqModeSelect();         // the mode code, or the code that ended the screen
int seqJoinModeSelectWait(); // 0
int seqJoinModeSelect();     // 0
int seqJoinSelect();         // 0
int seqContinue();           // 56 continue, 57 end
int seqJoinContinue();       // the same, waiting for the linked players' answers (32: one never answers)
int seqLvUp();               // 0
int seqTitleSelect();        // 0
int seqMileageResult();      // 0
int seqJoinMileageResult();  // 0
int seqStdDayTimeSelect();   // 0
int seqJoinDayTimeSelect();  // 0
int seqCarSetting();         // 0; the tuning split written to the player's card
int seqYourTargetMake();     // 0
int seqYourTargetLose();     // 0
int seqRevengeSelect();      // 5
int seqAddFriend();          // 0
int seqCardEject();          // 0, at once when no card is in the device
int seqCardEjectUsed();      // 0; the eject retried a bounded number of times
int seqCardEjectAndCreate(const clK3V9Card* card, int* writeMode);     // 0
int seqCardEjectAndCreateUsed(const clK3V9Card* card, int* writeMode); // 0
int seqGameover();                                                     // 0 after 180 frames and the fade
int seqGameoverLogo();                                                 // 0, or 31 for a credit or start
