// The chains of the game modes: story, time attack, Ten, target and versus.
#include "main/app/chain/Chains.h"
#include "main/frame/ChainSupport.h"

#include "main/car/CarModelData.h"
#include "main/car/MenuUtil.h"
#include "main/car/StoryData.h"
#include "main/car/TimeAttackTenData.h"
#include "main/card/device/clCardDeviceGameAutoService.h"
#include "main/card/device/clCardDeviceGameService.h"
#include "main/screens/attract/AttractScreens.h"
#include "main/screens/card/CardScreens.h"
#include "main/screens/mode/ModeScreens.h"
#include "main/screens/play/PlayScreens.h"
#include "main/screens/race/RaceScreens.h"
#include "main/screens/target/TargetScreens.h"
#include "main/target_data/clTargetDataManager.h"

#include <algorithm>
#include <string>

using namespace nsChain;

namespace {

enum : int {
    kBack = 4,
    kTimeUp = 5,
    kJoinUnlink = 32,
    kSearchFriend = 34,
    kSearchLevel = 35,
    kSearchRevenge = 36,
    kSearchName = 37,
    kSearchHistory = 38,
    kSearchAgain = 39,
    kBought = 43,
    kNotBought = 44,
    kCannotIssue = 45,
    kContinue = 56,
    kNoContinue = 57,
};

constexpr int kMusicModeSelect = 40;
constexpr int kMusicTutorial = 41;
constexpr int kMusicResult = 43;
constexpr int kMusicStoryResult = 100;
constexpr int kChampionLevel = 10;
constexpr int kLastEpisode = 79;
constexpr int kPartKindWheel = 0;
constexpr int kPartKindSkipChange = 8;
constexpr int kDressUpPrizeLimit = 47;

// Steps 1 and 2 of the result tail.
int levelAndTitle() {
    if (player().getBeforeRaceCard().getClass().get() != card().getClass().get()) {
        const int r = seqLvUp();
        if (r != 0)
            return r;
        net().sendJoinCard(card());
    }
    const bool presentTitle =
        card().renewal_.get() != 0 && card().overhaul_.get() >= 60 && card().hasPresentTitle();
    if (work().hasNewTitle() || presentTitle) {
        const int r = seqTitleSelect();
        if (r != 0)
            return r;
        net().sendJoinCard(card());
    }
    return 0;
}

// Returns 57 when the card has no plays left, else the continue question.
int commonEnd() {
    if (card().overhaul_.get() < 1)
        return kNoContinue;
    return seqContinue();
}

// A tuning above 20 asks for the balance of the two levels.
int tuningCheck() {
    if (card().car_.getTunePower().get() + card().car_.getTuneHandling().get() > 20) {
        const int r = seqCarSetting();
        if (r != 0)
            return r;
        net().sendJoinCard(card());
    }
    return 0;
}

void afterRace(int music) {
    work().judgeTitle(nullptr);
    net().setJoinList({});
    if (!work().isPlayResultBgm())
        playMusic(music, true);
}

void sendTargetWithoutTrails() {
    clTargetData copy = work().getTarget();
    for (int area = 0; area < clTargetData::kAreas; ++area)
        copy.clrTrail(clEffAreaType(area));
    net().sendTarget(copy, -1, false);
}

// The before-mode card has not yet played target mode (its tutorial not seen).
bool tutorialNotSeen() {
    return player().getBeforeModeCard().target_play_count_.get() == 0;
}

bool hasCardDevice() {
    return !app().getTestMode()->isWithOutCardDevice();
}

} // namespace

int checkStroyExtra() {
    (void)work().getStorySelect();
    return 0;
}

int mseqLevelTitle() {
    return levelAndTitle();
}

int mseqLevelTitleMileage() {
    int r = levelAndTitle();
    if (r != 0)
        return r;
    net().sendJoinCard(card());
    return seqMileageResult();
}

