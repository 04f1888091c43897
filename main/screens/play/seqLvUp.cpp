// Screen 1-3, the level up: the class before the race and the class now, the
// level-up sound at the 101st frame unless skipped; a first press skips to the
// held picture, a second one (or ten seconds) ends the screen.
#include "main/frame/clNPThreadManager.h"
#include "main/screens/play/PlayScreenFrame.h"
#include "main/screens/play/PlayScreens.h"
#include "main/sprite/menu/nsMenuCheck.h"
#include "main/workspace/clWorkSpace.h"
#include "tables/sprite/ImageTables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr int kSoundLevelUp = 52;
constexpr int kSoundFrame = 101;
// The layout animation plays once for this many frames before it holds.
constexpr int kLayoutFrames = 124;
constexpr float kFrame = 1.0f / 60.0f;

struct clArg {
    float limit = 10.0f;
    bool timeOut = true;
    int before = 0;
    int now = 0;
};
clArg* arg = nullptr;

int imageNamed(const std::string& name) {
    for (int i = 0; i < nsImage::kImageFileCount; ++i)
        if (name == ImageFileList[i].file_name_)
            return i;
    return 0;
}

class clSeqLvUpThread : public clNPThread {
public:
    clSeqLvUpThread() { nsPlayScreen::enableMenu(false); }
    ~clSeqLvUpThread() override { nsPlayScreen::enableMenu(false); }

    void yield() override {
        if (!done_ && ++layoutFrames_ >= kLayoutFrames)
            done_ = true;
        if (!done_ && ++counter_ == kSoundFrame)
            nsPlayScreen::oneshot(kSoundLevelUp);
        clNPThread::yield();
    }

    void* run(void*) override {
        nsPlayScreen::fade(0.0f, 1.0f, nsPlayScreen::kFadeSeconds);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
        nsPlayScreen::enableMenu(true);
        float t = arg->limit;
        for (;;) {
            if (nsPlayScreen::switches().decide) {
                if (done_)
                    break;
                done_ = true;
            }
            if (arg->timeOut) {
                t -= kFrame;
                if (!(t > 0.0f))
                    break;
            }
            yield();
        }
        nsPlayScreen::enableMenu(false);
        nsPlayScreen::fade(1.0f, 0.0f, nsPlayScreen::kFadeSeconds);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
        nsPlayScreen::exit(0);
        return nullptr;
    }

private:
    int counter_ = 0;
    int layoutFrames_ = 0;
    bool done_ = false;
};

} // namespace

std::pair<int, int> getFontImageID(int cls) {
    static const std::array<std::pair<int, int>, 47> table = [] {
        std::array<std::pair<int, int>, 47> t{};
        for (int c = 0; c < 47; ++c) {
            const std::string n = std::to_string(47 - c) + ".png";
            t[static_cast<std::size_t>(c)] = {imageNamed("data/sprite/menu_p_lvup_s_" + n),
                                              imageNamed("data/sprite/menu_p_lvup_l_" + n)};
        }
        return t;
    }();
    return table[static_cast<std::size_t>(std::clamp(cls, 0, 46))];
}

int seqLvUp() {
    tdSequence& seq = nsPlayScreen::seq();
    const clPlayerWork& player = seq.main().getWorkSpace()->getPlayerWork();
    clArg record;
    record.timeOut = nsMenuCheck::evtTimeOut();
    record.before = player.getBeforeRaceCard().getClass().get();
    record.now = player.getCard().getClass().get();
    arg = &record;
    nsPlayScreen::title("１－３．レベルアップ画面");
    seq.main().getThreadManager()->createThread<clSeqLvUpThread>(nullptr, nullptr);
    const int code = seq.run("seqLvUp");
    arg = nullptr;
    return code;
}
