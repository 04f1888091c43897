// Screen 4-14: the player's own target record has been made. The car alone,
// a white flash, then the car and its double side by side with the message;
// 300 frames between the fades, no input.
#include "main/frame/clNPThreadManager.h"
#include "main/screens/play/PlayScreenFrame.h"
#include "main/screens/play/PlayScreens.h"

namespace {

constexpr int kSoundCutIn = 33;
constexpr int kShownFrames = 300;
constexpr int kFlashAt = 60;
// The flash plays frames 1..29, then 70..99, once each.
constexpr int kFlashInFrames = 29;
constexpr int kFlashOutFrames = 30;
constexpr int kMessageAt = 130;

class clSeqYourTargetMake : public clNPThread {
public:
    clSeqYourTargetMake() { nsPlayScreen::enableMenu(false); }

    void* run(void*) override {
        nsPlayScreen::fade(0.0f, 1.0f, nsPlayScreen::kFadeSeconds);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
        int state = 0;
        int flashLeft = 0;
        for (int n = 1;;) {
            yield();
            if (flashLeft > 0)
                --flashLeft;
            if (++n > kShownFrames)
                break;
            switch (state) {
            case 0:
                if (n > kFlashAt) {
                    flashLeft = kFlashInFrames;
                    nsPlayScreen::oneshot(kSoundCutIn);
                    state = 1;
                }
                break;
            case 1:
                if (flashLeft == 0) {
                    flashLeft = kFlashOutFrames;
                    state = 2;
                }
                break;
            case 2:
                if (flashLeft == 0)
                    state = 3;
                break;
            case 3:
                if (n > kMessageAt)
                    state = 4;
                break;
            default:
                break;
            }
        }
        nsPlayScreen::fade(1.0f, 0.0f, nsPlayScreen::kFadeSeconds);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
        nsPlayScreen::exit(0);
        return nullptr;
    }
};

} // namespace

int seqYourTargetMake() {
    tdSequence& seq = nsPlayScreen::seq();
    nsPlayScreen::title("４－１４．分身を作成しました表示");
    seq.main().getThreadManager()->createThread<clSeqYourTargetMake>(nullptr, nullptr);
    return seq.run("seqYourTargetMake");
}
