#pragma once
// Race screens of every mode, in their least form.
// Each shows nothing for a few frames and ends with the code noted (the one
// the chains of screens take most often), unless a watcher or a scripted input
// ends it first.

int seqRaceStory();      // 0
int seqRaceTimeAttack(); // 0
int seqRaceTen();        // 0
int seqRaceTarget();     // 0
int seqRaceJoin();       // 0
int seqRaceEnding();     // 0
int seqRaceTest();       // 0
