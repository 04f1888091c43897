#include "main/link/clNet.h"

#include "main/link/clNetPimpl.h"
#include "main/link/lan/clLanBasicSessionControler.h"
#include "main/link/lan/clLanSession.h"
#include "main/testmode/clTestMode.h"
#include "main/util/system/FileHelpers.h"
#include "main/util/system/clSystemActions.h"
#include "main/util/system/nsSettings.h"

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <sstream>

namespace {

constexpr std::uint32_t kGroupAddress = (225u << 24) | 1u; // 225.0.0.1
constexpr std::uint32_t kNetworkMask = 0xFFFFFF00u;

std::string dotted(std::uint32_t address) {
    std::ostringstream os;
    os << (address >> 24) << '.' << ((address >> 16) & 0xFF) << '.' << ((address >> 8) & 0xFF) << '.'
       << (address & 0xFF);
    return os.str();
}

// The interface's index and whether it reports a running link; both 0 when
// the interface does not exist.
void readInterface(const std::string& name, std::uint8_t& index, bool& running) {
    index = static_cast<std::uint8_t>(if_nametoindex(name.c_str()));
    running = false;
    if (index == 0 || name.size() >= IFNAMSIZ)
        return;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    ifreq request{};
    std::memcpy(request.ifr_name, name.c_str(), name.size());
    if (::ioctl(fd, SIOCGIFFLAGS, &request) == 0)
        running = (request.ifr_flags & IFF_RUNNING) != 0;
    ::close(fd);
}

bool winsAndRemainsSetting() {
    const clTestMode* mode = clTestMode::getInstance();
    return mode != nullptr ? mode->isWinsAndRemains() : true;
}

} // namespace

clNet::clPimpl::clPimpl()
    : client(std::make_unique<clLanClient>(clNet::kClientSessions)),
      server(std::make_unique<clLanServer>(clNet::kServerSessions)) {
    foundAddress.fill(kNoAddress);
    ownGameMessage.set(ownGame);
}

std::uint32_t clNet::groupAddress() {
    return kGroupAddress;
}

std::uint32_t clNet::cabinetAddress(int group, int id) {
    return (192u << 24) | (168u << 16) | (static_cast<std::uint32_t>(group & 0xFF) << 8) |
           static_cast<std::uint32_t>(std::clamp(id, 0, 3) + 1);
}

clNet::clNet() : m_pimpl(new clPimpl), m_pimplTarget(clPimplTargetNew()) {
    m_pimpl->interfaceValue = 0;
    m_pimpl->address = 0;
    m_pimpl->mask = 0;
    m_pimpl->client->setHandler(this);
    m_pimpl->server->setHandler(this);
    // A peer that misbehaves is cut off rather than allowed to hold sessions
    // the other cabinets need.
    for (clLanBasicSessionControler* controler :
         {&m_pimpl->client->getControler(), &m_pimpl->server->getControler()}) {
        controler->setFaultLimit(clPimpl::kStreamFaultLimit);
        controler->setReceiveTimeout(std::chrono::milliseconds(clPimpl::kStreamIdleMilliseconds));
    }
    m_pimpl->server->getControler().setSessionsPerAddress(clPimpl::kStreamsPerAddress);
}

clNet::~clNet() {
    // The controllers end their I/O threads first; events that still arrive
    // meanwhile are ignored.
    {
        clMutexLock lock(m_mutex);
        m_pimpl->closing = true;
    }
    m_pimpl->client->stop();
    m_pimpl->server->stop();
    m_pimpl->client.reset();
    m_pimpl->server.reset();
    delete m_pimpl;
    clPimplTargetDelete(m_pimplTarget);
}

// ------------------------------------------------------------------ logging

void clNet::logLine(const std::string& text) {
    boost::unique_lock<boost::mutex> lock(m_pimpl->logMutex);
    m_pimpl->log << text << std::endl;
}

void clNet::log(const char* text) {
    logLine(text);
}

void clNet::logPeer(const char* reason, std::uint32_t sender, const std::string& text) {
    std::uint64_t held = 0;
    if (m_pimpl->logLimiter.admit(reason, sender, held))
        logLine(text + clLanLogLimiter::heldNote(held));
}

void clNet::dropFrame(const stFrom& from, const clLanBuffer& frame, const char* why, bool fault) {
    std::ostringstream os;
    os << "[net] DROP " << std::hex << "0x" << frame.getType() << std::dec << " from "
       << clLanEndPoint(from.address, from.port)
       << (from.udp ? " udp" : (from.server ? " server" : " client")) << ": " << why;
    logPeer(why, from.address, os.str());
    if (fault && !from.udp && from.session->addFault()) {
        std::ostringstream line;
        line << "[net] CLOSE " << clLanEndPoint(from.address, from.port) << ": too many bad frames";
        logPeer("stream closed for bad frames", from.address, line.str());
    }
}

