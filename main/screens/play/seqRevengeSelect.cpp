// Screens 4-12 and 4-13: the message of the player who beat the target
// record, then whether to take revenge now (54), not (0), or — when the
// winner's crown area cannot be locked for this cabinet — not at all (5).
#include "main/bookkeeping/clBookKeeping.h"
#include "main/frame/clNPThreadManager.h"
#include "main/link/clNet.h"
#include "main/screens/play/PlayScreenFrame.h"
#include "main/screens/play/PlayScreens.h"
#include "main/sprite/menu/nsMenuCheck.h"
#include "main/target_data/clTargetDataManager.h"
#include "main/target_data/clTargetMatch.h"
#include "main/workspace/clWorkSpace.h"

#include <algorithm>

namespace {

constexpr int kSoundChallenge = 40;
constexpr int kLoseFrames = 120;
constexpr int kRevenge = 54;
constexpr int kCrownLocked = 5;
constexpr int kLockAnswerFrames = 60;

class clSeqYourTargetLoseThread : public clNPThread {
public:
    void* run(void*) override {
        nsPlayScreen::fade(1.0f, 1.0f, 0.0f);
        nsPlayScreen::oneshot(kSoundChallenge);
        nsPlayScreen::waitFrames(*this, kLoseFrames);
        nsPlayScreen::fade(1.0f, 0.0f, nsPlayScreen::kFadeSeconds);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
        nsPlayScreen::exit(0);
        return nullptr;
    }
};

struct clArg {
    int start = 0;
    int choice = 0;
    float limit = 15.0f;
    bool timeOut = true;
    clK3V9Card card;
    int area = 0;
    clDateTime date;
    int crownArea = -1;
};
clArg* arg = nullptr;

class clSeqRevengeSelect : public clNPThread {
public:
    clSeqRevengeSelect() { nsPlayScreen::enableMenu(false); }
    ~clSeqRevengeSelect() override { nsPlayScreen::enableMenu(false); }

    void* run(void*) override {
        nsPlayScreen::fade(0.0f, 1.0f, nsPlayScreen::kFadeSeconds);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
        nsPlayScreen::enableMenu(true);
        // A time-out takes "no revenge" wherever the cursor rests.
        clSpinChoice choice(2, arg->start, arg->limit, arg->timeOut);
        bool timedOut = false;
        for (;;) {
            const stMenuSwitches sw = nsPlayScreen::switches();
            if (choice.step(sw)) {
                timedOut = !sw.decide || sw.back || sw.on;
                break;
            }
            yield();
        }
        nsPlayScreen::enableMenu(false);
        const int item = timedOut ? 1 : choice.index();
        if (item == 0 && arg->crownArea != -1 && !lockCrown()) {
            nsPlayScreen::waitFrames(*this, nsPlayScreen::kAfterDecideFrames);
            nsPlayScreen::fade(1.0f, 0.0f, nsPlayScreen::kFadeSeconds);
            nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
            arg->choice = 1;
            nsPlayScreen::exit(kCrownLocked);
            return nullptr;
        }
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kAfterDecideFrames);
        nsPlayScreen::fade(1.0f, 0.0f, nsPlayScreen::kFadeSeconds);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
        arg->choice = item;
        nsPlayScreen::exit(0);
        return nullptr;
    }

private:
    // Asks the link for the crown area; true when it is locked for this cabinet.
    bool lockCrown() {
        clNet* net = nsPlayScreen::app().getNet();
        if (!net)
            return false;
        net->sendCrownLockListRequest(arg->crownArea);
        for (int i = 0; i < kLockAnswerFrames && !net->hasCrownLockListRequestAnswer(); ++i)
            yield();
        return net->hasCrownLockListRequestAnswer() && net->isCrownLock(arg->crownArea, net->getPcbId());
    }
};

} // namespace

int seqYourTargetLose() {
    tdSequence& seq = nsPlayScreen::seq();
    nsPlayScreen::title("４－１２．勝利メッセージ表示");
    seq.main().getThreadManager()->createThread<clSeqYourTargetLoseThread>(nullptr, nullptr);
    return seq.run("seqYourTargetLose");
}

int seqRevengeSelect() {
    tdSequence& seq = nsPlayScreen::seq();
    clWorkSpace& work = *seq.main().getWorkSpace();
    clArg record;
    record.timeOut = nsMenuCheck::evtTimeOut();
    const std::vector<clTargetMatch> revenge = work.getPlayerWork().getTarget().getRevenge();
    // Run only after a new loss, so the list holds the winner; without one there is nothing to revenge.
    if (revenge.empty())
        return 0;
    const clTargetMatch& winner = revenge.front();
    winner.getCard(record.card);
    record.area = winner.getArea();
    record.date = winner.getDateTime();
    const clTargetData& winnerTarget = (*clTargetDataManager::getInstance())[winner.getId()];
    const int area = std::clamp(record.area, 0, 5);
    record.crownArea = winnerTarget.hasCrown(clEffAreaType(area)) ? area : -1;
    arg = &record;
    nsPlayScreen::title("４－１３．リベンジしますか？画面");
    seq.main().getThreadManager()->createThread<clSeqRevengeSelect>(nullptr, nullptr);
    int code = seq.run("seqRevengeSelect");
    arg = nullptr;
    if (code == 0)
        code = record.choice == 0 ? kRevenge : 0;
    if (code == kRevenge)
        if (clBookKeeping* books = clBookKeeping::getInstance())
            books->addGhostRevenge();
    return code;
}
