// Screens 4-10, 4-10-1 and 4-10-2: the versus join entry. The select right is
// asked of the master (a please-wait message after 15 frames); with it the
// player either joins a versus open on another cabinet (53) or chooses
// whether the own play welcomes challengers.
#include "main/frame/clNPThreadManager.h"
#include "main/link/clNet.h"
#include "main/screens/play/PlayScreenFrame.h"
#include "main/screens/play/PlayScreens.h"
#include "main/sprite/menu/nsMenuCheck.h"
#include "main/util/text/clLog.h"

#include <array>

namespace {

constexpr int kSilentFrames = 15;
constexpr int kWaitFrames = 10800;
constexpr int kVersusJoin = 53;

clNet* net() {
    return nsPlayScreen::app().getNet();
}

bool hasRight() {
    const clNet* n = net();
    return !n || n->isJoinSelect();
}

class clSeqJoinModeSelectWaitThread : public clNPThread {
public:
    void* run(void*) override {
        for (int i = 0; i < kSilentFrames; ++i) {
            if (hasRight()) {
                nsPlayScreen::exit(0);
                return nullptr;
            }
            yield();
        }
        nsPlayScreen::fade(0.0f, 1.0f, nsPlayScreen::kFadeSeconds);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
        for (int i = 0; i < kWaitFrames && !hasRight(); ++i)
            yield();
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kAfterDecideFrames);
        nsPlayScreen::fade(1.0f, 0.0f, nsPlayScreen::kFadeSeconds);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
        nsPlayScreen::exit(0);
        return nullptr;
    }
};

// The two-item choice of both choosing screens; a time-out takes `onTimeOut`
// (-1: the current item).
struct clChoiceArg {
    int start = 0;
    int choice = 0;
    float limit = 10.0f;
    bool timeOut = true;
    int onTimeOut = -1;
    bool publishAtDecision = false; // the join mode select publishes before its pause
};
clChoiceArg* arg = nullptr;

class clJoinChoiceThread : public clNPThread {
public:
    clJoinChoiceThread() { nsPlayScreen::enableMenu(false); }
    ~clJoinChoiceThread() override { nsPlayScreen::enableMenu(false); }

    void* run(void*) override {
        nsPlayScreen::fade(0.0f, 1.0f, nsPlayScreen::kFadeSeconds);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
        nsPlayScreen::enableMenu(true);
        clSpinChoice choice(2, arg->start, arg->limit, arg->timeOut);
        bool pressed = false;
        for (;;) {
            const stMenuSwitches sw = nsPlayScreen::switches();
            if (choice.step(sw)) {
                pressed = sw.decide && !sw.back && !sw.on;
                break;
            }
            yield();
        }
        nsPlayScreen::enableMenu(false);
        const int item = !pressed && arg->onTimeOut >= 0 ? arg->onTimeOut : choice.index();
        if (arg->publishAtDecision) {
            arg->choice = item != 0 ? 1 : 0;
            if (clNet* n = net())
                n->sendJoinEnable(arg->choice != 0);
        }
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kAfterDecideFrames);
        nsPlayScreen::fade(1.0f, 0.0f, nsPlayScreen::kFadeSeconds);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
        arg->choice = item != 0 ? 1 : 0;
        nsPlayScreen::exit(0);
        return nullptr;
    }
};

} // namespace

int seqJoinModeSelectWait() {
    tdSequence& seq = nsPlayScreen::seq();
    if (clNet* n = net())
        n->sendJoinSelectRequest();
    nsPlayScreen::title("４－１０－２．しばらくお待ち下さい表示");
    seq.main().getThreadManager()->createThread<clSeqJoinModeSelectWaitThread>(nullptr, nullptr);
    const int code = seq.run("seqJoinModeSelectWait");
    if (clNet* n = net(); n && !n->isJoinSelect()) {
        n->sendJoinSelectEnd(-1);
        seq.main().log() << "[seqJoinModeSelectWait] 選択中端末 " << n->getJoinSelect() << std::endl;
    }
    return code;
}

int seqJoinModeSelect() {
    tdSequence& seq = nsPlayScreen::seq();
    if (clNet* n = net())
        n->setJoinPriority(n->getJoinSelectJoinCount() + 4);
    clChoiceArg record;
    record.timeOut = nsMenuCheck::evtTimeOut();
    record.publishAtDecision = true;
    arg = &record;
    nsPlayScreen::title("４－１０．乱入モード選択画面");
    seq.main().getThreadManager()->createThread<clJoinChoiceThread>(nullptr, nullptr);
    const int code = seq.run("seqJoinModeSelect");
    arg = nullptr;
    if (clNet* n = net())
        n->sendJoinSelectEnd(-1);
    return code;
}

int seqJoinSelect() {
    tdSequence& seq = nsPlayScreen::seq();
    clNet* n = net();
    if (n)
        n->setJoinPriority(n->getJoinSelectJoinCount() + 4);
    const int flags = n ? n->getJoinSelectJoinFlag() : 0;
    clChoiceArg record;
    record.timeOut = nsMenuCheck::evtTimeOut();
    record.onTimeOut = 0;
    arg = &record;
    nsPlayScreen::title("４－１０－１．乱入選択画面（通信相手筐体で乱入歓迎プレイ中）");
    seq.main().getThreadManager()->createThread<clJoinChoiceThread>(nullptr, nullptr);
    int code = seq.run("seqJoinSelect");
    arg = nullptr;
    if (n) {
        n->sendJoinEnable(record.choice != 0);
        if (record.choice != 0) {
            const int mask = flags | (1 << n->getPcbId());
            seq.main().log() << "[seqJoinSelect] 乱入する bit:" << mask << std::endl;
            n->sendJoinSelectEnd(mask);
        } else {
            seq.main().log() << "[seqJoinSelect] 乱入しない" << std::endl;
            n->sendJoinSelectEnd(-1);
        }
    }
    if (code == 0)
        code = n && n->getJoinCount() != 0 ? kVersusJoin : 0;
    return code;
}