bool clNet::acceptSequence(std::uint32_t address, std::uint16_t sequence) {
    clPimpl::stSequence& s = m_pimpl->sequences[address & 0xFF];
    const auto take = [&] {
        s.known = true;
        s.highest = sequence;
        s.seen = 1;
        s.farRun = 0;
        return true;
    };
    if (!s.known)
        return take();
    const std::uint16_t ahead = static_cast<std::uint16_t>(sequence - s.highest);
    if (ahead != 0 && ahead < 0x8000) {
        s.seen = ahead >= clPimpl::kSequenceWindow ? 0 : s.seen << ahead;
        s.seen |= 1;
        s.highest = sequence;
        s.farRun = 0;
        return true;
    }
    const std::uint16_t behind = static_cast<std::uint16_t>(s.highest - sequence);
    if (behind < clPimpl::kSequenceWindow) {
        const std::uint64_t bit = std::uint64_t(1) << behind;
        if (!(s.seen & bit)) {
            s.seen |= bit; // late, but new
            return true;
        }
    }
    // Taken before (a replay or a duplicate) or far behind (a stale copy),
    // unless the sender started over: its counter begins again at 1. A few
    // refused numbers in a row, each after the one before, are taken as a
    // new start.
    const std::uint16_t step = static_cast<std::uint16_t>(sequence - s.farLast);
    s.farRun = s.farRun > 0 && step != 0 && step < 0x8000 ? s.farRun + 1 : 1;
    s.farLast = sequence;
    if (s.farRun >= clPimpl::kSequenceRestart)
        return take();
    return false;
}

// ------------------------------------------------------------------ start and stop

int clNet::start() {
    {
        clMutexLock lock(m_mutex);
        clPimpl& p = *m_pimpl;
        p.heldSetting.newFlag = 0;
        p.heldSetting.id = p.pcbId.get();
        p.heldSetting.winsAndRemains = winsAndRemainsSetting() ? 1 : 0;
        p.latchedSetting = p.heldSetting;
        p.ownStatus.allow |= 0x0F;
    }
    clPimpl& p = *m_pimpl;
    p.server->setListenAddress(0ul, kPort);
    p.server->start();
    p.client->start();
    clLanSession& udp = getUdp();
    udp.setConnectAddress(kGroupAddress, kPort);
    udp.setListenAddress(0ul, kPort);
    udp.setJoinAddress(kGroupAddress);
    udp.startUdp();
    clMutexLock lock(m_mutex);
    p.frameCounter = clPimpl::kFramesPerStatus;
    p.ownStatus.sessionFlags = 0;
    p.ownGame.master = p.pcbId.get();
    return p.ownGame.master;
}

void clNet::stop() {
    clPimpl& p = *m_pimpl;
    p.server->stop();
    p.client->stop();
    getUdp().stop();
    {
        clMutexLock lock(m_mutex);
        for (int i = 0; i < kCabinets; ++i) {
            p.peers[i].address = 0;
            p.ownStatus.allow &= static_cast<std::uint8_t>(~(1u << i));
        }
    }
    sendTargetStop();
}

bool clNet::isRun() const {
    return m_pimpl->server->isRun() && m_pimpl->client->isRun() && (*m_pimpl->client)[kUdpSession]->isRun();
}

bool clNet::isStop() const {
    return m_pimpl->server->isStop() && m_pimpl->client->isStop() &&
           (*m_pimpl->client)[kUdpSession]->isStop();
}

// ------------------------------------------------------------------ interface

void clNet::setInterfaceAddress() {
    static int previousGroup = -1;
    static int previousId = -1;
    static int previousTotal = -1;
    clPimpl& p = *m_pimpl;
    const int group = p.group.get();
    const int id = p.pcbId.get();
    const int total = p.totalMachine.get();
    if (group == previousGroup && id == previousId && total == previousTotal)
        return;
    previousGroup = group;
    previousId = id;
    previousTotal = total;

    const std::uint32_t address = cabinetAddress(group, id);
    const std::string iface = nsSettings::netInterface();
    if (nsSettings::netSetAddress()) {
        // The cabinet's address on its network, and every destination (the
        // multicast group included) reached through that interface. Each is
        // one program with its arguments; in tests and debug mode the system
        // actions only record them.
        clSystemActions& actions = clSystemActions::current();
        const std::string text = dotted(address);
        const std::string broadcast = dotted(address | 0xFFu);
        const bool ok =
            actions.run({{"ip", "addr", "flush", "dev", iface}, true, ""}) &&
            actions.run(
                {{"ip", "addr", "add", text + "/24", "broadcast", broadcast, "dev", iface}, true, ""}) &&
            actions.run({{"ip", "link", "set", iface, "up", "multicast", "on"}, true, ""}) &&
            actions.addRoute("default", iface);
        if (!ok) {
            logLine("[net] INTERFACE " + iface + " NOT SET");
            return;
        }
    }
    std::uint8_t index = 0;
    bool running = false;
    readInterface(iface, index, running);
    clMutexLock lock(m_mutex);
    p.interfaceValue = index;
    p.address = address;
    p.mask = kNetworkMask;
    p.linkDetect = running;
}

