#pragma once

// True when the program was started without arguments (developer menus,
// keyboard coins, no terminal set-up).
extern bool gDebug;

// The chain of screens; returns when the program is to end.
void seqMain(bool debug);
