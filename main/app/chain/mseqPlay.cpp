// One credit: the play chain, card entry and the mode loop.
#include "main/app/chain/Chains.h"
#include "main/frame/ChainSupport.h"

#include "main/audio/SND.h"
#include "main/bookkeeping/clBookKeeping.h"
#include "main/car/nsCarParts.h"
#include "main/card/GetClass.h"
#include "main/card/device/clCardDeviceGameAutoService.h"
#include "main/io/clCoin.h"
#include "main/io/clKickback.h"
#include "main/io/clMenuInput.h"
#include "main/io/clSystemZub.h"
#include "main/screens/card/CardScreens.h"
#include "main/screens/mode/ModeScreens.h"
#include "main/screens/play/PlayScreens.h"
#include "main/sprite/clFader.h"
#include "main/target_data/clTargetDataManager.h"

#include <algorithm>
#include <cstdint>

using namespace nsChain;

namespace {

enum : int {
    kTimeUp = 5,
    kJoinUnlink = 32,
    kCard = 40,
    kBuy = 41,
    kNoCard = 42,
    kBought = 43,
    kNotBought = 44,
    kCannotIssue = 45,
    kRenew = 46,
    kDeclineRenew = 47,
    kCannotRenew = 48,
    kStory = 49,
    kTarget = 50,
    kTen = 51,
    kTimeAttack = 52,
    kModeJoin = 53,
    kRevenge = 54,
    kContinue = 56,
    kNoContinue = 57,
    kMake600 = 271,
    kEject600a = 272,
    kEject600b = 273,
    kTakeOver = 277,
    kTakeOverNamed = 278,
    kEjectOldA = 279,
    kEjectOldB = 280,
};

constexpr int kMusicCardEntry = 42;
constexpr int kMusicModeSelect = 40;
constexpr int kFullPlays = 60;
constexpr int kRenewals = 3;

clCardDeviceGameAutoService* autoService() {
    return teSingleton<clCardDeviceGameAutoService>::sm_instance;
}

void requestCardWrite(int writeMode) {
    if (clCardDeviceGameAutoService* s = autoService())
        s->request(card(), writeMode, false);
}

// Saves the player's target record and sends a copy to the other cabinets.
void saveAndSendTarget() {
    clTargetData& target = player().getTarget();
    target.save("");
    clTargetData copy = target;
    net().sendTarget(copy, -1, false);
}

void applyCardVolume() {
    nsAudio::SNDStreamSetVolumeTypeFromCard(static_cast<nsAudio::emBgmVolumeType>(card().volume_.get()));
}

int clampRenewals(int n) {
    return std::clamp(n, 0, kRenewals);
}

// Car select: the car and colour, then the transmission; then the mode loop.
int carSelectThenPlay() {
    int code = seqCardCarTotalSelect();
    if (code == 0)
        code = seqCardMissionSelect();
    if (code != 0)
        return code;
    return mseqPlay(false);
}

int noCardThenPlay() {
    const int code = mseqCardNotUse();
    return code != 0 ? code : mseqPlay(false);
}

// A bought card: a new card id, its car, transmission and name, its target
// record saved and sent, the card written, its target made and the card shown.
int buyCard() {
    player().createCard(false);
    int r = seqCardCarTotalSelect();
    if (r == 0)
        r = seqCardMissionSelect();
    if (r == 0)
        r = seqCardNameSelect();
    if (r != 0)
        return r;
    player().createTarget();
    saveAndSendTarget();
    requestCardWrite(-1);
    r = seqYourTargetMake();
    if (r == 0)
        r = seqCardDispAll();
    return r;
}

// The common end of card entry: the target record takes the card; a new loss
// offers the revenge.
int commonEnd() {
    clTargetData& target = player().getTarget();
    target.setCard(card());
    const bool newLose = target.hasNewLose();
    target.setNewLose(false, clDateTime());
    saveAndSendTarget();
    if (newLose) {
        log() << "[seq] 分岐 ４－１２" << std::endl;
        int r = seqYourTargetLose();
        if (r != 0)
            return r;
        r = seqRevengeSelect();
        if (r == kRevenge) {
            log() << "[seq] 分岐 (Ｃ) (Ｄ)" << std::endl;
            return mseqPlay(true);
        }
        if (r != kTimeUp && r != 0)
            return r;
    }
    const int r = seqCardDispAll();
    if (r != 0)
        return r;
    return mseqPlay(false);
}

// A present card of the current edition becomes a card of its own.
int presentCard() {
    int r = seqCardCarTotalSelect();
    if (r == 0)
        r = seqCardMissionSelect();
    if (r == 0)
        r = seqCardNameSelect();
    if (r != 0)
        return r;
    const clK3V9Card kept = card();
    player().createCard(false);
    const clEffIdType newId = card().id_;
    card() = kept;
    card().id_ = newId;
    requestCardWrite(-1);
    player().createTarget();
    r = seqYourTargetMake();
    if (r != 0)
        return r;
    return commonEnd();
}

// A used-up card with 600 horsepower or more becomes the 600 HP card.
int card600() {
    log() << "[seqMain] 廃棄カードから600HP作成" << std::endl;
    int r = seq600hpCardMakeInfo();
    if (r != 0)
        return r;
    r = seq600hpCardMake();
    if (r != 0 && (r < kMake600 || r > kEject600b))
        return r;
    if (r == kEject600a || r == kEject600b) {
        player().createCard(true);
        r = seqCardEject();
        if (r != 0)
            return r;
        return carSelectThenPlay();
    }
    clK3V9Card old = card();
    const int renewalsLeft = clampRenewals(old.disused_.get() - 1);
    old.disused_ = static_cast<unsigned char>(renewalsLeft);
    if (renewalsLeft == 0)
        old.setDtor(true);
    player().createCard(false);
    card().hp600_ = old.id_;
    card().car_.car_ = old.car_.car_;
    card().car_.setTunePower(10);
    card().car_.setTuneHandling(10);
    card().setStoryClearDivCount(1);
    card().setClass(static_cast<signed char>(std::clamp(GetClass(card()), 0, 46)));
    r = seqCardColorSelect600();
    if (r == 0)
        r = seqCardMissionSelect();
    if (r == 0)
        r = seqCardNameSelect();
    if (r != 0)
        return r;
    const clK3V9Card newCard = card();
    card() = old;
    int writeMode = -1;
    r = seqDisusedCarCardEjectAndCreate(&newCard, &writeMode);
    if (r != 0)
        return r;
    card() = newCard;
    requestCardWrite(writeMode);
    player().createTarget();
    saveAndSendTarget();
    r = seqYourTargetMake();
    if (r != 0)
        return r;
    return commonEnd();
}

// A used-up card: the renewal question.
int renewCard() {
    int r = seqCardRenewSelect();
    if (r == kDeclineRenew || r == kCannotRenew) {
        player().createCard(true);
        return carSelectThenPlay();
    }
    if (r != kRenew)
        return r;
    clK3V9Card& c = card();
    c.renewal_ = static_cast<unsigned short>(std::min<int>(c.renewal_.get() + 1, 65535));
    c.disused_ = static_cast<unsigned char>(clampRenewals(c.disused_.get() - 1));
    applyCardVolume();
    if (c.renewal_.get() < 11) {
        r = seqCardCustomColorBonus();
        if (r != 0)
            return r;
    }
    r = seqCardCustomColorSelect();
    if (r != 0)
        return r;
    int writeMode = -1;
    clK3V9Card copy = card();
    copy.overhaul_ = static_cast<signed char>(kFullPlays);
    copy.disused_ = static_cast<unsigned char>(kRenewals);
    if (card().car_.getHorsePower() < 600 || card().getStoryClearTotal() < 20) {
        card().setDtor(true);
        r = seqCardEjectAndCreateUsed(&copy, &writeMode);
    } else {
        r = seqDisusedCarCardInfo();
        if (r == 0)
            r = seqDisusedCarCardEjectAndCreate(&copy, &writeMode);
    }
    if (r != 0)
        return r;
    card() = copy;
    requestCardWrite(writeMode);
    return commonEnd();
}

} // namespace