// ------------------------------------------------------------------ per frame

void clNet::update() {
    {
        clMutexLock lock(m_mutex);
        clPimpl& p = *m_pimpl;
        if (++p.frameCounter >= clPimpl::kFramesPerStatus)
            p.frameCounter = 0;
        updateStatus();
        updateClient();
        if (p.heldSetting.newFlag != 0) {
            p.heldSetting.newFlag = 0;
            p.latchedSetting = p.heldSetting;
        }
        updateGame();
        const int own = p.pcbId.get();
        if (p.cardNew[own] != 0) {
            clK3V9Card copy = p.cards[own];
            clProtocol<clProtocolJoinCardData> message;
            std::memcpy(message.payload(), copy.data(false), clK3V9Card::kImageSize);
            p.client->write(message);
            p.cardNew[own] = 0;
        }
    }
    updateCrownHolders();
    updateTarget();
}

void clNet::resetFound() {
    clPimpl& p = *m_pimpl;
    p.foundAddress.fill(clPimpl::kNoAddress);
    p.found.fill(clProtocolStatusData{});
}

void clNet::updateStatus() {
    clPimpl& p = *m_pimpl;
    if (!getUdp().isRun()) {
        for (int i = 0; i < clPimpl::kStatusEntries; ++i) {
            p.liveStatus[i].life = p.liveStatus[i].totalMachine = 0;
            p.latchedStatus[i].life = p.latchedStatus[i].totalMachine = 0;
        }
        resetFound();
        return;
    }
    for (auto& entry : p.liveStatus)
        if (entry.life != 0)
            --entry.life;
    if (p.frameCounter == 0) {
        p.ownStatus.life = clProtocolStatusData::kLife;
        p.ownStatus.group = p.group.get();
        p.ownStatus.id = p.pcbId.get();
        p.ownStatus.totalMachine = p.totalMachine.get();
        p.ownStatusMessage.set(p.ownStatus);
        getUdp().write(p.ownStatusMessage);
        p.latchedStatus = p.liveStatus;
    }
    resetFound();
    scanFound();
}

void clNet::scanFound() {
    clPimpl& p = *m_pimpl;
    std::uint8_t conflicts = 0;
    for (int index = 0; index < clPimpl::kStatusEntries; ++index) {
        const clProtocolStatusData& entry = p.latchedStatus[index];
        if (entry.life == 0 || entry.group != p.group.get() || entry.totalMachine != p.totalMachine.get() ||
            entry.id > 3)
            continue;
        // The first cabinet claiming an id gives both its status and its
        // address; a second claimant is a conflict, reported once.
        if (p.foundAddress[entry.id] == clPimpl::kNoAddress) {
            p.found[entry.id] = entry;
            p.foundAddress[entry.id] = (p.address & kNetworkMask) | static_cast<std::uint32_t>(index);
        } else {
            conflicts |= static_cast<std::uint8_t>(1u << entry.id);
        }
    }
    const std::uint8_t fresh = conflicts & ~p.reportedConflicts;
    for (int id = 0; id < kCabinets; ++id)
        if (fresh & (1u << id))
            logLine("[net] CONFLICT GROUP " + std::to_string(p.group.get()) + " ID " + std::to_string(id));
    p.reportedConflicts = conflicts;
}

