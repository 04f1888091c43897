// Versus join negotiation: the play and versus fields of the own join record,
// the selection right the master arbitrates, the join request and the member
// list.
#include "main/link/clNet.h"

#include "main/link/clNetPimpl.h"
#include "main/link/lan/clLanSession.h"
#include "main/util/system/FileHelpers.h"

#include <algorithm>
#include <bit>
#include <sstream>

namespace {

using Game = clProtocolGameData;

int bitCount(int mask) {
    return std::popcount(static_cast<unsigned>(mask & 0x0F));
}

// The versus indication of the coin-insert message by busy and idle cabinets.
constexpr int kPlayable[5][5] = {
    {0, 1, 3, 7, 15}, {0, 3, 7, 15, 0}, {0, 4, 13, 0, 0}, {0, 9, 0, 0, 0}, {0, 0, 0, 0, 0},
};

} // namespace

void clNet::resetJoinList() {
    clPimpl& p = *m_pimpl;
    p.joinCount = 0;
    p.joinList.fill(p.pcbId.get());
}

void clNet::setPlay(bool play) {
    clMutexLock lock(m_mutex);
    m_pimpl->ownGame.setFlag(Game::kPlay, play);
    if (!play)
        resetJoinList();
    markDirty();
}

void clNet::sendJoinEnable(bool enable) {
    clMutexLock lock(m_mutex);
    m_pimpl->ownGame.setFlag(Game::kJoinEnable, enable);
    markDirty();
    const int master = m_pimpl->ownGame.master.get();
    if (master < kCabinets)
        sendOwnGame(*(*m_pimpl->client)[master]);
}

void clNet::setJoinUnlink(bool unlink) {
    clMutexLock lock(m_mutex);
    m_pimpl->ownGame.setFlag(Game::kUnlink, unlink);
    markDirty();
}

void clNet::setJoinState(int state) {
    clMutexLock lock(m_mutex);
    m_pimpl->ownGame.joinState = static_cast<std::uint16_t>(state);
    markDirty();
}

void clNet::setJoinStateSync(int state) {
    clMutexLock lock(m_mutex);
    m_pimpl->ownGame.joinStateSync = static_cast<std::uint16_t>(state);
    markDirty();
}

void clNet::setJoinPriority(int priority) {
    clMutexLock lock(m_mutex);
    m_pimpl->ownGame.priority = static_cast<unsigned char>(priority);
    markDirty();
}

void clNet::setJoinContinue(bool yes, bool decided) {
    clMutexLock lock(m_mutex);
    m_pimpl->ownGame.setChoice(Game::kContinue, yes);
    m_pimpl->ownGame.setChoice(Game::kContinueDecided, decided);
    markDirty();
}

void clNet::setJoinList(const std::vector<int>& list) {
    clPimpl& p = *m_pimpl;
    p.joinCount = static_cast<unsigned char>(std::min<std::size_t>(list.size(), kCabinets));
    for (std::size_t i = 0; i < list.size() && i < kCabinets; ++i)
        p.joinList[i] = static_cast<unsigned char>(std::clamp(list[i], 0, kCabinets - 1));
}

bool clNet::isPlay(int j) const {
    return record(j).has(Game::kPlay);
}
bool clNet::isJoinUnlink(int j) const {
    return record(j).has(Game::kUnlink);
}

int clNet::getPlayFlag() const {
    int mask = 0;
    for (int i = 0; i < kCabinets; ++i)
        if (isLinked(i) && record(i).has(Game::kPlay))
            mask |= 1 << i;
    return mask;
}

int clNet::getJoinPlayFlag(int j) const {
    return record(j).playFlag.get();
}
bool clNet::isJoinState(int j, int state) const {
    return record(j).joinState == state;
}

bool clNet::isJoinState(int state) const {
    const clPimpl& p = *m_pimpl;
    for (int i = 0; i < p.joinCount.get(); ++i)
        if (record(p.joinList[i].get()).joinState != state)
            return false;
    return true;
}

bool clNet::isJoinStateSync(int state) const {
    const clPimpl& p = *m_pimpl;
    for (int i = 0; i < p.joinCount.get(); ++i)
        if (record(p.joinList[i].get()).joinStateSync != state)
            return false;
    return true;
}

int clNet::getJoinPriority(int j) const {
    if (j == getPcbId()) {
        clMutexLock lock(m_mutex);
        return m_pimpl->ownGame.priority.get();
    }
    return record(j).priority.get();
}

void clNet::getJoinContinue(int j, bool& yes, bool& decided) const {
    clMutexLock lock(m_mutex);
    const Game& game = j == m_pimpl->pcbId.get() ? m_pimpl->ownGame : record(j);
    yes = game.hasChoice(Game::kContinue);
    decided = game.hasChoice(Game::kContinueDecided);
}

