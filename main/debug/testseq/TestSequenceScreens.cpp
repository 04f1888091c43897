#include "main/debug/testseq/TestSequenceScreens.h"

#include "main/frame/seqLeastScreen.h"

int seqDebugWendrel() {
    return seqLeastScreen("seqDebugWendrel", 0);
}

int seqDebugDurnick() {
    return seqLeastScreen("seqDebugDurnick", 0);
}
