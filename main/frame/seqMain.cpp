#include "main/frame/seqMain.h"

bool gDebug = false;

// The chain of screens comes with the application object; until then the
// program ends as soon as its start-up is through.
void seqMain(bool debug) {
    gDebug = debug;
}
