// The top of the control flow: boot, the opening screens, the attract cycle,
// credits, the operator test mode and the developers' menus.
#include "main/app/chain/Chains.h"
#include "main/frame/ChainSupport.h"

#include "main/audio/SND.h"
#include "main/bookkeeping/clBookKeeping.h"
#include "main/car/clEffIdType.h"
#include "main/card/clK3V9Card.h"
#include "main/debug/DebugScreens.h"
#include "main/debug/testseq/TestSequenceScreens.h"
#include "main/frame/JammaPCBErrorCheck.h"
#include "main/frame/clFileCache.h"
#include "main/io/clCoin.h"
#include "main/io/clInputDevice.h"
#include "main/io/clKickback.h"
#include "main/io/clMenuInput.h"
#include "main/io/clSystemZub.h"
#include "main/ranking/clRankingDataManager.h"
#include "main/screens/attract/AttractScreens.h"
#include "main/screens/card/CardScreens.h"
#include "main/screens/play/PlayScreens.h"
#include "main/screens/race/RaceScreens.h"
#include "main/screens/testmode/TestModeScreens.h"
#include "main/sprite/clFader.h"
#include "main/target_data/clTargetDataManager.h"
#include "main/util/system/clSystemActions.h"

#include <algorithm>

using namespace nsChain;

namespace {

constexpr int kSystemQuit = 1;
constexpr int kQuit = 2;
constexpr int kTestModeEndByDebug = 6;
constexpr int kTestMode = 24;
constexpr int kLinkLost = 29;
constexpr int kTitleSync = 30;
constexpr int kCredit = 31;
constexpr int kJoinUnlink = 32;
constexpr int kModeJoin = 53;
constexpr int kBoardError = 287;
constexpr std::uint32_t kServiceBit = 0x80000000;
constexpr std::uint32_t kDefaultRepeatMask = 15;

void storePrevCoin() {
    work().setPrevCoin(clCoin::getInstance()->getCoin(0));
}

void setTestSwitchBlocked() {
    tdSequence* const seq = tdSequence::getInstance();
    seq->m_test_sw_block = 1;
    seq->m_test_mode_request = 0;
    seq->m_test_sw_enable = 0;
}

void setTestSwitchFree() {
    tdSequence* const seq = tdSequence::getInstance();
    seq->m_test_sw_push = 0;
    seq->m_test_sw_block = 0;
    seq->m_test_mode_request = 0;
    seq->m_test_sw_enable = 1;
}

void setRepeatMask(std::uint32_t mask) {
    if (clInputDevice* d = clInputDevice::getInstance(0))
        d->m_rep_mask = mask;
}

// The race test menu and its test races, as long as they go on.
int debugRaceLoop() {
    int r = 0;
    for (;;) {
        card().id_ = clEffIdType(0);
        work().setTarget((*clTargetDataManager::getInstance())[clEffIdType(0)]);
        r = seqDebugRaceMenu();
        if (r != 23)
            return r;
        do
            r = seqRaceTest();
        while (r == 0);
    }
}

} // namespace

int mseqOneTime() {
    int code = seqNotice();
    if (code == 0)
        code = seqCi();
    if (code == 0)
        code = seqPrologue();
    return code;
}

void seqMain(bool debug) {
    gDebug = debug;
    tdSequence* const seq = tdSequence::getInstance();
    clMain& main = seq->main();
    clSystemActions::select(debug);
    if (!debug)
        clSystemActions::current().setTerminal("/dev/tty0", {"-isig", "-ixoff"});
    clK3V9Card().assertion();
    clCoin* const coin = clCoin::getInstance();
    coin->clear();
    seq->m_test_sw_enable = 1;
    seq->m_test_sw_block = 0;
    clFader::screen()->setFade(1, 1, 1, true);

    int code = 0;
    bool bootPending = true;
    bool openingPending = true;
    bool debugMenuPending = false;
    for (;;) {
        JammaPCBErrorCheckSet(false);
        if (code != 0) {
            switch (code) {
            case kSystemQuit:
                main.log() << "[seqMain] SYSTEM QUIT" << std::endl;
                return;
            case kQuit:
                if (!main.isDebug()) {
                    main.log() << "[seqMain] QUIT" << std::endl;
                    return;
                }
                code = 0;
                break;
            case kTestMode: {
                const int r = mseqTestModeMenu();
                openingPending = true;
                debugMenuPending = main.isDebug();
                main.setTestModeSetting();
                bootPending = r != kTestModeEndByDebug;
                code = r == kTestModeEndByDebug ? 0 : r;
                break;
            }
            case kLinkLost:
                code = mseqDemo(false);
                break;
            case kTitleSync:
                code = mseqDemo(true);
                break;
            case kCredit:
                code = mseqPlayWrap();
                if (code == 0)
                    code = seqGameoverLogo();
                break;
            case kJoinUnlink:
                main.log() << "[seqMain] ILLIGAL SEQ_JOIN_UNLINK" << std::endl;
                code = 0;
                break;
            case kModeJoin:
                main.log() << "[seqMain] ILLIGAL SEQ_MODE_JOIN" << std::endl;
                code = 0;
                break;
            case kBoardError:
                main.log() << "[seqMain] jamma or pcb error " << std::endl;
                code = seqJammaError();
                break;
            default:
                main.log() << "[seqMain] ILLIGAL " << code << std::endl;
                if (main.isDebug())
                    return;
                code = 0;
                break;
            }
            continue;
        }
        if (bootPending) {
            clTargetDataManager::getInstance();
            clRankingDataManager::getInstance();
            main.log() << std::endl << std::endl << "[seqMain] START" << std::endl;
            code = seqBoot();
            clKickback* const ffb = clKickback::getInstance();
            if (clSystemZub::sm_init_flag && !clSystemZub::isError() && !(ffb && ffb->getPCBError()))
                JammaPCBErrorCheckSet(true);
            storePrevCoin();
            bootPending = false;
            if (code != 0)
                continue;
        }
        if (debugMenuPending) {
            if (main.isDebug()) {
                code = seqVerDisp();
                if (code == 0) {
                    code = mseqDebugMenu();
                    storePrevCoin();
                }
            }
            debugMenuPending = false;
            if (code != 0)
                continue;
        }
        if (openingPending) {
            code = mseqOneTime();
            openingPending = false;
            if (code != 0)
                continue;
            storePrevCoin();
        }
        code = mseqDemo(false);
    }
}