void clNet::updateClient() {
    clPimpl& p = *m_pimpl;
    if (!p.client->isRun()) {
        p.connectCount = 0;
        for (auto& peer : p.peers) {
            peer.address = 0;
            peer.beatMisses = 0;
        }
    }
    int count = 0;
    int flags = 0;
    for (int i = 0; i < kCabinets; ++i) {
        p.runFlags[i] = 0;
        if (!(p.ownStatus.allow & (1u << i)))
            continue;
        if ((*p.client)[i]->isRun()) {
            const clPimpl::stPeer& peer = p.peers[i];
            if (peer.address != 0 && peer.connected != 0 && peer.beatMisses <= clPimpl::kMaxBeatMisses) {
                p.runFlags[i] = 1;
                ++count;
                flags |= 1 << i;
            }
        } else {
            p.ownGame.flags |= static_cast<std::uint8_t>(1u << i);
        }
    }
    p.connectCount = count;
    p.connectFlags = flags;
    if (p.frameCounter != 0)
        return;
    const int own = p.pcbId.get();
    for (int i = 0; i < kCabinets; ++i) {
        clLanSession& session = *(*p.client)[i];
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << i);
        if (session.isRun()) {
            p.ownStatus.sessionFlags |= bit;
            const clProtocol<clProtocolAckData> ack;
            session.write(ack);
            continue;
        }
        p.ownStatus.sessionFlags &= static_cast<std::uint8_t>(~bit);
        p.peers[i].address = clPimpl::kNoAddress;
        if ((p.ownStatus.allow & bit) && p.foundAddress[i] != clPimpl::kNoAddress &&
            (p.found[i].allow & (1u << own))) {
            p.peers[i].address = p.foundAddress[i];
            session.setConnectAddress(p.foundAddress[i], kPort);
            session.connect();
        }
    }
}

void clNet::updateGame() {
    clPimpl& p = *m_pimpl;
    if (p.receivedTime.flag != 0) {
        p.latchedTime = p.receivedTime;
        p.receivedTime.flag = 0;
    }
    if (p.titleSync != 0)
        p.titleSync = p.titleSync - 1;
    if (p.receivedJoinRequest != 0) {
        p.latchedJoinRequest = p.receivedJoinRequest.get();
        p.receivedJoinRequest = 0;
    }
    for (int i = 0; i < kCabinets; ++i) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << i);
        if (!(p.ownStatus.allow & bit))
            continue;
        if (isLinked(i)) {
            if (p.ownGame.flags & bit) {
                p.ownGameMessage.set(p.ownGame);
                if ((*p.client)[i]->write(p.ownGameMessage))
                    p.ownGame.flags &= static_cast<std::uint8_t>(~bit);
            }
        } else {
            p.latchedGame[i] = clProtocolGameData{};
        }
    }
    for (int i = 0; i < kCabinets; ++i) {
        if (!(p.ownStatus.allow & (1u << i)))
            continue;
        clProtocolGameData& received = p.receivedGame[i];
        if (received.flags & clProtocolGameData::kDirty) {
            p.latchedGame[i] = received;
            received.flags &= static_cast<std::uint8_t>(~clProtocolGameData::kDirty);
        }
    }
    electMaster();
    const int master = p.ownGame.master.get();
    if (master != p.pcbId.get() && master < kCabinets) {
        const clProtocolGameData& from = p.latchedGame[master];
        p.ownGame.selectHolder = from.selectHolder.get();
        p.ownGame.selectable = from.selectable.get();
        p.ownGame.selectPending = from.selectPending.get();
        p.ownGame.crownLock = from.crownLock;
    }
}

void clNet::electMaster() {
    clPimpl& p = *m_pimpl;
    int candidate = kNone;
    for (int i = 0; i < kCabinets; ++i) {
        if (!isLinked(i))
            continue;
        const int named = p.latchedGame[i].master.get();
        if (named != kNone && named != i && isLinked(named))
            candidate = std::min(candidate, named);
    }
    if (candidate == kNone) {
        for (int i = 0; i < kCabinets && candidate == kNone; ++i)
            if (isLinked(i))
                candidate = i;
        if (candidate == kNone)
            candidate = p.pcbId.get();
    }
    p.ownGame.master = static_cast<unsigned char>(candidate);
}

bool clNet::isLinked(int i) const {
    return i >= 0 && i < kCabinets && (m_pimpl->connectFlags.get() & (1 << i)) != 0;
}

void clNet::finishLinkCheck() {
    int count = 0;
    {
        clMutexLock lock(m_mutex);
        clPimpl& p = *m_pimpl;
        int mask = 0;
        for (int j = 0; j < kCabinets; ++j) {
            if (!isLinked(j))
                continue;
            mask |= 1 << j;
            const clProtocolStatusData& entry = p.latchedStatus[p.peers[j].address & 0xFF];
            if ((entry.sessionFlags & clProtocolStatusData::kLinkCheckFinished) || entry.allow != 15)
                mask |= entry.allow & 0x0F;
        }
        p.ownStatus.sessionFlags |= clProtocolStatusData::kLinkCheckFinished;
        for (int i = 0; i < kCabinets; ++i) {
            const std::uint8_t bit = static_cast<std::uint8_t>(1u << i);
            if (mask & bit) {
                p.ownStatus.allow |= bit;
                ++count;
            } else {
                (*p.client)[i]->stop();
                p.peers[i].address = 0;
                p.ownStatus.allow &= static_cast<std::uint8_t>(~bit);
            }
        }
    }
    logLine("[net] LINK COUNT " + std::to_string(count));
}

