#pragma once
// The chains of screens: the top of the program's control flow (seqMain), the
// attract cycle, the operator test mode and the developers' menus, one credit
// from card entry to game over, and the chain of each game mode. Each runs
// screens one after another and decides the next from the code the last one
// returned; a code a chain does not handle is returned to its caller.

// Runs until the program is to end (codes 1, 2 outside debug mode, or an
// unexpected code in debug mode).
void seqMain(bool debug);

int mseqDemo(bool fromTitle);
int mseqTestModeMenu();
int mseqDebugMenu();
int mseqDebugTestPlay();
int mseqOneTime();
int mseqCarSelect();

int mseqPlayWrap();
int mseqEntry();
int mseqPlay(bool revenge);
int mseqCardTakeOver(bool& stop);
int mseqCardBuy();
int mseqCardNotUse();

int mseqStory();
int mseqTimeAttack();
int mseqTen();
int mseqTarget(bool revenge);
int mseqTargetSearchCardName();
int mseqJoin(bool continued);
int mseqLevelTitle();
int mseqLevelTitleMileage();
int checkStroyExtra();

// The number of times the final card eject runs again at most while a linked
// cabinet keeps asking for the versus (53) or drops out (32).
inline constexpr int kFinalEjectRepeats = 10;