int mseqStory() {
    clTargetDataManager::getInstance();
    work().setStorySeqTime(20.0f);
    int r = 0;
    do {
        r = seqStEnemyLevelSelect();
        if (r != 0 && r != kTimeUp)
            return r;
        r = seqStEnemyCharaSelect();
    } while (r == kBack);
    if (r != 0)
        return r;

    const clEffStoryType episode(std::clamp(work().getStorySelect(), 0, 80));
    work().setDayTimeSelect(episode.getDefaultDayTime() ? 1 : 0);
    int bgm = episode.getBgm(0, card().disc_.get());
    if (bgm == -1)
        bgm = episode.getBgm(1, card().disc_.get());
    work().setRaceBgm(bgm);

    if (card().getStoryClearLoop() != 0 && (r = seqStdDayTimeSelect()) != 0)
        return r;
    if ((r = tuningCheck()) != 0)
        return r;
    if ((r = seqCardErrorCheck()) != 0)
        return r;
    stopMusic();
    if ((r = seqStEnemyInformation()) != 0)
        return r;
    if ((r = seqRaceStory()) != 0)
        return r;
    afterRace(kMusicStoryResult);

    if (!work().isRetire() && !work().isTimeUp()) {
        if (get_wk_s()->flagByte != 0) {
            if ((r = seqStTune()) != 0)
                return r;
            if ((r = seqStTuneEff()) != 0)
                return r;
        }
        if (work().getRank() == 0) {
            if ((r = seqStPoem()) != 0)
                return r;
            if (episode.index_ == kLastEpisode) {
                log() << "◆◆◆ 80話クリア" << std::endl;
                if ((r = seqRaceEnding()) != 0)
                    return r;
                playMusic(kMusicResult, true);
            }
            const clK3V9Card& before = player().getBeforeRaceCard();
            log() << "◆◆◆ before_card.getStoryClearLoop() : " << before.getStoryClearLoop() << std::endl;
            if (before.getStoryClearLoop() == 0 && (r = seqStStoryModeClearBonus()) != 0)
                return r;
            const int noLose = card().has_story_nolose_point_ ? 1 : 0;
            const int lost = before.has_story_lose_ ? 1 : 0;
            log() << "◆◆◆ card.hasStoryNoLosePoint() : " << noLose << std::endl;
            log() << "◆◆◆ before_card.hasStoryLose() : " << lost << std::endl;
            if (noLose == 0 && lost == 0) {
                card().has_story_nolose_point_ = true;
                if ((r = seqStUndefeatedBonus()) != 0)
                    return r;
            }
        }
    }
    if ((r = mseqLevelTitleMileage()) != 0)
        return r;

    clCardDeviceGameService* const service = teSingleton<clCardDeviceGameService>::sm_instance;
    if (service && !service->isEmptyDispenser() && hasCardDevice() && !card().hasCard()) {
        r = seqCardBuySelect();
        if (r == kBought) {
            const clK3V9Card kept = card();
            player().createCard(false);
            const clEffIdType newId = card().id_;
            card() = kept;
            card().id_ = newId;
            if ((r = seqCardNameSelect()) != 0)
                return r;
            player().createTarget();
            clTargetData& target = player().getTarget();
            target.save("");
            clTargetData copy = target;
            net().sendTarget(copy, -1, false);
            card().overhaul_ = static_cast<signed char>(std::clamp(card().overhaul_.get() - 1, 0, 61));
            if ((r = seqCardDispAll()) != 0)
                return r;
            if (clCardDeviceGameAutoService* autoService =
                    teSingleton<clCardDeviceGameAutoService>::sm_instance)
                autoService->request(card(), -1, false);
        } else if (r != kNotBought && r != kCannotIssue) {
            return r;
        }
    }
    if (card().overhaul_.get() > 0)
        return seqContinue();
    r = seqCardErrorCheck();
    return r != 0 ? r : kNoContinue;
}

int mseqTimeAttack() {
    work().setTaOtherCar(false);
    int r = 0;
    if (card().hasCard() && (r = seqTaModeSelect()) != 0)
        return r;
    card().car_.fixed_tune_ = !work().isTaMyCar();
    if ((r = seqTaCourseSelect(-1.0f)) != 0)
        return r;
    auto leave = [](int code) {
        card().car_.fixed_tune_ = false;
        return code;
    };
    if ((r = seqStdDayTimeSelect()) != 0)
        return leave(r);
    if ((r = tuningCheck()) != 0)
        return leave(r);
    // The card error check leaves the other-car flag as it is.
    if ((r = seqCardErrorCheck()) != 0)
        return r;
    stopMusic();
    if ((r = seqTaCourseDecide()) != 0)
        return leave(r);
    if ((r = seqRaceTimeAttack()) != 0)
        return leave(r);
    card().car_.fixed_tune_ = false;
    afterRace(kMusicResult);
    if ((r = mseqLevelTitleMileage()) != 0)
        return leave(r);
    return leave(commonEnd());
}

