#pragma once
// Target mode screens, in their least form.
// Each shows nothing for a few frames and ends with the code noted (the one
// the chains of screens take most often), unless a watcher or a scripted input
// ends it first.

int seqTgSearchTypeSelect();       // 35
int seqTgRivalSelectFriend();      // 0
int seqTgRivalSelect();            // 0
int seqTgRivalSelectChampion();    // 0
int seqTgRevengeSelect();          // 0
int seqTgRivalSelectSearchName();  // 5
int seqTgCourseSelect(float time); // 0
int seqTgCourseSelect8_24();       // 0
int seqTgCourseSelect8_9_1();      // 0
int seqTgLevelSelect();            // 0
int seqTgNameSearchTypeSelect();   // 5
int seqTgCardNameSelectHistory();  // 5
int seqTgCrownLock();              // 0
int seqTgRivalDataDisp();          // 0
int seqTgMatchingInformation();    // 0
int seqTgLoad();                   // 0
int seqTgTutorial();               // 0
int seqTgTutorialDressUp();        // 0
int seqTgPartsGet();               // 0
int seqTgDressUpPartsSelect();     // 0
int seqTgWheelMakerSelect();       // 0
int seqTgChangeParts();            // 0
int seqTgWearParts();              // 0
int seqTgCrownGet();               // 0
int seqJoCourseSelect();           // 0
