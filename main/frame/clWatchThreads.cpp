#include "main/frame/clWatchThreads.h"

#include "main/audio/SND.h"
#include "main/frame/clMain.h"
#include "main/frame/clNPThreadManager.h"
#include "main/io/clCoin.h"
#include "main/io/clInputDevice.h"
#include "main/link/clNet.h"
#include "main/render/clGraphics.h"
#include "main/sprite/clFader.h"
#include "main/sprite/clImageResourceManager.h"
#include "main/target_data/clTargetDataManager.h"
#include "main/util/system/nsDurableFile.h"
#include "main/util/system/nsSettings.h"
#include "main/util/text/clLog.h"
#include "main/workspace/clWorkSpace.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The image record of the picture taken when a versus join starts.
constexpr int kJoinPictureImage = 2;

constexpr int kSeqModeJoin = 53;
constexpr int kSeqJoinUnlink = 32;
constexpr int kCreditStart = 31;
constexpr int kLinkLost = 29;
constexpr int kTitleSync = 30;
constexpr int kCreditDelay = 60;
constexpr std::uint32_t kStartButton = 0x10;
constexpr std::uint32_t kBrakeButton = 0x20;
constexpr int kCreditSound = 63;

tdSequence* seq() {
    return tdSequence::getInstance();
}

clMain& app() {
    return seq()->main();
}

std::uint32_t newlyPressed() {
    clInputDevice* d = clInputDevice::getInstance(0);
    return d ? d->m_trg : 0;
}

void saveJoinPictureOnMainThread(void*) {
    // The picture is read back as the texture of the join image's record.
    const std::string path = saveJoinPicture();
    if (clImageResourceManager* images = clImageResourceManager::getInstance(); images && !path.empty())
        images->setImageFile(kJoinPictureImage, path);
}

} // namespace

std::string saveJoinPicture() {
    clGraphics* const g = clGraphics::getInstance();
    if (!g)
        return {};
    std::string path = nsSettings::storePath("joinshot-XXXXXX.png");
    const int fd = mkstemps(path.data(), 4);
    if (fd < 0) {
        app().log() << "[JoinCheck] cannot make a name for the picture under " << nsSettings::storeRoot()
                    << ": " << std::strerror(errno) << std::endl;
        return {};
    }
    close(fd);
    const std::string temp = path + ".tmp";
    if (!g->saveImage2(temp.c_str()) || std::rename(temp.c_str(), path.c_str()) != 0) {
        app().log() << "[JoinCheck] cannot save the picture " << path << std::endl;
        std::remove(temp.c_str());
        std::remove(path.c_str());
        return {};
    }
    nsDurableFile::syncFolderOf(path);
    return path;
}

void joinStateKeeping() {
    clNet* const net = app().getNet();
    const int self = net->getPcbId();
    if (!net->isJoinUnlink(self))
        return;
    for (int i = 0; i < clNet::kCabinets; ++i) {
        if (i != self && net->isAllow(i) && (net->getJoinPlayFlag(i) & (1u << self)))
            return;
    }
    net->setJoinUnlink(false);
}

void* clJoinCheckThread::run(void*) {
    clNet* const net = app().getNet();
    joinStateKeeping();
    const std::vector<int> joinList = net->getJoinList();
    while (!seq()->hasExitCode()) {
        if (net->isJoinRequest()) {
            net->startJoinPlay();
            callFunctionFromMainThread(saveJoinPictureOnMainThread, nullptr);
            if (clGraphics* g = clGraphics::getInstance()) {
                g->setClearColor(false);
                g->setClearDepth(false);
            }
            seq()->exit(kSeqModeJoin, 0);
            break;
        }
        if (!joinList.empty() && app().getWorkSpace()->isJoinMode()) {
            for (int a : joinList) {
                bool first = false;
                bool second = false;
                net->getJoinContinue(a, first, second);
                const bool connected = net->isConnect(a);
                const bool playing = net->isPlay(a);
                const bool unlinked = net->isJoinUnlink(a);
                const bool continues = first || !second;
                if (connected && playing && !unlinked && continues)
                    continue;
                clLog& log = app().log();
                log << "[JoinCheck] 通信端末切断 " << a << " ";
                if (!connected)
                    log << "切断 ";
                if (!playing)
                    log << "プレイ中ではない ";
                if (unlinked)
                    log << "乱入切断 ";
                if (!first && second)
                    log << "コンティニューしない ";
                log << std::endl;
                net->setJoinUnlink(true);
                net->endJoinPlay();
                seq()->exit(kSeqJoinUnlink, 5);
                clFader::screen()->setFade(clFader::screen()->getFade(), 0.0f, 1.0f / 12.0f, false);
                break;
            }
        }
        yield();
    }
    return nullptr;
}

clPlayCheckThread::~clPlayCheckThread() {
    clTargetDataManager::getInstance()->update(0);
}

void* clPlayCheckThread::run(void* data) {
    clNet* const net = app().getNet();
    clWorkSpace* const work = app().getWorkSpace();
    for (;;) {
        if (seq()->hasExitCode()) {
            yield();
            continue;
        }
        if (app().isDebug() && (newlyPressed() & kBrakeButton)) {
            app().log() << "開発時はブレーキで次のシーンへいきます" << std::endl;
            seq()->exit(0, 0);
            return nullptr;
        }
        if (!data) {
            clCoin* const coin = clCoin::getInstance();
            const int prev = work->getPrevCoin();
            const int cur = coin->getCoin(0);
            work->setPrevCoin(cur);
            const int cost = coin->getCost(clCoin::GAME_START);
            const bool credit = !coin->isFreePlay() && prev < cur && prev < cost && cur >= cost;
            if (((newlyPressed() & kStartButton) || credit) && coin->enoughCoin(0, clCoin::GAME_START)) {
                seq()->exit(kCreditStart, kCreditDelay);
                for (int i = 0; i < 29; ++i)
                    yield();
                nsAudio::SNDOneshotPlay(static_cast<nsAudio::emOneshotType>(kCreditSound), 0.0f);
                for (int i = 0; i < 30; ++i)
                    yield();
                return nullptr;
            }
            for (int i = 0; i < clNet::kCabinets; ++i) {
                const bool now = net->isConnect(i);
                const bool before = sm_connected[i];
                sm_connected[i] = now;
                if (before && !now) {
                    seq()->exit(kLinkLost, 0);
                    return nullptr;
                }
            }
            if (net->isTitleSync()) {
                app().log() << "タイトル同期" << std::endl;
                net->sendTitleSync(false);
                seq()->exit(kTitleSync, 0);
                return nullptr;
            }
        }
        joinStateKeeping();
        yield();
    }
}

void* clSeqWaitThread::run(void*) {
    for (int i = 0; i < m_frames; ++i)
        yield();
    seq()->exit(0, 0);
    return nullptr;
}

int seqWait(int frames) {
    app().log() << "一定期間の待ち " << frames << std::endl;
    app().getThreadManager()->createThread<clSeqWaitThread>(nullptr, nullptr, frames);
    return seq()->run("seqWait");
}