std::vector<int> clNet::getJoinList() const {
    const clPimpl& p = *m_pimpl;
    std::vector<int> list;
    for (int i = 0; i < p.joinCount.get(); ++i)
        list.push_back(p.joinList[i].get());
    return list;
}

int clNet::getJoinCount() const {
    return m_pimpl->joinCount.get();
}

int clNet::getJoinLeader() const {
    const clPimpl& p = *m_pimpl;
    return p.joinCount.get() > 0 ? p.joinList[0].get() : p.pcbId.get();
}

int clNet::getJoinListFlag() const {
    int mask = 0;
    for (const int id : getJoinList())
        mask |= 1 << id;
    return mask;
}

bool clNet::isJoinSelect() const {
    return getConnectCount() <= 1 || masterRecord().selectHolder.get() == getPcbId();
}

int clNet::getJoinSelect() const {
    return masterRecord().selectHolder.get();
}

int clNet::getJoinSelectJoinFlag() const {
    const Game& master = masterRecord();
    if (getConnectCount() >= 2 && master.selectHolder.get() != getPcbId())
        return 0;
    int result = 0;
    int counted = 0;
    for (int j = 0; j < kCabinets; ++j) {
        if (!(master.selectable.get() & (1 << j)) || !record(j).isJoinable())
            continue;
        result |= (1 << j) | record(j).playFlag.get();
        ++counted;
    }
    return counted > 0 ? result : 0;
}

int clNet::getJoinSelectJoinCount() const {
    return bitCount(getJoinSelectJoinFlag());
}

int clNet::selectionMask() const {
    const int master = m_pimpl->ownGame.master.get();
    const Game& record = masterRecord();
    if (isLinked(master) && record.selectHolder.get() != kNone)
        return record.selectable.get();
    return 0;
}

bool clNet::isJoinEnable() const {
    {
        clMutexLock lock(m_mutex);
        if (m_pimpl->ownGame.isJoinable())
            return true;
    }
    return (selectionMask() & (1 << getPcbId())) != 0;
}

bool clNet::isJoinEnable(int j) const {
    return record(j).isJoinable() || (selectionMask() & (1 << std::clamp(j, 0, kCabinets - 1))) != 0;
}

int clNet::getJoinEnableFlag() const {
    int mask = 0;
    for (int j = 0; j < kCabinets; ++j)
        if (isJoinEnable(j))
            mask |= 1 << j;
    return mask;
}

int clNet::getPlayableFlag() const {
    const Game& own = record(getPcbId());
    if (own.has(Game::kUnlink))
        return own.has(Game::kPlay) ? 0 : 1;
    int idle = 0;
    for (int i = 0; i < kCabinets; ++i)
        if (isLinked(i) && !record(i).has(Game::kPlay))
            ++idle;
    const int enabled = getJoinEnableFlag();
    int busy = 0;
    for (int j = 0; j < kCabinets; ++j) {
        const Game& game = record(j);
        if (game.has(Game::kPlay) && !game.has(Game::kUnlink) && (enabled & (1 << j)))
            ++busy;
    }
    return kPlayable[std::min(busy, 4)][std::min(idle, 4)];
}

bool clNet::isJoinRequest() {
    clPimpl& p = *m_pimpl;
    const int request = p.latchedJoinRequest.get();
    if (bitCount(request) == 1) {
        p.latchedJoinRequest = 0;
        return false;
    }
    return request != 0 && (request & (1 << p.pcbId.get())) != 0;
}

void clNet::sendJoinSelectRequest() {
    clMutexLock lock(m_mutex);
    clPimpl& p = *m_pimpl;
    const int master = std::min<int>(p.ownGame.master.get(), kCabinets - 1);
    p.latchedGame[master].selectable = 0;
    p.latchedGame[master].selectHolder = kNone;
    if (p.connectCount.get() >= 2) {
        const clProtocol<clProtocolJoinSelectRequestData> request;
        sendToMaster(request);
    }
}

void clNet::sendJoinSelectEnd(int members) {
    const clProtocol<clProtocolJoinSelectEndData> end;
    if (members < 0) {
        clMutexLock lock(m_mutex);
        sendToMaster(end);
        return;
    }
    if (bitCount(members) >= 2) {
        {
            clMutexLock lock(m_mutex);
            clProtocol<clProtocolJoinRequestData> request;
            clProtocolJoinRequestData data;
            data.members = static_cast<std::uint8_t>(std::clamp(members, 0, 15));
            request.set(data);
            for (int j = 0; j < kCabinets; ++j)
                if ((members & (1 << j)) && j != m_pimpl->pcbId.get())
                    (*m_pimpl->client)[j]->write(request);
            sendToMaster(end);
            m_pimpl->latchedJoinRequest = static_cast<unsigned char>(members & 0x0F);
        }
        startJoinPlay();
        return;
    }
    clMutexLock lock(m_mutex);
    sendToMaster(end);
    m_pimpl->ownGame.playFlag = 0;
    resetJoinList();
    markDirty();
}