// ------------------------------------------------------------------ identity and bookkeeping

void clNet::setPcbId(int id) {
    clMutexLock lock(m_mutex);
    clPimpl& p = *m_pimpl;
    const int previous = p.pcbId.get();
    p.pcbId = static_cast<unsigned char>(id);
    const int now = p.pcbId.get();
    if (now == previous)
        return;
    for (const int index : {previous + 1, now + 1}) {
        p.liveStatus[index].life = 0;
        p.latchedStatus[index].life = 0;
    }
}

int clNet::getPcbId() const {
    return m_pimpl->pcbId.get();
}
void clNet::setGroup(int group) {
    m_pimpl->group = static_cast<unsigned char>(group);
}
int clNet::getGroup() const {
    return m_pimpl->group.get();
}
void clNet::setTotalMachine(int total) {
    m_pimpl->totalMachine = static_cast<unsigned char>(total);
}
int clNet::getTotalMachine() const {
    return m_pimpl->totalMachine.get();
}
unsigned long clNet::getAddress() const {
    return m_pimpl->address;
}
unsigned long clNet::getMask() const {
    return m_pimpl->mask;
}
int clNet::getInterface() const {
    return m_pimpl->interfaceValue;
}
bool clNet::getLinkDetect() const {
    return m_pimpl->linkDetect;
}

int clNet::getFoundCount() const {
    return static_cast<int>(std::count_if(m_pimpl->foundAddress.begin(), m_pimpl->foundAddress.end(),
                                          [](std::uint32_t a) { return a != clPimpl::kNoAddress; }));
}

int clNet::getConnectCount() const {
    return m_pimpl->connectCount.get();
}
int clNet::getConnectFlag() const {
    return m_pimpl->connectFlags.get();
}
bool clNet::isConnect(int i) const {
    return isLinked(i);
}
bool clNet::isRun(int i) const {
    return m_pimpl->runFlags[std::clamp(i, 0, kCabinets - 1)] != 0;
}

int clNet::senderId(std::uint32_t address) const {
    const clPimpl& p = *m_pimpl;
    if (address == 0 || address == clPimpl::kNoAddress)
        return -1;
    if (address == p.address)
        return p.pcbId.get();
    for (int i = 0; i < kCabinets; ++i)
        if (p.peers[i].address == address)
            return i;
    return -1;
}

int clNet::getPcbId(unsigned long address) const {
    clMutexLock lock(m_mutex);
    return senderId(static_cast<std::uint32_t>(address));
}

bool clNet::isOnLinkNetwork(std::uint32_t address) const {
    const std::uint32_t own = m_pimpl->address;
    const std::uint32_t octet = address & 0xFF;
    return own != 0 && (address & kNetworkMask) == (own & kNetworkMask) && octet >= 1 && octet <= kCabinets;
}

bool clNet::isConflict(int group, int id) const {
    clMutexLock lock(m_mutex);
    const clPimpl& p = *m_pimpl;
    if (!isLinked(p.pcbId.get()))
        return false;
    int count = 0;
    for (const auto& entry : p.latchedStatus) {
        if (entry.life != 0 && entry.group == group && entry.totalMachine == p.totalMachine.get() &&
            entry.id == id && ++count >= 2)
            return true;
    }
    return false;
}

void clNet::setAllow(int i) {
    if (i < 0 || i >= kCabinets)
        return;
    clMutexLock lock(m_mutex);
    m_pimpl->ownStatus.allow |= static_cast<std::uint8_t>(1u << i);
}

void clNet::setDeny(int i) {
    if (i < 0 || i >= kCabinets)
        return;
    clMutexLock lock(m_mutex);
    m_pimpl->peers[i].address = 0;
    m_pimpl->ownStatus.allow &= static_cast<std::uint8_t>(~(1u << i));
}

void clNet::setAllowAll() {
    clMutexLock lock(m_mutex);
    m_pimpl->ownStatus.allow |= 0x0F;
}

void clNet::setDenyAll() {
    for (int i = 0; i < kCabinets; ++i)
        setDeny(i);
}