int mseqTen() {
    work().setTenSeqTime(30.0f);
    work().setTen31Mode(false);
    int r = 0;
    for (;;) {
        r = seqTenCourseSelect(-1.0f);
        if (r == kTimeUp) {
            int level = 0;
            for (int i = 0; i < 8; ++i) {
                if (card().getTenResult(work().getTenCourseSelect(), i) == 0) {
                    level = i;
                    break;
                }
            }
            work().setTenLevelSelect(level);
            break;
        }
        if (r != 0)
            return r;
        r = seqTenLevelSelect();
        if (r == kBack)
            continue;
        if (r != 0)
            return r;
        break;
    }
    if ((r = tuningCheck()) != 0)
        return r;
    if (work().isTen31Mode())
        work().setRaceBgm(getTenRoundBgm31(0));
    else
        work().setRaceBgm(
            getTenRoundBgm10(static_cast<signed char>(std::clamp(work().getTenLevelSelect(), 0, 9)), 0));
    if ((r = seqCardErrorCheck()) != 0)
        return r;
    stopMusic();
    if ((r = seqTenLoadDisp()) != 0)
        return r;
    if ((r = seqRaceTen()) != 0)
        return r;
    afterRace(kMusicResult);
    if (!work().isRetire() && !work().isTimeUp() && !work().isTen31Mode() && (r = seqTenClearLevel()) != 0)
        return r;
    if ((r = mseqLevelTitleMileage()) != 0)
        return r;
    return commonEnd();
}

namespace {

// The rival choice of the name search; `back` is what 4 does.
enum class emRival { kDone, kBack, kReturn };

emRival rivalByName(int& code) {
    for (;;) {
        int r = seqTgRivalSelectSearchName();
        if (r == kBack)
            return emRival::kBack;
        if (r == kTimeUp) {
            code = 0;
            return emRival::kReturn;
        }
        if (r != 0) {
            code = r;
            return emRival::kReturn;
        }
        log() << "[seq] ８－９－１" << std::endl;
        r = seqTgCourseSelect8_9_1();
        if (r == kBack)
            continue;
        if (r == kTimeUp) {
            code = 0;
            return emRival::kReturn;
        }
        if (r != 0) {
            code = r;
            return emRival::kReturn;
        }
        work().setTargetNameSelectFriendPoint(true);
        code = 0;
        return emRival::kReturn;
    }
}

} // namespace

int mseqTargetSearchCardName() {
    log() << "８－(Ｂ)" << std::endl;
    work().setTargetSeqTime(99.0f);
    work().setTargetSearchNameSelect(std::wstring(5, L'\u3000'));
    work().setTargetSearchNameSelectByNumber(false);
    work().setRandomTarget();
    int code = 0;
    bool nameEntry = !player().getTarget().hasSearchName();
    for (;;) {
        if (!nameEntry) {
            // The name search kind: a new name or the history.
            const int r = seqTgNameSearchTypeSelect();
            if (r == 0 || r == kTimeUp)
                return 0;
            if (r == kSearchName) {
                nameEntry = true;
                continue;
            }
            if (r != kSearchHistory)
                return r;
            log() << "[seq] 分岐 ８－７" << std::endl;
            for (;;) {
                const int h = seqTgCardNameSelectHistory();
                if (h == kBack) {
                    work().setTargetSearchNameSelect(std::wstring());
                    break;
                }
                if (h == kTimeUp)
                    return 0;
                if (h != 0)
                    return h;
                std::vector<clTargetData*> matches =
                    clTargetDataManager::getInstance()->get(work().getTargetSearchNameSelect());
                if (matches.size() > 10)
                    matches.resize(10);
                if (matches.empty())
                    return 0;
                work().setTargetList(matches);
                const emRival choice = rivalByName(code);
                if (choice == emRival::kBack)
                    continue;
                return code;
            }
            if (!player().getTarget().hasSearchName())
                nameEntry = true;
            continue;
        }
        // The name entry.
        const int r = seqTgCardNameSelect();
        if (r == kTimeUp)
            return 0;
        if (r != 0)
            return r;
        const emRival choice = rivalByName(code);
        if (choice == emRival::kBack) {
            log() << "[seq] 分岐 ８－６" << std::endl;
            work().setTargetSearchNameSelect(std::wstring());
            continue;
        }
        return code;
    }
}

