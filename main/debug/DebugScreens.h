#pragma once
// Developer debug menus, in their least form: the menu is left at once (22).
// Each shows nothing for a few frames and ends with the code noted (the one
// the chains of screens take most often), unless a watcher or a scripted input
// ends it first.

int seqDebugMenu();     // 22
int seqDebugBrovick();  // 0
int seqDebugPelmora();  // 0
int seqDebugCaldrew();  // 0
int seqDebugTossin();   // 0
int seqDebugFargon();   // 0
int seqDebugOlbek();    // 0
int seqDebugZelfin();   // 0
int seqDebugMossel();   // 0
int seqDebugQuintar();  // 0
int seqDebugAudio();    // 0
int seqDebugMovie();    // 0
int seqDebugSprite();   // 0
int seqDebugRaceMenu(); // 0