bool clNet::isAllow(int i) const {
    return i >= 0 && i < kCabinets && (m_pimpl->ownStatus.allow & (1u << i)) != 0;
}

int clNet::getAllowFlag() const {
    return m_pimpl->ownStatus.allow;
}

int clNet::getAllowFlag(int i) const {
    clMutexLock lock(m_mutex);
    const clPimpl& p = *m_pimpl;
    return p.latchedStatus[p.peers[std::clamp(i, 0, kCabinets - 1)].address & 0xFF].allow;
}

int clNet::getDenyFlag(int i) const {
    return getAllowFlag(i) ^ 0x0F;
}

void clNet::setLinkTimer(int value) {
    clMutexLock lock(m_mutex);
    m_pimpl->ownStatus.linkTimer = static_cast<std::uint16_t>(std::clamp(value, 0, 65535));
}

int clNet::getLinkTimer(int i) const {
    clMutexLock lock(m_mutex);
    const clPimpl& p = *m_pimpl;
    return p.latchedStatus[p.peers[std::clamp(i, 0, kCabinets - 1)].address & 0xFF].linkTimer;
}

int clNet::getMaster() const {
    clMutexLock lock(m_mutex);
    return m_pimpl->ownGame.master.get();
}

int clNet::getConnectMaster() const {
    return getMaster();
}

int clNet::getConnectMaster(int i) const {
    return record(i).master.get();
}

clLanServer& clNet::getServer() {
    return *m_pimpl->server;
}
clLanClient& clNet::getClient() {
    return *m_pimpl->client;
}
clLanSession& clNet::getUdp() {
    return *(*m_pimpl->client)[kUdpSession];
}

const clProtocolGameData& clNet::record(int j) const {
    return m_pimpl->latchedGame[std::clamp(j, 0, kCabinets - 1)];
}

const clProtocolGameData& clNet::masterRecord() const {
    const int master = std::min(m_pimpl->ownGame.master.get(), static_cast<unsigned char>(kCabinets - 1));
    return m_pimpl->latchedGame[master];
}

void clNet::markDirty() {
    m_pimpl->ownGame.flags |= clProtocolGameData::kDirty;
}

void clNet::sendOwnGame(clLanSession& session) {
    m_pimpl->ownGameMessage.set(m_pimpl->ownGame);
    session.write(m_pimpl->ownGameMessage);
}

void clNet::sendOwnGameToAll() {
    m_pimpl->ownGameMessage.set(m_pimpl->ownGame);
    m_pimpl->client->write(m_pimpl->ownGameMessage);
}

void clNet::sendToMaster(const clLanBuffer& frame) {
    const int master = m_pimpl->ownGame.master.get();
    if (master < kCabinets)
        (*m_pimpl->client)[master]->write(frame);
}

void clNet::sendToOthers(const clLanBuffer& frame) {
    const clPimpl& p = *m_pimpl;
    for (int i = 0; i < kCabinets; ++i)
        if (i != p.pcbId.get() && p.runFlags[i] != 0)
            (*p.client)[i]->write(frame);
}

// ------------------------------------------------------------------ session events

void clNet::connect(clLanSession& session) {
    clMutexLock lock(m_mutex);
    clPimpl& p = *m_pimpl;
    if (p.closing)
        return;
    const clLanEndPoint remote = session.getRemoteEndPoint();
    const int id = senderId(remote.getAddress());
    if (id < 0 || !isAllow(id)) {
        const char* why = id < 0 ? "not a cabinet of this link" : "not allowed";
        std::ostringstream os;
        os << "[net] REFUSE " << remote << ": " << why;
        logPeer(why, remote.getAddress(), os.str());
        session.stop();
        return;
    }
    if (session.isServer()) {
        // One stream per cabinet. A second one is refused while the first
        // still carries frames (the acks come twice a second); once it has
        // gone quiet (the cabinet restarted, or its stream was left half
        // open) the newer one takes its place.
        clLanSession*& current = p.serverSession[id];
        const auto now = std::chrono::steady_clock::now();
        if (current != nullptr && current != &session) {
            std::ostringstream os;
            if (now - p.serverHeard[id] < p.streamQuiet) {
                os << "[net] REFUSE " << remote << ": cabinet " << id << " has a live stream";
                logPeer("second stream of a cabinet", remote.getAddress(), os.str());
                session.stop();
                return;
            }
            os << "[net] REPLACE quiet stream of cabinet " << id << " by " << remote;
            logPeer("stream replaced", remote.getAddress(), os.str());
            clLanSession& old = *current;
            current = &session;
            serverStreamEnded(old, id, 0);
            old.stop();
        }
        current = &session;
        p.serverHeard[id] = now;
    }
    p.peers[id].connected = 1;
    markDirty();
    p.cardNew[p.pcbId.get()] = 1;
    connectTarget(session);
}

