#include "main/screens/testmode/TestModeScreens.h"

#include "main/frame/seqLeastScreen.h"

int seqTestMode() {
    return seqLeastScreen("seqTestMode", 27);
}
