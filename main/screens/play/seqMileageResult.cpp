// Screen 1-7, the mileage result after every race: one play is taken from the
// card's overhaul count and the card write is started; the race's distance is
// counted into the card's total, one unit every 5 frames (button 1 moves the
// rest at once), then held up to 299 frames. The versus winner then waits for
// the other players' continue choices.
#include "main/card/device/clCardDeviceGameAutoService.h"
#include "main/card/device/clCardDeviceGameService.h"
#include "main/frame/clNPThreadManager.h"
#include "main/link/clNet.h"
#include "main/screens/play/PlayScreenFrame.h"
#include "main/screens/play/PlayScreens.h"
#include "main/sprite/menu/nsMenuCheck.h"
#include "main/workspace/clWorkSpace.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kSoundOdoCount = 53;
constexpr int kStepFrames = 5;
constexpr int kHoldFrames = 299;
constexpr int kJoinStateWaiting = 269;
constexpr int kFirstWaitFrames = 30;
constexpr int kLongWaitFrames = 10799;
constexpr int kLinkDropped = 32;

bool cardInDevice() {
    const clCardDeviceGameService* s = teSingleton<clCardDeviceGameService>::sm_instance;
    return s && s->getCardStatus() != 0;
}

struct clArg {
    explicit clArg(bool withSync) : sync(withSync) {
        const clWorkSpace& work = *nsPlayScreen::app().getWorkSpace();
        const clK3V9Card& card = work.getPlayerWork().getCard();
        const clK3V9Card& before = work.getPlayerWork().getBeforeRaceCard();
        passShown = nsMenuCheck::evtPasswordDraw();
        passAvailable = card.isPrintPassTypeLastPass() || card.isPrintPassTypeOdoCount();
        if (work.isTimeAttackMode() && card.isPrintPassTypeLastPass() && card.isLastPassTypeTimeAttack())
            passAvailable = false;
        if (!cardInDevice())
            passAvailable = false;
        running = card.overhaul_.get() == 1;
        raceDistance = card.getOdoCount().get() - before.getOdoCount().get();
        totalBefore = before.getOdoCount().get();
        passCode = card.getOdoCountPass();
        for (const std::size_t at : {24u, 20u, 16u, 12u, 8u, 4u})
            if (at < passCode.size())
                passCode.insert(at, " ");
    }
    bool passShown = true;
    bool passAvailable = false;
    bool running = false;
    int raceDistance = 0;
    int totalBefore = 0;
    std::string passCode;
    bool sync = false;
};
clArg* arg = nullptr;

class clSeqMileageResultThread : public clNPThread {
public:
    clSeqMileageResultThread() : left_(std::max(0, arg->raceDistance)), total_(arg->totalBefore) {
        nsPlayScreen::enableMenu(false);
    }
    ~clSeqMileageResultThread() override { nsPlayScreen::enableMenu(false); }

    void* run(void*) override {
        clMain& app = nsPlayScreen::app();
        clWorkSpace& work = *app.getWorkSpace();
        clK3V9Card& card = work.getPlayerWork().getCard();
        const bool hasCard = cardInDevice();
        if (hasCard) {
            const clNet* net = app.getNet();
            const bool winnerKeeps =
                net && net->isWinsAndRemains() && work.isJoinMode() && work.getRank() == 0;
            if (!winnerKeeps)
                card.overhaul_ = static_cast<signed char>(std::clamp(card.overhaul_.get() - 1, 0, 61));
        }
        nsPlayScreen::fade(0.0f, 1.0f, nsPlayScreen::kFadeSeconds);
        if (hasCard)
            if (clCardDeviceGameAutoService* a = teSingleton<clCardDeviceGameAutoService>::sm_instance)
                a->request(card, -1, false);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
        nsPlayScreen::enableMenu(true);
        for (int step = 0; left_ > 0;) {
            if (--step <= 0) {
                nsPlayScreen::oneshot(kSoundOdoCount);
                --left_;
                ++total_;
                step = kStepFrames;
            }
            if (nsPlayScreen::switches().decide) {
                total_ += left_;
                left_ = 0;
            }
            yield();
        }
        for (int i = 0; i < kHoldFrames; ++i) {
            const bool pressed = nsPlayScreen::switches().decide;
            yield();
            if (pressed)
                break;
        }
        nsPlayScreen::enableMenu(false);
        if (arg->sync)
            sync();
        nsPlayScreen::fade(1.0f, 0.0f, nsPlayScreen::kFadeSeconds);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
        nsPlayScreen::exit(0);
        return nullptr;
    }

    bool isSync() const { return nsPlayScreen::allJoinedAnswered(); }

    void sync() {
        clNet* net = nsPlayScreen::app().getNet();
        if (!net)
            return;
        net->setJoinState(kJoinStateWaiting);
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

    int left() const { return left_; }
    int total() const { return total_; }

private:
    int left_;
    int total_;
};

int runMileage(bool withSync, const char* line, const char* name) {
    tdSequence& seq = nsPlayScreen::seq();
    clArg record(withSync);
    arg = &record;
    nsPlayScreen::title(line);
    seq.main().getThreadManager()->createThread<clSeqMileageResultThread>(nullptr, nullptr);
    const int code = seq.run(name);
    arg = nullptr;
    return code;
}

} // namespace

int seqMileageResult() {
    return runMileage(false, "１－７．走行距離リザルト画面", "seqMileageResult");
}

int seqJoinMileageResult() {
    return runMileage(true, "１－７．走行距離リザルト画面 (乱入対戦勝者用)", "seqJoinMileageResult");
}