void clNet::serverStreamEnded(clLanSession& session, int id, int code) {
    clPimpl& p = *m_pimpl;
    for (auto& holder : p.ownGame.crownLock)
        if (holder.get() == id)
            holder = kNone;
    clLanSession& client = *(*p.client)[id];
    if (client.isRun())
        client.stop();
    endSelection(id);
    disconnectTarget(session, code);
}

void clNet::disconnect(clLanSession& session, int code) {
    clMutexLock lock(m_mutex);
    clPimpl& p = *m_pimpl;
    if (p.closing)
        return;
    if (session.isServer()) {
        // The cabinet the stream was taken for. A stream that was refused, or
        // replaced by a newer one (whose arrival ended it already), leaves
        // the cabinet's state alone.
        int id = -1;
        for (int i = 0; i < kCabinets; ++i) {
            if (p.serverSession[i] == &session) {
                p.serverSession[i] = nullptr;
                id = i;
            }
        }
        if (id < 0 || senderId(session.getRemoteEndPoint().getAddress()) < 0)
            return;
        p.peers[id].connected = 0;
        serverStreamEnded(session, id, code);
        return;
    }
    const int id = senderId(session.getRemoteEndPoint().getAddress());
    if (id < 0)
        return;
    p.peers[id].connected = 0;
    disconnectTarget(session, code);
}

void clNet::receive(clLanSession& session, clLanBuffer& frame) {
    stFrom from{&session, session.isUdp(), session.isServer(), frame.getAddress(), frame.getPort(), -1};
    clMutexLock lock(m_mutex);
    if (m_pimpl->closing)
        return;
    from.sender = senderId(from.address);
    if (from.server && !from.udp && from.sender >= 0 && m_pimpl->serverSession[from.sender] == &session)
        m_pimpl->serverHeard[from.sender] = std::chrono::steady_clock::now();
    handleFrame(from, frame);
}

void clNet::handleFrame(const stFrom& from, clLanBuffer& frame) {
    using namespace nsNetType;
    // Nothing of a frame is used before its length is known to fit its
    // storage and its trailer closes it.
    if (!frame.isWhole()) {
        dropFrame(from, frame, "its length does not end in its trailer");
        return;
    }
    const std::uint32_t type = frame.getType();
    const std::size_t length = frame.getLength();
    const auto sized = [&](std::size_t payload) {
        if (length == nsLanFrame::frameSize(payload))
            return true;
        dropFrame(from, frame, "wrong length for its type");
        return false;
    };
    if (from.udp) {
        if (!isOnLinkNetwork(from.address)) {
            dropFrame(from, frame, "not from a cabinet address of the link network");
            return;
        }
        if (!acceptSequence(from.address, frame.getSequence())) {
            dropFrame(from, frame, "replayed or stale sequence number");
            return;
        }
        switch (type) {
        case kBeat:
            if (sized(clProtocolBeatData::kWireSize))
                receiveBeat(from);
            return;
        case kTest:
            receiveTest(from, frame);
            return;
        case kStatus:
            if (sized(clProtocolStatusData::kWireSize))
                receiveStatus(from, frame);
            return;
        case kTestMode:
        case kGame:
        case kRace:
            break;
        default:
            return;
        }
        if (from.sender < 0) {
            dropFrame(from, frame, "from an unknown cabinet");
            return;
        }
        if (type == kTestMode && sized(clProtocolTestModeData::kWireSize))
            receiveTestMode(from, frame);
        else if (type == kGame && sized(clProtocolGameData::kWireSize))
            receiveGame(from, frame);
        else if (type == kRace && sized(clProtocolRaceData::kWireSize))
            receiveRace(from, frame);
        return;
    }

    if (from.sender < 0 || !isAllow(from.sender)) {
        dropFrame(from, frame, from.sender < 0 ? "not a cabinet of this link" : "from a denied cabinet");
        from.session->stop();
        return;
    }
    clPimpl& p = *m_pimpl;
    switch (type) {
    case kAck:
        if (sized(clProtocolAckData::kWireSize) && from.server)
            from.session->write(frame);
        return;
    case kTest:
        receiveTest(from, frame);
        return;
    case kTimeSync:
        if (sized(clProtocolTimeSyncData::kWireSize))
            receiveTimeSync(from, frame);
        return;
    case kTitleSync:
        if (sized(clProtocolTitleSyncData::kWireSize)) {
            clProtocolTitleSyncData data;
            data.read(frame.payload());
            if (data.demoLoopCount < 0 || data.demoLoopCount > 255) {
                dropFrame(from, frame, "loop count out of range");
                return;
            }
            p.titleSync = 2;
            p.demoLoopCount = data.demoLoopCount;
        }
        return;
    case kGame:
        if (sized(clProtocolGameData::kWireSize))
            receiveGame(from, frame);
        return;
    case kRace:
        if (sized(clProtocolRaceData::kWireSize))
            receiveRace(from, frame);
        return;
    case kCrownLockListRequest:
        if (sized(clProtocolCrownLockListRequestData::kWireSize))
            receiveCrownLockListRequest(from, frame);
        return;
    case kCrownUnlock:
        if (sized(clProtocolCrownUnlockData::kWireSize))
            receiveCrownUnlock(from, frame);
        return;
    case kJoinSelectRequest:
        if (sized(clProtocolJoinSelectRequestData::kWireSize) && from.server) {
            p.ownGame.selectPending = p.ownGame.selectPending.get() | (1 << from.sender);
            grantSelection();
            markDirty();
            sendOwnGameToAll();
        }
        return;
    case kJoinSelectEnd:
        if (sized(clProtocolJoinSelectEndData::kWireSize) && from.server)
            endSelection(from.sender);
        return;
    case kJoinCard:
        if (sized(clProtocolJoinCardData::kWireSize))
            receiveJoinCard(from, frame);
        return;
    case kJoinRequest:
        if (sized(clProtocolJoinRequestData::kWireSize) && from.server) {
            clProtocolJoinRequestData data;
            data.read(frame.payload());
            p.receivedJoinRequest = data.members;
        }
        return;
    case kTarget:
    case kTargetListRequest:
    case kTargetList:
        receiveTarget(from, frame);
        return;
    default:
        // Ignored; a stream that keeps sending what no cabinet sends is closed.
        dropFrame(from, frame, "unknown type");
        return;
    }
}

