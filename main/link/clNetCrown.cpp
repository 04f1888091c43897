// Crown locks: the master keeps one lock per course area naming the cabinet
// racing for that area's crown.
#include "main/link/clNet.h"

#include "main/link/clNetPimpl.h"
#include "main/link/lan/clLanSession.h"
#include "main/target_data/clTargetDataManager.h"
#include "main/util/system/FileHelpers.h"

#include <algorithm>

namespace {
constexpr int kAreaNone = 6;
constexpr int kAreas = 6;
// Announcements waiting for the main thread; a peer cannot make the list grow without end.
constexpr std::size_t kMaxPendingHolders = 64;
} // namespace

void clNet::sendCrownLockListRequest(int area) {
    clMutexLock lock(m_mutex);
    clPimpl& p = *m_pimpl;
    area = std::clamp(area, 0, kAreaNone);
    p.crownAnswer = 1;
    if (p.connectCount.get() == 0) {
        if (area != kAreaNone) {
            p.ownGame.crownLock[static_cast<std::size_t>(area)] = p.pcbId.get();
            markDirty();
        }
        return;
    }
    p.crownAnswer = 0;
    clProtocol<clProtocolCrownLockListRequestData> request;
    clProtocolCrownLockListRequestData data;
    data.area = static_cast<std::uint8_t>(area);
    request.set(data);
    sendToMaster(request);
}

bool clNet::hasCrownLockListRequestAnswer() const {
    clMutexLock lock(m_mutex);
    return m_pimpl->crownAnswer.get() != 0;
}

bool clNet::isCrownLock(int area, int id) const {
    clMutexLock lock(m_mutex);
    const clPimpl& p = *m_pimpl;
    if (p.crownAnswer.get() == 0 || id < 0 || id > kNone)
        return false;
    const int holder = p.ownGame.crownLock[static_cast<std::size_t>(std::clamp(area, 0, kAreas - 1))].get();
    return id == kNone ? holder != kNone : holder == id;
}

void clNet::sendCrownUnlock() {
    sendCrownUnlock(-1, clEffIdType(0));
}

void clNet::sendCrownUnlock(int area, const clEffIdType& id) {
    clMutexLock lock(m_mutex);
    clPimpl& p = *m_pimpl;
    if (p.connectCount.get() == 0) {
        for (auto& holder : p.ownGame.crownLock)
            holder = kNone;
        markDirty();
        return;
    }
    clProtocol<clProtocolCrownUnlockData> message;
    clProtocolCrownUnlockData data;
    data.area = std::clamp(area, -1, kAreas - 1);
    data.id = id;
    message.set(data);
    p.client->write(message);
}

void clNet::receiveCrownLockListRequest(const stFrom& from, clLanBuffer& frame) {
    clPimpl& p = *m_pimpl;
    if (!from.server) {
        // The master wrote the request back after its join record: the answer is in.
        p.crownAnswer = 1;
        return;
    }
    clProtocolCrownLockListRequestData data;
    data.read(frame.payload());
    if (data.area > kAreaNone) {
        dropFrame(from, frame, "area out of range");
        return;
    }
    if (data.area != kAreaNone && p.ownGame.crownLock[data.area].get() == kNone)
        p.ownGame.crownLock[data.area] = static_cast<unsigned char>(from.sender);
    markDirty();
    sendOwnGame(*from.session);
    from.session->write(frame);
}

void clNet::receiveCrownUnlock(const stFrom& from, const clLanBuffer& frame) {
    if (!from.server)
        return;
    clProtocolCrownUnlockData data;
    data.read(frame.payload());
    if (data.area < -1 || data.area >= kAreas) {
        dropFrame(from, frame, "area out of range");
        return;
    }
    if (data.area != -1 && m_pimpl->crownHolders.size() < kMaxPendingHolders)
        m_pimpl->crownHolders.emplace_back(data.area, data.id);
    markDirty();
    for (auto& holder : m_pimpl->ownGame.crownLock)
        if (holder.get() == from.sender)
            holder = kNone;
}

void clNet::updateCrownHolders() {
    std::vector<std::pair<int, clEffIdType>> holders;
    {
        clMutexLock lock(m_mutex);
        holders.swap(m_pimpl->crownHolders);
    }
    clTargetDataManager& store = *clTargetDataManager::getInstance();
    for (const auto& [area, id] : holders)
        store.update(clEffAreaType(area), id);
}
