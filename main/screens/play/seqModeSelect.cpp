// Screen 4-11, the game mode select: story, target (with a card only), Ten
// and time attack on a spin box that decides by itself after 15 seconds.
#include "main/frame/clNPThreadManager.h"
#include "main/screens/play/PlayScreenFrame.h"
#include "main/screens/play/PlayScreens.h"
#include "main/workspace/clWorkSpace.h"

namespace {

struct clArg {
    tdSequence* seq = nullptr;
    int start = 0;
    int chosen = 0;
    float limit = 15.0f;
    bool timeOut = true;
    bool hasCard = false;
};
clArg* arg = nullptr;

class clSeqModeSelectThread : public clNPThread {
public:
    clSeqModeSelectThread() { nsPlayScreen::enableMenu(false); }
    ~clSeqModeSelectThread() override { nsPlayScreen::enableMenu(false); }

    void* run(void*) override {
        nsPlayScreen::fade(0.0f, 1.0f, nsPlayScreen::kFadeSeconds);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
        nsPlayScreen::enableMenu(true);
        clSpinChoice choice(arg->hasCard ? 4 : 3, arg->start, arg->limit, arg->timeOut);
        while (!choice.step(nsPlayScreen::switches()))
            yield();
        nsPlayScreen::enableMenu(false);
        nsPlayScreen::oneshot(nsPlayScreen::kSoundSelect);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kAfterDecideFrames);
        nsPlayScreen::fade(1.0f, 0.0f, nsPlayScreen::kFadeSeconds);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
        arg->chosen = choice.index();
        nsPlayScreen::exit(0);
        return nullptr;
    }
};

} // namespace

int modeCodeOf(int index, bool hasCard) {
    static const int withCard[4] = {clWorkSpace::kModeStory, clWorkSpace::kModeTarget, clWorkSpace::kModeTen,
                                    clWorkSpace::kModeTimeAttack};
    static const int withoutCard[3] = {clWorkSpace::kModeStory, clWorkSpace::kModeTen,
                                       clWorkSpace::kModeTimeAttack};
    if (hasCard)
        return withCard[index < 0 ? 0 : (index > 3 ? 3 : index)];
    return withoutCard[index < 0 ? 0 : (index > 2 ? 2 : index)];
}

int seqModeSelect() {
    tdSequence& seq = nsPlayScreen::seq();
    clWorkSpace& work = *seq.main().getWorkSpace();
    clArg record;
    record.seq = &seq;
    record.hasCard = work.getPlayerWork().getCard().hasCard();
    arg = &record;
    nsPlayScreen::title("４－１１．ゲームモード選択画面");
    seq.main().getThreadManager()->createThread<clSeqModeSelectThread>(nullptr, nullptr);
    int code = seq.run("seqModeSelect");
    arg = nullptr;
    if (code == 0)
        code = modeCodeOf(record.chosen, record.hasCard);
    work.setModeSelect(code);
    return code;
}
