// Screen 1-1, the time of day select: morning or night for the coming race
// and, for the track chooser, the race track from the card's music disc. In a
// versus each cabinet votes; the majority of the votes it received decides
// (ties go to morning), after waiting a bounded time for the others.
#include "main/car/StoryData.h"
#include "main/frame/clNPThreadManager.h"
#include "main/io/clKickback.h"
#include "main/link/clNet.h"
#include "main/screens/play/PlayScreenFrame.h"
#include "main/screens/play/PlayScreens.h"
#include "main/sprite/menu/nsMenuCheck.h"
#include "main/workspace/clWorkSpace.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr int kFirstWaitFrames = 30;
constexpr int kLongWaitCounter = 3600;

struct stEntry {
    bool present = false;
    int id = 0;
    int choice = 0;
    bool decided = false;
};

struct clArg {
    int initial = 0;
    int chosen = 0;
    int track = 0;
    bool decided = false;
    float limit = 15.0f;
    bool timeOut = true;
    bool versus = false;
    bool chooser = true;
    int disc = 0;
    std::vector<int> joinList;
    std::array<stEntry, 4> entries{};
};
clArg* arg = nullptr;

class clSeqStdDayTimeSelectThread : public clNPThread {
public:
    clSeqStdDayTimeSelectThread() { nsPlayScreen::enableMenu(false); }
    ~clSeqStdDayTimeSelectThread() override {
        nsPlayScreen::enableMenu(false);
        if (clKickback* ffb = clKickback::getInstance())
            ffb->setLampView(0);
    }

    bool enmWaitSelect() const {
        return std::any_of(arg->entries.begin(), arg->entries.end(),
                           [](const stEntry& e) { return e.present && !e.decided; });
    }

    // The majority of the votes: night only when it has strictly more.
    int enmGetSelect(int own) const {
        int night = own == 1 ? 1 : 0;
        int morning = own == 1 ? 0 : 1;
        for (const stEntry& e : arg->entries)
            if (e.present)
                (e.choice == 1 ? night : morning) += 1;
        return night > morning ? 1 : 0;
    }

    void bgmInit(const clWorkSpace& work) {
        if (work.isStoryMode()) {
            const clEffStoryType story(work.getStorySelect());
            int track = story.getBgm(0, arg->disc);
            if (track == -1)
                track = story.getBgm(1, arg->disc);
            index_ = nsMenuCheck::getBgmSelectIdx(arg->disc, static_cast<nsAudio::emBgmType>(track));
        } else {
            index_ = nsMenuCheck::getBgmSelect1st(arg->disc);
        }
        arg->track = nsMenuCheck::getBgmSelectId(arg->disc, index_);
        arg->track = nsMenuCheck::getBgmSelectId(arg->disc, index_);
    }

    void bgmUpdate(const stMenuSwitches& sw) {
        if (!sw.view)
            return;
        index_ = nsMenuCheck::getBgmSelectNext(arg->disc, index_);
        arg->track = nsMenuCheck::getBgmSelectId(arg->disc, index_);
    }

    // This cabinet's choice out, the others' in.
    void exchange() {
        clNet* net = nsPlayScreen::app().getNet();
        if (!net)
            return;
        net->setJoinDayTime(arg->chosen, arg->decided);
        net->setJoinBgm(arg->track);
        for (std::size_t k = 0; k < arg->joinList.size() && k < arg->entries.size(); ++k) {
            stEntry& e = arg->entries[k];
            net->getJoinDayTime(arg->joinList[k], e.choice, e.decided);
        }
    }

    void* run(void*) override {
        clWorkSpace& work = *nsPlayScreen::app().getWorkSpace();
        int position = arg->initial;
        if (arg->chooser) {
            bgmInit(work);
            if (clKickback* ffb = clKickback::getInstance())
                ffb->setLampView(1);
        }
        nsPlayScreen::fade(0.0f, 1.0f, nsPlayScreen::kFadeSeconds);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
        nsPlayScreen::enableMenu(true);
        clSpinChoice choice(2, position, arg->limit, arg->timeOut);
        for (;;) {
            arg->chosen = choice.index();
            if (arg->versus)
                exchange();
            const stMenuSwitches sw = nsPlayScreen::switches();
            const bool decided = choice.step(sw);
            if (arg->chooser)
                bgmUpdate(sw);
            yield();
            if (decided)
                break;
        }
        arg->decided = true;
        arg->chosen = position = choice.index();
        nsPlayScreen::enableMenu(false);
        if (arg->versus) {
            if (enmWaitSelect()) {
                nsPlayScreen::oneshot(nsPlayScreen::kSoundSelect);
                for (int i = 0; i < kFirstWaitFrames; ++i) {
                    exchange();
                    if (!enmWaitSelect())
                        break;
                    yield();
                }
            }
            for (int counter = kLongWaitCounter; enmWaitSelect() && --counter > 0;) {
                exchange();
                yield();
            }
            position = enmGetSelect(position);
        }
        nsPlayScreen::oneshot(nsPlayScreen::kSoundSelect);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kAfterDecideFrames);
        nsPlayScreen::fade(1.0f, 0.0f, nsPlayScreen::kFadeSeconds);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
        arg->chosen = position;
        nsPlayScreen::exit(0);
        return nullptr;
    }

private:
    int index_ = 0;
};

int runDayTime(bool versus) {
    tdSequence& seq = nsPlayScreen::seq();
    clMain& app = seq.main();
    clWorkSpace& work = *app.getWorkSpace();
    clNet* net = app.getNet();
    clArg record;
    record.versus = versus;
    record.timeOut = nsMenuCheck::evtTimeOut();
    if (work.isStoryMode())
        record.initial = clEffStoryType(work.getStorySelect()).getDefaultDayTime() ? 1 : 0;
    record.chosen = record.initial;
    record.disc = std::clamp(static_cast<int>(work.getPlayerWork().getCard().disc_.get()), 0, 2);
    if (versus && net) {
        record.joinList = net->getJoinList();
        const int self = net->getPcbId();
        record.chooser = !record.joinList.empty() && record.joinList.front() == self;
        for (std::size_t k = 0; k < record.joinList.size() && k < record.entries.size(); ++k)
            if (record.joinList[k] != self)
                record.entries[k] = {true, record.joinList[k], 0, false};
    }
    arg = &record;
    nsPlayScreen::title("１－１．時間帯選択画面");
    app.getThreadManager()->createThread<clSeqStdDayTimeSelectThread>(nullptr, nullptr);
    const int code = seq.run(versus ? "seqJoinDayTimeSelect" : "seqStdDayTimeSelect");
    arg = nullptr;
    work.setDayTimeSelect(record.chosen);
    work.setRaceBgm(record.track);
    if (net) {
        net->setJoinDayTime(record.chosen, record.decided);
        if (record.chooser)
            net->setJoinBgm(record.track);
    }
    return code;
}

} // namespace

int seqStdDayTimeSelect() {
    return runDayTime(false);
}

int seqJoinDayTimeSelect() {
    return runDayTime(true);
}
