#include "main/frame/JammaPCBErrorCheck.h"

#include "main/frame/clMain.h"
#include "main/io/clKickback.h"
#include "main/io/clSystemZub.h"

namespace {
bool g_check = false;
constexpr int kBoardError = 287;
} // namespace

void JammaPCBErrorCheckSet(bool on) {
    g_check = on;
}

bool JammaPCBErrorCheckIsOn() {
    return g_check;
}

int JammaPCBErrorCheck() {
    if (!g_check || !clSystemZub::sm_init_flag)
        return 0;
    clKickback* const ffb = clKickback::getInstance();
    if (!clSystemZub::isError() && !(ffb && ffb->getPCBError()))
        return 0;
    tdSequence* const seq = tdSequence::peekInstance();
    if (!seq || seq->hasExitCode())
        return 0;
    seq->exit(kBoardError, 0);
    return kBoardError;
}
