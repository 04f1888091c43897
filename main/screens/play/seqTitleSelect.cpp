// Screen 1-4, the title select: the new titles judged after the race are
// shown, then offered one by one against the title held so far (and a present
// title after them); a choice kept or timed out leaves the title as it was.
// The chosen title is written to the card when the screen has ended.
#include "main/frame/clNPThreadManager.h"
#include "main/link/clNet.h"
#include "main/screens/play/PlayScreenFrame.h"
#include "main/screens/play/PlayScreens.h"
#include "main/sprite/menu/nsMenuCheck.h"
#include "main/workspace/clWorkSpace.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kSoundRank = 48;
constexpr int kDisplayFrames = 600;
constexpr int kGetShown = 200;
constexpr int kRewriteShown = 180;
constexpr float kFrame = 1.0f / 60.0f;

struct clArg {
    int start = 0;
    float limit = 10.0f;
    bool timeOut = true;
    bool presentOffered = false;
    int shown = 0;
    clEffTitleType chosen;
    clEffTitleType present;
    std::wstring classLabel;
    std::vector<clEffTitleType> titles;
    bool changed = false;
};
clArg* arg = nullptr;

class clSeqTitleSelectThread : public clNPThread {
public:
    clSeqTitleSelectThread() { nsPlayScreen::enableMenu(false); }
    ~clSeqTitleSelectThread() override { nsPlayScreen::enableMenu(false); }

    void yield() override {
        if (getActive_ && getCounter_ <= kGetShown) {
            ++getCounter_;
            if (getCounter_ == 65 || (getCounter_ == 90 && arg->shown >= 2) ||
                (getCounter_ == 120 && arg->shown == 3))
                nsPlayScreen::oneshot(kSoundRank);
        }
        if (rewriteActive_ && rewriteCounter_ <= kRewriteShown)
            if (++rewriteCounter_ == 40)
                nsPlayScreen::oneshot(kSoundRank);
        clNPThread::yield();
    }

    void* run(void*) override {
        bool taken = false;
        if (arg->shown >= 1) {
            runGet();
            for (int i = 0; i < arg->shown; ++i)
                if (runSelect() == 0) {
                    arg->chosen = arg->titles[static_cast<std::size_t>(i)];
                    taken = true;
                }
        }
        if (arg->presentOffered && !(arg->present == arg->chosen) && runSelect() == 0) {
            arg->chosen = arg->present;
            taken = true;
        }
        if (taken) {
            arg->changed = true;
            runRewrite();
        }
        nsPlayScreen::exit(0);
        return nullptr;
    }

    void runGet() { runShown(getActive_, getCounter_, kGetShown); }

    // One choice: row 0 takes the offered title, row 1 keeps; a time-out keeps.
    int runSelect() {
        int row = arg->start;
        float t = arg->limit;
        nsPlayScreen::fade(0.0f, 1.0f, nsPlayScreen::kFadeSeconds);
        nsPlayScreen::enableMenu(true);
        for (;;) {
            const stMenuSwitches sw = nsPlayScreen::switches();
            bool decided = false;
            if (sw.back)
                row = 0;
            else if (sw.on)
                row = 1;
            else if (sw.decide)
                decided = true;
            if (!decided && arg->timeOut) {
                t -= kFrame;
                if (t < 0.0f) {
                    row = 1;
                    decided = true;
                }
            }
            if (decided)
                break;
            yield();
        }
        nsPlayScreen::enableMenu(false);
        nsPlayScreen::oneshot(nsPlayScreen::kSoundSelect);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kAfterDecideFrames);
        nsPlayScreen::fade(1.0f, 0.0f, nsPlayScreen::kFadeSeconds);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
        return row;
    }

    void runRewrite() { runShown(rewriteActive_, rewriteCounter_, kRewriteShown); }

private:
    // Shows one notice: the first decide skips its counter to `shown`, the next
    // (or the display time running out) closes it.
    void runShown(bool& active, int& shownCounter, int shown) {
        nsPlayScreen::fade(0.0f, 1.0f, nsPlayScreen::kFadeSeconds);
        active = true;
        shownCounter = 0;
        nsPlayScreen::enableMenu(true);
        for (int counter = kDisplayFrames;;) {
            if (nsPlayScreen::switches().decide) {
                if (shownCounter < shown)
                    shownCounter = shown;
                else
                    break;
            }
            if (arg->timeOut && --counter == 0)
                break;
            yield();
        }
        closePhase();
        active = false;
    }

    void closePhase() {
        nsPlayScreen::enableMenu(false);
        nsPlayScreen::fade(1.0f, 0.0f, nsPlayScreen::kFadeSeconds);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
    }

    bool getActive_ = false;
    int getCounter_ = 0;
    bool rewriteActive_ = false;
    int rewriteCounter_ = 0;
};

} // namespace

int seqTitleSelect() {
    tdSequence& seq = nsPlayScreen::seq();
    clMain& app = seq.main();
    clWorkSpace& work = *app.getWorkSpace();
    clK3V9Card& card = work.getPlayerWork().getCard();
    clArg record;
    record.timeOut = nsMenuCheck::evtTimeOut();
    record.presentOffered = card.hasPresentTitle() && card.overhaul_.get() > 59 && card.renewal_.get() != 0;
    record.titles = work.getNewTitle();
    record.shown = std::min(3, static_cast<int>(record.titles.size()));
    record.chosen = card.title_;
    record.present = card.getPresentTitle();
    for (const char* c = card.getClassStr(); c && *c; ++c)
        record.classLabel += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    record.classLabel += L"級";
    arg = &record;
    nsPlayScreen::title("１－４．共通称号画面");
    app.getThreadManager()->createThread<clSeqTitleSelectThread>(nullptr, nullptr);
    const int code = seq.run("seqTitleSelect");
    arg = nullptr;
    card.title_ = record.chosen;
    if (record.changed)
        if (clNet* net = app.getNet())
            net->sendJoinCard(card);
    return code;
}