int mseqTarget(bool revenge) {
    clTargetDataManager* const targets = clTargetDataManager::getInstance();
    work().setTarget((*targets)[clEffIdType(0)]);
    work().setTargetNameSelectFriendPoint(false);
    work().setTargetRevenge(false);
    int r = 0;
    bool search = !revenge;
    if (!revenge) {
        if (tutorialNotSeen() && work().isTargetFirstPlay()) {
            playMusic(kMusicTutorial, true);
            r = seqTgTutorial();
            playMusic(kMusicModeSelect, true);
            if (r != 0)
                return r;
            work().setTargetFirstPlay(false);
        }
    } else {
        work().setTargetRevenge(true);
        // The selected area lives on the store's own records; copies do not carry it.
        const std::vector<clTargetData*> records = player().getTarget().getRevengeTargetList();
        work().setTargetList(records);
        if (!records.empty())
            work().setTarget(*records.front());
        work().setTargetAreaSelect(std::clamp(records.empty() ? 0 : records.front()->getArea(), 0, 5));
    }
    for (;;) {
        if (search) {
            for (;;) {
                targets->update(0);
                work().setTargetNameSelectFriendPoint(false);
                net().sendCrownLockListRequest(6);
                r = seqTgSearchTypeSelect();
                switch (r) {
                case kSearchFriend:
                    log() << "[seq] 分岐 ８－２３" << std::endl;
                    r = seqTgRivalSelectFriend();
                    if (r == kSearchAgain)
                        continue;
                    if (r != 0)
                        return r;
                    if (work().getTargetSelect() != 0)
                        r = seqTgCourseSelect8_24();
                    break;
                case kSearchLevel:
                    log() << "[seq] 分岐 ８－２" << std::endl;
                    if ((r = seqTgLevelSelect()) != 0)
                        return r;
                    if (work().getTargetLevelSelect() == kChampionLevel) {
                        log() << "[seq] 分岐 ８－３－３" << std::endl;
                        r = seqTgRivalSelectChampion();
                    } else {
                        log() << "[seq] 分岐 ８－３" << std::endl;
                        if ((r = seqTgCourseSelect(-1.0f)) != 0)
                            return r;
                        r = seqTgRivalSelect();
                    }
                    break;
                case kSearchRevenge:
                    log() << "[seq] 分岐 ８－４" << std::endl;
                    r = seqTgRevengeSelect();
                    break;
                case kSearchName:
                    log() << "[seq] 分岐 (Ｂ)" << std::endl;
                    r = mseqTargetSearchCardName();
                    break;
                default:
                    return r;
                }
                if (r == kSearchAgain)
                    continue;
                if (r != 0)
                    return r;
                break;
            }
        }
        // The check.
        if (work().getTarget().getId() == clEffIdType(0))
            work().setRandomTarget();
        targets->update(0);
        work().setTargetChallengeCrown(false);
        const int area = std::clamp(work().getTargetAreaSelect(), 0, 5);
        if (work().getTarget().hasCrown(clEffAreaType(area)) && !net().isCrownLock(area, net().getPcbId())) {
            r = seqTgCrownLock();
            if (r == kSearchAgain) {
                search = true;
                continue;
            }
            if (r != 0)
                return r;
        }
        break;
    }
    const int area = std::clamp(work().getTargetAreaSelect(), 0, 5);
    work().setTargetChallengeCrown(work().getTarget().hasCrown(clEffAreaType(area)));
    sendTargetWithoutTrails();

    if ((r = seqTgRivalDataDisp()) != 0 || (r = seqStdDayTimeSelect()) != 0 || (r = tuningCheck()) != 0)
        return r;
    stopMusic();
    if ((r = seqTgMatchingInformation()) != 0 || (r = seqCardErrorCheck()) != 0 || (r = seqTgLoad()) != 0 ||
        (r = seqRaceTarget()) != 0)
        return r;
    afterRace(kMusicResult);

    if (!work().isRetire()) {
        stMenuWork* const wk = get_wk_s();
        if (wk->flag != 0) {
            if (card().car_.dress_x_.get() < kDressUpPrizeLimit) {
                if ((r = seqTgPartsGet()) != 0)
                    return r;
            } else {
                if ((r = seqTgDressUpPartsSelect()) != 0)
                    return r;
                const stCarModelData* model = get_car_model_data(card().car_.car_.get());
                if (wk->kind == kPartKindWheel && model && model->partsGroup == 0 &&
                    (r = seqTgWheelMakerSelect()) != 0)
                    return r;
            }
            if (wk->kind != kPartKindSkipChange) {
                if ((r = seqTgChangeParts()) != 0 || (r = seqTgWearParts()) != 0)
                    return r;
            }
            net().sendJoinCard(card());
        }
        if (player().hasNewCrown() && (r = seqTgCrownGet()) != 0)
            return r;
    }
    if (player().hasNewFriend() && (r = seqAddFriend()) != 0)
        return r;
    if (tutorialNotSeen() && (r = seqTgTutorialDressUp()) != 0)
        return r;
    if ((r = mseqLevelTitleMileage()) != 0)
        return r;
    return commonEnd();
}

