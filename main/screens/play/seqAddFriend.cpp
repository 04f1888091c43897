// Screen 1-11: the players added to the friend list in the mode just played,
// each shown for 120 frames between a fade in and out; no input.
#include "main/frame/clNPThreadManager.h"
#include "main/link/clNet.h"
#include "main/screens/play/PlayScreenFrame.h"
#include "main/screens/play/PlayScreens.h"
#include "main/workspace/clWorkSpace.h"

#include <array>
#include <cstdio>

namespace {

constexpr int kSoundResultPass = 54;
constexpr int kShownFrames = 120;

struct clArg {
    clArg() {
        clMain& app = nsPlayScreen::app();
        const clWorkSpace& work = *app.getWorkSpace();
        const std::vector<clTargetData*> fresh = work.getPlayerWork().getNewFriend();
        for (const clTargetData* f : fresh) {
            if (count >= 3)
                break;
            clK3V9Card& card = cards[static_cast<std::size_t>(count)];
            card = f->getCard();
            // In a versus the card just raced against is the newer state.
            if (work.isJoinMode())
                if (const clNet* net = app.getNet())
                    for (int id = 0; id < clNet::kCabinets; ++id) {
                        const clK3V9Card& joined = net->getJoinCard(id);
                        if (joined.id_ == card.id_ && joined.hasCard()) {
                            card = joined;
                            std::printf("一致したんで最新の状態に更新 \n");
                        }
                    }
            ++count;
        }
    }
    int count = 0;
    std::array<clK3V9Card, 3> cards;
};
clArg* arg = nullptr;

class clSeqAddFriendThread : public clNPThread {
public:
    clSeqAddFriendThread() { nsPlayScreen::enableMenu(false); }

    void* run(void*) override {
        for (int i = 0; i < arg->count; ++i) {
            nsPlayScreen::fade(0.0f, 1.0f, nsPlayScreen::kFadeSeconds);
            for (int n = 1; n <= kShownFrames; ++n) {
                if (n == 5)
                    nsPlayScreen::oneshot(kSoundResultPass);
                yield();
            }
            nsPlayScreen::fade(1.0f, 0.0f, nsPlayScreen::kFadeSeconds);
            nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
        }
        nsPlayScreen::exit(0);
        return nullptr;
    }
};

} // namespace

int seqAddFriend() {
    tdSequence& seq = nsPlayScreen::seq();
    clArg record;
    arg = &record;
    nsPlayScreen::title("１－１１．友達リストに追加されました表示");
    seq.main().getThreadManager()->createThread<clSeqAddFriendThread>(nullptr, nullptr);
    const int code = seq.run("seqAddFriend");
    arg = nullptr;
    return code;
}