void clNet::receiveBeat(const stFrom& from) {
    clPimpl& p = *m_pimpl;
    const std::size_t octet = from.address & 0xFF;
    if (p.liveStatus[octet].life != 0) {
        p.liveStatus[octet].life = clProtocolStatusData::kLife;
        p.latchedStatus[octet].life = clProtocolStatusData::kLife;
    }
    if (from.sender < 0)
        return;
    if (from.sender == p.pcbId.get()) {
        for (auto& peer : p.peers)
            peer.beatMisses = peer.beatMisses + 1;
        p.peers[from.sender].beatMisses = 0;
    } else {
        p.peers[from.sender].beatMisses = 0;
    }
}

void clNet::receiveTest(const stFrom& from, clLanBuffer& frame) {
    // The text ends at its NUL or at the end of the payload, whichever comes first.
    const std::size_t room = frame.getLength() - nsLanFrame::kHeaderSize - nsLanFrame::kTrailerSize;
    const char* text = reinterpret_cast<const char*>(frame.payload());
    const std::string line = nsLanText::escape(std::string_view(text, ::strnlen(text, room)));
    const clLanEndPoint sender(from.address, from.port);
    std::ostringstream os;
    if (frame.getHopCount() == 1) {
        // Answered only to a linked cabinet: anyone else could make this
        // cabinet send to an address of their choosing.
        const bool answer = from.sender >= 0 && isLinked(from.sender);
        os << "s.recv " << sender << " \"" << line << '"'
           << (answer ? "" : " (not answered: not a linked cabinet)");
        if (answer)
            from.session->write(sender, frame);
    } else {
        os << "c.recv  " << sender << " \"" << line << '"';
    }
    std::uint64_t held = 0;
    if (m_pimpl->logLimiter.admit("test frame", from.address, held))
        std::clog << os.str() << clLanLogLimiter::heldNote(held) << std::endl;
}

void clNet::receiveStatus(const stFrom& from, const clLanBuffer& frame) {
    clProtocolStatusData status;
    status.read(frame.payload());
    if (status.id > 3 || status.totalMachine > kCabinets) {
        dropFrame(from, frame, "cabinet id or machine count out of range");
        return;
    }
    status.life = clProtocolStatusData::kLife;
    m_pimpl->liveStatus[from.address & 0xFF] = status;
}

void clNet::receiveGame(const stFrom& from, const clLanBuffer& frame) {
    m_pimpl->receivedGame[from.sender].read(frame.payload());
}

void clNet::receiveRace(const stFrom& from, const clLanBuffer& frame) {
    std::memcpy(m_pimpl->raceReceive[from.sender].data(), frame.payload(), kRacePacketSize);
}
