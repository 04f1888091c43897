#pragma once
// Boot, attract and common screens, in their least form.
// Each shows nothing for a few frames and ends with the code noted (the one
// the chains of screens take most often), unless a watcher or a scripted input
// ends it first.

int seqBoot();                 // 0
int seqNotice();               // 0
int seqCi();                   // 0
int seqPrologue();             // 0
int seqAtructCi();             // 0
int seqAtructMovie(int movie); // 0
int seqTitle();                // 0
int seqRanking(int page);      // 0
int seqChampionDisp();         // 0
int seqJoinWelcome();          // 0
int seqVerDisp();              // 0
int seqTestBeforeJob();        // 0
int seqCardErrorCheck();       // 0
int seqJammaError();           // 0
