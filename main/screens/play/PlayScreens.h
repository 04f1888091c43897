#pragma once
// The play flow screens of a credit, each on the screen frame: its own thread,
// its exit code (noted), and the codes the frame's watchers add (1, 24, 32, 53).

#include <utility>

class clK3V9Card;

// The mode code of a mode select index (49 story, 50 target, 51 Ten, 52 time attack).
int modeCodeOf(int index, bool hasCard);
// The sprite images (small, large) of a class's picture on the level-up screen.
std::pair<int, int> getFontImageID(int cls);

int seqModeSelect();         // the mode code, or the code that ended the screen
int seqJoinModeSelectWait(); // 0 once the select right is held or the wait ran out
int seqJoinModeSelect();     // 0; the join enable published
int seqJoinSelect();         // 53 when this player joins a versus, else 0
int seqContinue();           // 56 continue, 57 end
int seqJoinContinue();       // the same, waiting for the linked players' answers (32: one never answers)
int seqLvUp();               // 0 after a second press or ten seconds
int seqTitleSelect();        // 0; the chosen title written to the card
int seqMileageResult();      // 0; one play taken from the card and its write started
int seqJoinMileageResult();  // the same for the versus winner (32: the others never decide)
int seqStdDayTimeSelect();   // 0; the time of day and race track stored in the workspace
int seqJoinDayTimeSelect();  // 0; the versus majority of the time of day
int seqCarSetting();         // 0; the tuning split written to the player's card
int seqYourTargetMake();     // 0 after 300 frames between the fades
int seqYourTargetLose();     // 0 after the winner's message
int seqRevengeSelect();      // 54 revenge, 0 not, 5 the crown area locked elsewhere
int seqAddFriend();          // 0 after each new friend's 120 frames
int seqCardEject();          // 0, at once when no card is in the device
int seqCardEjectUsed();      // 0; the eject retried a bounded number of times
int seqCardEjectAndCreate(const clK3V9Card* card, int* writeMode); // 0; the new card's backup slot
int seqCardEjectAndCreateUsed(const clK3V9Card* card,
                              int* writeMode); // 0; the same, retried a bounded number of times
int seqGameover();                             // 0 after 180 frames and the fade
int seqGameoverLogo();                         // 0, or 31 for a credit or start