int mseqCarSelect() {
    int code = seqCardCarTotalSelect();
    if (code == 0)
        code = seqCardMissionSelect();
    return code;
}

int mseqPlayWrap() {
    if (clBookKeeping* books = clBookKeeping::getInstance())
        books->gameStart();
    stopMusic();
    nsAudio::SNDSwitchVolumeType(nsAudio::VOLUME_TYPE_GAME);
    app().getTestMode()->setPlay(true);
    net().setPlay(true);
    if (clSystemZub::sm_jamma_flag) {
        if (clKickback* ffb = clKickback::getInstance())
            ffb->onPower();
    }
    clMenuInput::create()->setEnable(false);

    const int code = mseqEntry();

    work().setPrevCoin(clCoin::getInstance()->getCoin(0));
    teSingleton<clMenuInput>::destroy();
    if (clSystemZub::sm_jamma_flag) {
        if (clKickback* ffb = clKickback::getInstance())
            ffb->waitOffPower();
    }
    work().setModeSelect(0);
    app().getTestMode()->setPlay(false);
    clNet& link = net();
    link.setPlay(false);
    link.endJoinPlay();
    link.setJoinWinCount(0);
    link.sendJoinEnable(false);
    link.sendJoinSelectEnd(0);
    link.setJoinContinue(false, true);
    link.setJoinContinueEnd(false);
    link.setJoinState(clNet::kJoinStateIdle);
    link.sendCrownUnlock();

    stopMusic();
    nsAudio::SNDStreamSetVolumeTypeFromCard(static_cast<nsAudio::emBgmVolumeType>(2));
    nsAudio::SNDSwitchVolumeType(nsAudio::VOLUME_TYPE_ATTRACT);
    clFader::screen()->setFade(0, 0, 0, true);
    return code;
}