int mseqJoin(bool continued) {
    clLog& l = log();
    l << "[mseqJoin] 乱入対戦端末 ";
    for (int id : net().getJoinList())
        l << id << " ";
    l << std::endl;
    if (net().getJoinCount() < 2) {
        net().setJoinUnlink(true);
        return kJoinUnlink;
    }
    net().sendJoinCard(card());
    net().sendTestModeSetting();
    int r = 0;
    if (!continued && (r = seqJoNewChallenger()) != 0)
        return r;
    if ((r = seqJoWait(257)) != 0)
        return r;
    net().setJoinContinue(false, false);
    playMusic(kMusicModeSelect, true);
    if ((r = seqJoCourseSelect()) != 0 || (r = seqJoStartRamp()) != 0 || (r = seqJoinDayTimeSelect()) != 0 ||
        (r = seqJoWait(261)) != 0 || (r = tuningCheck()) != 0 || (r = seqJoWait(262)) != 0)
        return r;
    stopMusic();
    if ((r = seqJoCourseDecide()) != 0)
        return r;
    const bool leader = net().getJoinLeader() == net().getPcbId();
    if (net().isJoinNoJoin() && leader) {
        r = seqJoinModeSelectWait();
        if (r != 0) {
            net().sendJoinSelectEnd(-1);
            return r;
        }
    }
    if ((r = seqJoWait(263)) != 0)
        return r;
    if (net().isJoinNoJoin()) {
        net().sendJoinEnable(false);
        if ((r = seqJoWait(264)) != 0)
            return r;
        if (leader)
            net().sendJoinSelectEnd(-1);
    }
    if ((r = seqJoMatchingInformation()) != 0 || (r = seqRaceJoin()) != 0)
        return r;
    afterRace(kMusicResult);
    if (card().join_star_count_.get() != player().getBeforeRaceCard().join_star_count_.get() &&
        (r = seqJoStarGet()) != 0)
        return r;
    if (player().hasNewFriend() && (r = seqAddFriend()) != 0)
        return r;
    if ((r = mseqLevelTitle()) != 0)
        return r;

    if (net().isWinsAndRemains()) {
        if (work().getRank() == 0) {
            net().setJoinContinue(true, true);
            return seqJoinMileageResult();
        }
        if ((r = seqMileageResult()) != 0)
            return r;
        if (card().overhaul_.get() < 1) {
            net().setJoinContinue(false, true);
            net().setJoinState(clNet::kJoinStateIdle);
        } else {
            const unsigned flags = net().getJoinPlayFlag(net().getPcbId());
            bool someoneLeft = false;
            for (int i = 0; i < clNet::kCabinets; ++i)
                if ((flags & (1u << i)) && !net().getJoinPriority(i) && net().isConnect(i))
                    someoneLeft = true;
            if (someoneLeft) {
                r = seqJoinContinue();
                if (r != kJoinUnlink)
                    return r;
                bool first = false;
                bool second = false;
                net().getJoinContinue(net().getPcbId(), first, second);
                if (first && second)
                    return kJoinUnlink;
            }
        }
    } else if ((r = seqMileageResult()) != 0) {
        return r;
    }
    return kNoContinue;
}
