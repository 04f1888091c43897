// Screen 10-1, the continue question: yes or no within ten seconds; yes
// without enough credits asks for coins, and the missing credits coming in
// decide yes by themselves. The versus variant then waits for the other
// players of the same game to answer.
#include "main/frame/clNPThreadManager.h"
#include "main/io/clCoin.h"
#include "main/io/clKickback.h"
#include "main/link/clNet.h"
#include "main/screens/play/PlayScreenFrame.h"
#include "main/screens/play/PlayScreens.h"

#include <algorithm>

namespace {

constexpr int kContinueYes = 56;
constexpr int kLinkDropped = 32;
constexpr int kFirstWaitFrames = 30;
constexpr int kLongWaitFrames = 10799;

struct clArg {
    int first = clContinueChoice::kYes;
    int result = clContinueChoice::kNo;
    float limit = 10.0f;
    bool countdown = true;
    int missing = 0;
    int coinIn = 0;
    int cost = 0;
    bool versus = false;
};
clArg* arg = nullptr;

// The credits a continue still lacks (0 in free play), the credits in, and the cost.
int missingCredits() {
    const clCoin* coin = clCoin::getInstance();
    if (!coin || coin->isFreePlay())
        return 0;
    return std::max(0, coin->getCost(clCoin::CONTINUE) - coin->getCoin(0));
}
int creditsIn() {
    const clCoin* coin = clCoin::getInstance();
    return coin ? coin->getCoin(0) : 0;
}
int continueCost() {
    const clCoin* coin = clCoin::getInstance();
    return !coin || coin->isFreePlay() ? 0 : coin->getCost(clCoin::CONTINUE);
}

void lamps(int on) {
    if (clKickback* ffb = clKickback::getInstance()) {
        ffb->setLampView(on);
        ffb->setLampIntrude(on);
    }
}

class clSeqContinueThread : public clNPThread {
public:
    clSeqContinueThread() { nsPlayScreen::enableMenu(false); }
    ~clSeqContinueThread() override { nsPlayScreen::enableMenu(false); }

    void* run(void*) override {
        nsPlayScreen::fade(0.0f, 1.0f, nsPlayScreen::kFadeSeconds);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
        nsPlayScreen::enableMenu(true);
        clContinueChoice choice(arg->limit, arg->countdown, arg->missing, arg->coinIn);
        for (;;) {
            clContinueChoice::stFrame in;
            in.sw = nsPlayScreen::switches();
            in.missing = arg->missing = missingCredits();
            in.coinIn = arg->coinIn = creditsIn();
            arg->cost = continueCost();
            const bool decided = choice.step(in);
            if (choice.coinMessageOpened())
                lamps(1);
            if (choice.tickedThisFrame())
                nsPlayScreen::oneshot(nsPlayScreen::kSoundTick);
            if (decided)
                break;
            yield();
        }
        if (choice.item() == clContinueChoice::kYes)
            if (clCoin* coin = clCoin::getInstance(); coin && !coin->isFreePlay())
                coin->enoughCoin(0, clCoin::CONTINUE);
        nsPlayScreen::enableMenu(false);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kAfterDecideFrames);
        arg->result = choice.item();
        sync();
        nsPlayScreen::fade(1.0f, 0.0f, nsPlayScreen::kFadeSeconds);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
        nsPlayScreen::exit(kContinueYes + arg->result);
        return nullptr;
    }

    bool isSync() const { return nsPlayScreen::allJoinedAnswered(); }

    void sync() {
        clNet* net = nsPlayScreen::app().getNet();
        if (!arg->versus || !net)
            return;
        net->setJoinContinue(arg->result == clContinueChoice::kYes, true);
        yield();
        if (arg->result != clContinueChoice::kYes)
            return;
        for (int i = 0; i < kFirstWaitFrames; ++i) {
            if (isSync())
                return;
            yield();
        }
        for (int i = 0; i < kLongWaitFrames; ++i) {
            if (isSync())
                return;
            yield();
        }
        net->setJoinUnlink(true);
        nsPlayScreen::exit(kLinkDropped);
    }
};

int runContinue(bool versus, const char* line, const char* name) {
    tdSequence& seq = nsPlayScreen::seq();
    clArg record;
    record.versus = versus;
    record.missing = missingCredits();
    record.coinIn = creditsIn();
    record.cost = continueCost();
    arg = &record;
    nsPlayScreen::title(line);
    seq.main().getThreadManager()->createThread<clSeqContinueThread>(nullptr, nullptr);
    const int code = seq.run(name);
    arg = nullptr;
    lamps(0);
    return code;
}

} // namespace

int seqContinue() {
    return runContinue(false, "１０－１．コンティニュー画面", "seqContinue");
}

int seqJoinContinue() {
    return runContinue(true, "１０－１．コンティニュー画面 (乱入対戦敗者用)", "seqJoinContinue");
}