int mseqCardNotUse() {
    player().createCard(true);
    player().createTarget();
    return mseqCarSelect();
}

int mseqCardBuy() {
    const int r = seqCardBuySelect();
    if (r == kBought)
        return buyCard();
    if (r == kNotBought || r == kCannotIssue)
        return mseqCardNotUse();
    return r;
}

int mseqEntry() {
    clTargetDataManager::getInstance()->update(0);
    work().initPlay();
    net().initPlay();
    playMusic(kMusicCardEntry, true);

    int r = kNoCard;
    if (!app().getTestMode()->isWithOutCardDevice())
        r = seqCardHaveSelect();
    if (r == kNoCard)
        return noCardThenPlay();
    if (r == kBuy) {
        r = seqCardBuySelect();
        if (r == kBought) {
            r = buyCard();
            return r != 0 ? r : mseqPlay(false);
        }
        if (r == kNotBought || r == kCannotIssue)
            return noCardThenPlay();
        if (r == 0)
            return mseqPlay(false);
        return r;
    }
    if (r != kCard)
        return r;

    clK3V9Card& c = card();
    const bool current = c.isK3V9();
    const bool playsLeft = c.overhaul_.get() > 0;
    if (current && playsLeft)
        applyCardVolume();
    if (current && c.isPresentCard())
        return presentCard();
    if (current && c.isLocationTest())
        return carSelectThenPlay();
    if (c.isK2R5() && !current && !c.isDtor()) {
        bool stop = false;
        const int t = mseqCardTakeOver(stop);
        if (stop)
            return t;
        if (t == kTakeOver)
            return commonEnd();
        return carSelectThenPlay();
    }
    if (current && !c.isK2R5() && !playsLeft) {
        const int renewalsLeft = c.disused_.get();
        if (!c.isDtor() && (renewalsLeft == 1 || renewalsLeft == 2) && c.car_.getHorsePower() >= 600)
            return card600();
        return renewCard();
    }
    return commonEnd();
}

int mseqCardTakeOver(bool& stop) {
    stop = true;
    clK3V9Card old = card();
    log() << "[seqMain] Kessun２からKessun３にカード変更" << std::endl;
    int r = seqCardReplaceInfo();
    if (r != 0)
        return r;
    r = seqCardReplace();
    if (r != 0 && (r < kTakeOver || r > kEjectOldB))
        return r;
    if (r == kEjectOldA || r == kEjectOldB) {
        player().createCard(true);
        r = seqCardEject();
        if (r != 0)
            return r;
        stop = false;
        return 0;
    }
    const bool named = r == kTakeOverNamed;
    old.setDtor(true);
    player().createCard(false);
    const clEffIdType newId = card().id_;
    clK3V9Card converted = old;
    converted.setK3V9();
    converted.id_ = newId;
    converted.overhaul_ = static_cast<signed char>(kFullPlays);
    converted.setDtor(false);
    converted.disused_ = static_cast<unsigned char>(kRenewals);
    card() = converted;
    if (named) {
        r = seqCardNameSelect();
        if (r != 0)
            return r;
    }
    log() << "◆ old.getStoryClearLoop() : " << old.getStoryClearLoop() << std::endl;
    if (old.getStoryClearLoop() != 0 && (r = seqStStoryModeClearBonus()) != 0)
        return r;
    log() << "◆ old.hasStoryNoLosePoint() : " << (old.has_story_nolose_point_ ? "true" : "false")
          << std::endl;
    if (old.has_story_nolose_point_ && (r = seqStUndefeatedBonus()) != 0)
        return r;
    if (old.hasVexa2NoLosePoint() && (r = seqCardVexa2UndefeatedBonus()) != 0)
        return r;
    const int carId = nsCarParts::CarIDGetFromModelID(card().car_.car_.get(), true);
    if ((carId == 41 || carId == 44 || carId == 45) && (r = seqCardColorSelect600()) != 0)
        return r;
    converted = card();
    card() = old;
    int writeMode = -1;
    r = seqCardEjectAndCreate(&converted, &writeMode);
    if (r != 0)
        return r;
    card() = converted;
    requestCardWrite(writeMode);
    player().createTarget();
    saveAndSendTarget();
    r = seqYourTargetMake();
    if (r != 0)
        return r;
    stop = false;
    return kTakeOver;
}

