#pragma once
// Game mode screens (story, time attack, Ten, versus), in their least form.
// Each shows nothing for a few frames and ends with the code noted (the one
// the chains of screens take most often), unless a watcher or a scripted input
// ends it first.

int seqStEnemyLevelSelect();        // 0
int seqStEnemyCharaSelect();        // 0
int seqStEnemyInformation();        // 0
int seqStPoem();                    // 0
int seqStTune();                    // 0
int seqStTuneEff();                 // 0
int seqStUndefeatedBonus();         // 0
int seqStStoryModeClearBonus();     // 0
int seqTaModeSelect();              // 0
int seqTaCourseSelect(float time);  // 0
int seqTaCourseDecide();            // 0
int seqTenCourseSelect(float time); // 0
int seqTenLevelSelect();            // 0
int seqTenLoadDisp();               // 0
int seqTenClearLevel();             // 0
int seqJoNewChallenger();           // 0
int seqJoWait(int stage);           // 0
int seqJoStartRamp();               // 0
int seqJoCourseDecide();            // 0
int seqJoMatchingInformation();     // 0
int seqJoStarGet();                 // 0