int mseqDemo(bool fromTitle) {
    clFileCache::getInstance();
    nsAudio::SNDSwitchVolumeType(nsAudio::VOLUME_TYPE_ATTRACT);
    clTargetDataManager* const targets = clTargetDataManager::getInstance();
    targets->update(0);
    targets->rest();

    clNet& link = net();
    link.setPlay(false);
    link.endJoinPlay();
    link.setJoinWinCount(0);
    link.sendJoinEnable(false);
    link.sendJoinSelectEnd(-1);
    link.setJoinContinue(false, true);
    link.setJoinContinueEnd(false);
    link.setJoinState(clNet::kJoinStateIdle);
    link.sendCrownUnlock();

    int code = 0;
    auto joinWelcome = [&] {
        if (link.isJoinEnable())
            code = seqJoinWelcome();
        return code;
    };
    if (!fromTitle) {
        if ((code = seqAtructCi()) != 0)
            return code;
        if (joinWelcome() != 0)
            return code;
        if ((code = seqAtructMovie(loopIndex(link.getDemoLoopCount(), 2))) != 0)
            return code;
        link.sendTitleSync(true);
    }
    link.sendTestModeSetting();
    link.sendSyncTime(clDateTime());
    code = seqTitle();
    if (link.hasSyncTime())
        link.setSyncTime();
    if (code != 0)
        return code;
    if (joinWelcome() != 0)
        return code;
    if ((code = seqRanking(loopIndex(link.getDemoLoopCount(), 13))) != 0)
        return code;
    if (joinWelcome() != 0)
        return code;
    if (!app().getTestMode()->isWithOutCardDevice() && (code = seqChampionDisp()) != 0)
        return code;
    if (joinWelcome() != 0)
        return code;
    if (clBookKeeping* books = clBookKeeping::getInstance())
        books->update();
    return 0;
}

int mseqTestModeMenu() {
    if (clSystemZub::sm_jamma_flag) {
        if (clKickback* ffb = clKickback::getInstance())
            ffb->waitOffPower();
    }
    setTestSwitchBlocked();
    if (clInputDevice* d = clInputDevice::getInstance(0))
        d->m_rep_mask |= kServiceBit;

    int result = 0;
    seqTestBeforeJob();
    int r = seqTestMode();
    for (;;) {
        if (r == 25) {
            result = kTestModeEndByDebug;
        } else if (r == 26) {
            if (app().isDebug()) {
                clCoin::getInstance()->clear();
                setTestSwitchFree();
                clFileCache::getInstance()->format();
                setRepeatMask(kDefaultRepeatMask);
                nsAudio::SNDOneshotInitialize();
                debugRaceLoop();
                setTestSwitchBlocked();
            }
            r = seqTestMode();
            continue;
        } else if (r == 27) {
            result = 0;
        } else {
            result = r;
        }
        break;
    }

    clCoin::getInstance()->clear();
    setTestSwitchFree();
    clFileCache::getInstance()->format();
    setRepeatMask(kDefaultRepeatMask);
    nsAudio::SNDOneshotInitialize();
    clTargetDataManager::getInstance()->load();
    return result;
}

int mseqDebugMenu() {
    clMenuInput::create();
    int result = 0;
    for (;;) {
        const int r = seqDebugMenu();
        int next = 0;
        switch (r) {
        case 7:
            next = seqDebugBrovick();
            break;
        case 8:
            next = seqDebugPelmora();
            break;
        case 9:
            next = seqDebugCaldrew();
            break;
        case 10:
            next = seqDebugTossin();
            break;
        case 11:
            next = seqDebugWendrel();
            break;
        case 12:
            next = seqDebugFargon();
            break;
        case 13:
            next = seqDebugOlbek();
            break;
        case 14:
            next = seqDebugDurnick();
            break;
        case 15:
            next = seqDebugZelfin();
            break;
        case 16:
            next = seqDebugMossel();
            break;
        case 17:
            next = seqDebugQuintar();
            break;
        case 18:
            next = seqDebugAudio();
            break;
        case 19:
            next = seqDebugMovie();
            break;
        case 20:
            next = seqDebugSprite();
            break;
        case 21: {
            teSingleton<clMenuInput>::destroy();
            next = mseqDebugTestPlay();
            clMenuInput::create();
            if (next != kTestMode)
                continue;
            break;
        }
        case 22:
            next = 0;
            result = 0;
            break;
        default:
            next = r;
            break;
        }
        if (r == 22)
            break;
        if (r >= 7 && r <= 20 && next == 0)
            continue;
        result = next;
        break;
    }
    teSingleton<clMenuInput>::destroy();
    return result;
}

int mseqDebugTestPlay() {
    return debugRaceLoop();
}
