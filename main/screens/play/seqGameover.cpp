// Screen 10-3, the game over, and the maker logo after it.
#include "main/bookkeeping/clBookKeeping.h"
#include "main/frame/clNPThreadManager.h"
#include "main/frame/clWatchThreads.h"
#include "main/screens/play/PlayScreenFrame.h"
#include "main/screens/play/PlayScreens.h"

namespace {

constexpr int kGameoverFrames = 180;
constexpr float kLogoFadeSeconds = 0.2f;
constexpr int kLogoFadeFrames = 12;
constexpr int kLogoFrames = 119;

class clSeqGameoverThread : public clNPThread {
public:
    clSeqGameoverThread() {
        // The play time goes to the totals and the bookkeeping is saved.
        if (clBookKeeping* books = clBookKeeping::getInstance())
            books->gameOver();
    }
    void* run(void*) override {
        nsPlayScreen::fade(1.0f, 1.0f, 0.0f);
        nsPlayScreen::waitFrames(*this, kGameoverFrames);
        nsPlayScreen::fade(1.0f, 0.0f, nsPlayScreen::kFadeSeconds);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
        nsPlayScreen::exit(0);
        return nullptr;
    }
};

class clSeqGameoverLogoThread : public clNPThread {
public:
    void* run(void*) override {
        nsPlayScreen::fade(0.0f, 1.0f, kLogoFadeSeconds);
        nsPlayScreen::waitFrames(*this, kLogoFrames);
        nsPlayScreen::fade(1.0f, 0.0f, kLogoFadeSeconds);
        nsPlayScreen::waitFrames(*this, kLogoFadeFrames);
        nsPlayScreen::exit(0);
        return nullptr;
    }
};

} // namespace

int seqGameover() {
    tdSequence& seq = nsPlayScreen::seq();
    nsPlayScreen::title("１０－３．ゲームオーバー画面");
    seq.main().getThreadManager()->createThread<clSeqGameoverThread>(nullptr, nullptr);
    return seq.run("seqGameover");
}

int seqGameoverLogo() {
    tdSequence& seq = nsPlayScreen::seq();
    nsPlayScreen::title("制作・著作者表示");
    clNPThreadManager* const pool = seq.main().getThreadManager();
    pool->createThread<clSeqGameoverLogoThread>(nullptr, nullptr);
    pool->createThread<clPlayCheckThread>(nullptr, nullptr);
    return seq.run("seqGameoverLogo");
}