int mseqPlay(bool revenge) {
    log() << (card().hasCard() ? "[seqEntry] カードあり" : "[seqEntry] カードなし") << std::endl;
    net().sendJoinCard(card());
    clTargetData& target = player().getTarget();
    target.save("");
    clTargetData copy = target;
    for (int area = 0; area < clTargetData::kAreas; ++area)
        copy.clrTrail(clEffAreaType(area));
    net().sendTarget(copy, -1, false);
    net().sendTestModeSetting();

    int code = 0;
    bool mark = false;
    if (revenge) {
        code = kRevenge;
    } else if (net().getConnectCount() >= 2) {
        int r = seqJoinModeSelectWait();
        if (r != 0)
            return r;
        const unsigned flags = net().getJoinSelectJoinFlag();
        log() << "[mseqEntry] 乱入可能グループ bit:" << flags << std::endl;
        if (flags & ~(1u << net().getPcbId())) {
            r = seqJoinSelect();
            mark = net().isJoinEnable();
        } else {
            r = seqJoinModeSelect();
            mark = false;
        }
        if (r == kJoinUnlink)
            r = 0;
        else if (r != 0 && r != kModeJoin)
            return r;
        code = r;
    }
    work().setLastJoinEnable(net().isJoinEnable());

    for (;;) {
        player().setBeforeModeCard(card());
        player().setBeforeModeTarget(player().getTarget());
        if (code != kModeJoin) {
            net().sendJoinEnable(work().getLastJoinEnable());
            net().sendJoinSelectEnd(-1);
            log() << "[seqMain] 乱入設定 " << (net().isJoinEnable() ? "true" : "false") << std::endl;
            playMusic(kMusicModeSelect, true);
        }
        if (code == 0)
            code = seqModeSelect();
        work().setModeSelect(code);
        clTargetDataManager* const targets = clTargetDataManager::getInstance();
        targets->update(0);
        targets->rest();

        int r = 0;
        switch (code) {
        case kTarget:
        case kRevenge:
            r = mseqTarget(code == kRevenge);
            net().sendCrownUnlock();
            targets->setIgnore(clEffIdType(0));
            if (r == kNoContinue)
                goto endOfCredit;
            if (r == kContinue) {
                code = kTarget;
                continue;
            }
            break;
        case kStory:
        case kTen:
        case kTimeAttack:
            r = code == kStory ? mseqStory() : code == kTen ? mseqTen() : mseqTimeAttack();
            if (r == kNoContinue)
                goto endOfCredit;
            if (r == kContinue)
                continue;
            break;
        case kModeJoin:
            card().car_.fixed_tune_ = false;
            net().sendJoinEnable(true);
            r = mseqJoin(mark);
            work().setLastJoinEnable(true);
            switch (r) {
            case kModeJoin:
                log() << "[mseqJoin] 終了(乱入された)" << std::endl;
                code = kModeJoin;
                mark = false;
                continue;
            case kJoinUnlink:
                log() << "[mseqJoin] 終了(切断)" << std::endl;
                net().setJoinContinueEnd(false);
                net().sendJoinEnable(true);
                code = 0;
                mark = false;
                continue;
            case 0:
            case kContinue:
                log() << (r == 0 ? "[mseqJoin] 終了(居残り)" : "[mseqJoin] 終了(コンティニュー)")
                      << std::endl;
                mark = r == kContinue;
                net().setJoinContinueEnd(true);
                net().sendJoinEnable(true);
                if (net().getJoinCount() < 2) {
                    code = 0;
                    mark = false;
                } else {
                    code = kModeJoin;
                }
                continue;
            case kNoContinue:
                goto endOfCredit;
            default:
                log() << "[mseqJoin] 終了(その他) " << r << std::endl;
                net().setJoinContinueEnd(false);
                return r;
            }
        case kJoinUnlink:
            code = 0;
            continue;
        default:
            return code;
        }
        // After a mode chain: a join goes on to the join, a dropped partner or a
        // normal end back to the mode select; anything else ends the credit.
        if (r == kModeJoin) {
            code = kModeJoin;
        } else if (r == kJoinUnlink || r == 0) {
            code = 0;
        } else {
            return r;
        }
    }

endOfCredit:
    log() << "[mseqEntry] 終了(コンティニューせず)" << std::endl;
    net().setJoinContinueEnd(false);
    // A linked cabinet that keeps asking for the versus or drops out makes the
    // eject run again, a bounded number of times.
    int r = seqCardEject();
    for (int again = 0; (r == kModeJoin || r == kJoinUnlink) && again < kFinalEjectRepeats; ++again)
        r = seqCardEject();
    if (r == kModeJoin || r == kJoinUnlink)
        r = 0;
    if (r != 0)
        return r;
    return seqGameover();
}