void clNet::startJoinPlay() {
    std::string line;
    {
        clMutexLock lock(m_mutex);
        clPimpl& p = *m_pimpl;
        Game& own = p.ownGame;
        own.setFlag(Game::kUnlink, false);
        const Game& previous = record(p.pcbId.get());
        applyArea(previous.area.get(), false);
        applyRamp(previous.ramp.get(), false);
        applyDayTime(previous.dayTime & 1, false);
        applyDistBonus();
        own.setChoice(Game::kNoRubberBand, false);
        own.setChoice(Game::kNoJoin, false);
        const int request = p.latchedJoinRequest.get();
        p.latchedJoinRequest = 0;
        if (request != 0) {
            own.playFlag = static_cast<unsigned char>(request);
            std::vector<int> members;
            for (int j = 0; j < kCabinets; ++j)
                if (request & (1 << j))
                    members.push_back(j);
            std::sort(members.begin(), members.end(), [this](int a, int b) {
                return record(a).priority.get() * 256 + a < record(b).priority.get() * 256 + b;
            });
            p.joinCount = static_cast<unsigned char>(members.size());
            p.joinList.fill(p.pcbId.get());
            for (std::size_t i = 0; i < members.size(); ++i)
                p.joinList[i] = static_cast<unsigned char>(members[i]);
            std::ostringstream os;
            os << "[JoinCheck] START JOIN " << members.size() << " MACHINES ";
            for (const int j : members)
                os << j << ' ';
            line = os.str();
        } else {
            own.playFlag = 0;
            resetJoinList();
        }
        markDirty();
    }
    if (!line.empty())
        logLine(line);
}

void clNet::endJoinPlay() {
    clMutexLock lock(m_mutex);
    m_pimpl->ownGame.playFlag = 0;
    resetJoinList();
    markDirty();
}

void clNet::setJoinContinueEnd(bool decided) {
    if (!decided) {
        endJoinPlay();
        return;
    }
    int continuing = 0;
    {
        clMutexLock lock(m_mutex);
        clPimpl& p = *m_pimpl;
        const int members = p.ownGame.playFlag.get();
        for (int j = 0; j < kCabinets; ++j) {
            if (!(members & (1 << j)))
                continue;
            const Game& game = j == p.pcbId.get() ? p.ownGame : record(j);
            if (game.hasChoice(Game::kContinue) && game.hasChoice(Game::kContinueDecided))
                continuing |= 1 << j;
        }
        if (bitCount(continuing) >= 2)
            p.latchedJoinRequest = static_cast<unsigned char>(continuing);
    }
    if (bitCount(continuing) < 2)
        endJoinPlay();
    else
        startJoinPlay();
}

void clNet::initPlay() {
    sendJoinEnable(false);
    clMutexLock lock(m_mutex);
    clPimpl& p = *m_pimpl;
    Game& own = p.ownGame;
    own.setFlag(Game::kUnlink, false);
    own.playFlag = 0;
    resetJoinList();
    p.latchedJoinRequest = 0;
    resetJoinList();
    own.priority = 200;
    own.bgm = 0;
    applyArea(0, false);
    applyRamp(0, false);
    applyDayTime(0, false);
    applyDistBonus();
    own.joinState = 0;
    own.setChoice(Game::kContinue, true);
    own.setChoice(Game::kContinueDecided, false);
    markDirty();
}

// ------------------------------------------------------------------ at the master (LAN threads)

void clNet::grantSelection() {
    clPimpl& p = *m_pimpl;
    Game& own = p.ownGame;
    const int pending = own.selectPending.get();
    if (own.selectHolder.get() != kNone || pending == 0)
        return;
    const int holder = std::countr_zero(static_cast<unsigned>(pending));
    int selectable = 0;
    if (isLinked(holder))
        for (int j = 0; j < kCabinets; ++j)
            if (p.receivedGame[j].isJoinable())
                selectable |= (1 << j) | p.receivedGame[j].playFlag.get();
    own.selectHolder = static_cast<unsigned char>(holder);
    own.selectable = static_cast<unsigned char>(selectable & 0x0F);
    own.selectPending = static_cast<unsigned char>(pending & ~(1 << holder));
}

void clNet::endSelection(int cabinet) {
    Game& own = m_pimpl->ownGame;
    if (own.selectHolder.get() == cabinet) {
        own.selectHolder = kNone;
        own.selectable = 0;
    }
    own.selectPending = static_cast<unsigned char>(own.selectPending.get() & ~(1 << cabinet));
    grantSelection();
    markDirty();
    sendOwnGameToAll();
}
