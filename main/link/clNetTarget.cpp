// The target exchange: cabinets hand each other whole target record files
// (0x80C, in chunks), ask for (0x80D) and announce (0x80E) the summaries of
// the records they hold.
//
// Threads: frames arrive on the LAN I/O threads under the link mutex. There
// only the checks run and the decoded chunks, list requests and session ends
// are queued; the store is touched on the main thread alone, in updateTarget,
// which feeds the chunks in arrival order to one file assembler per sender
// (a completed file goes into the store's merge queue), answers the list
// requests and hands queued outgoing chunks to the client sessions as their
// send queues make room.
#include "main/link/clNet.h"

#include "main/link/clNetPimpl.h"
#include "main/link/lan/clLanClient.h"
#include "main/link/lan/clLanSession.h"
#include "main/target_data/TargetLinkPayloads.h"
#include "main/target_data/clTargetDataManager.h"
#include "main/util/system/FileHelpers.h"

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <sstream>

namespace {

// The file bytes one 0x80C frame carries, so the frame fits the link's send limit.
constexpr std::size_t kFrameChunkBytes = nsLanFrame::kSendLimit - nsLanFrame::kHeaderSize -
                                         nsLanFrame::kTrailerSize - nsTargetLink::kDataHeadBytes;
static_assert(nsLanFrame::frameSize(nsTargetLink::kDataHeadBytes + kFrameChunkBytes) <=
              nsLanFrame::kSendLimit);
// Received file bytes waiting for the main thread: a stalled main thread or a
// flooding peer cannot make the queue grow without end.
constexpr std::size_t kMaxPendingBytes = std::size_t(2) * nsTargetLink::kMaxFileBytes;
// List requests waiting for an answer.
constexpr std::size_t kMaxPendingRequests = 16;
// Frames kept free in a session's send queue for the other messages.
constexpr int kSendReserve = 16;

// A frame that owns its bytes, built over a payload of any size up to the send limit.
class clTargetFrame : public clLanBuffer {
public:
    clTargetFrame(std::uint32_t type, const nsTargetLink::tdBytes& payloadBytes)
        : clLanBuffer(nullptr, 0), m_bytes(nsLanFrame::frameSize(payloadBytes.size()), 0) {
        rebind(m_bytes.data(), m_bytes.size());
        setLength(static_cast<std::uint16_t>(m_bytes.size()));
        setInvertedSum(0xFFFF);
        setType(type);
        std::copy(payloadBytes.begin(), payloadBytes.end(), payload());
        nsLanFrame::put32(m_bytes.data() + m_bytes.size() - nsLanFrame::kTrailerSize, nsLanFrame::kTrailer);
    }
    clTargetFrame(const clTargetFrame&) = delete;
    clTargetFrame& operator=(const clTargetFrame&) = delete;

private:
    std::vector<unsigned char> m_bytes;
};

// A frame waiting for room in a session's send queue.
struct stOutgoing {
    std::uint32_t type = 0;
    nsTargetLink::tdBytes payload;
};

// One received 0x80C chunk, or (no chunk) the end of the sender's session.
struct stPendingChunk {
    int sender = 0;
    std::optional<nsTargetLink::clProtocolTargetData> chunk;
};

} // namespace

struct clNet::clPimplTarget {
    // LAN side, under the link mutex.
    std::deque<stPendingChunk> chunks;
    std::size_t pendingBytes = 0;
    std::vector<int> listRequests;
    std::array<nsTargetLink::clTargetListAssembler, clNet::kCabinets> lists;
    std::array<std::deque<stOutgoing>, clNet::kCabinets> outgoing;
    // Main thread only.
    std::array<nsTargetLink::clTargetFileAssembler, clNet::kCabinets> files;
};

clNet::clPimplTarget* clNet::clPimplTargetNew() {
    return new clPimplTarget;
}

void clNet::clPimplTargetDelete(clPimplTarget* target) {
    delete target;
}

void clNet::connectTarget(clLanSession&) {}

void clNet::disconnectTarget(clLanSession& session, int) {
    const int id = senderId(session.getRemoteEndPoint().getAddress());
    if (id < 0 || id >= kCabinets)
        return;
    clPimplTarget& t = *m_pimplTarget;
    if (session.isServer()) {
        // The cabinet's own session ended: a file under way from it can no
        // longer complete; the main thread drops it after the chunks that
        // came before.
        stPendingChunk end;
        end.sender = id;
        t.chunks.push_back(std::move(end));
        t.lists[static_cast<std::size_t>(id)].reset();
    } else if (session.isClient()) {
        t.outgoing[static_cast<std::size_t>(id)].clear();
    }
}

void clNet::receiveTarget(const stFrom& from, clLanBuffer& frame) {
    using namespace nsTargetLink;
    clPimplTarget& t = *m_pimplTarget;
    const std::size_t area = frame.getLength() - nsLanFrame::kHeaderSize - nsLanFrame::kTrailerSize;
    const unsigned char* bytes = frame.payload();
    // The payload's own size from its count field; the frame adds only padding.
    std::size_t size = 0;
    switch (frame.getType()) {
    case kTargetData:
        size = area >= kDataHeadBytes ? kDataHeadBytes + nsLanFrame::get16(bytes + 10) : 0;
        break;
    case kTargetListRequest:
        size = 4;
        break;
    default:
        size = area >= kListHeadBytes
                   ? kListHeadBytes + std::size_t(nsLanFrame::get32(bytes + 8)) * stMergeJudgeData::kSize
                   : 0;
        break;
    }
    if (size == 0 || nsLanFrame::padded(size) != area) {
        dropFrame(from, frame, "wrong length for its type");
        return;
    }
    const std::size_t sender = static_cast<std::size_t>(from.sender);
    switch (frame.getType()) {
    case kTargetData: {
        auto chunk = decodeTargetData(bytes, size);
        if (!chunk) {
            dropFrame(from, frame, "not a valid target file chunk");
            return;
        }
        if (t.pendingBytes + chunk->chunk.size() > kMaxPendingBytes) {
            dropFrame(from, frame, "too many target file bytes waiting", false);
            return;
        }
        t.pendingBytes += chunk->chunk.size();
        t.chunks.push_back(stPendingChunk{from.sender, std::move(chunk)});
        return;
    }
    case kTargetListRequest: {
        if (!decodeTargetListRequest(bytes, size)) {
            dropFrame(from, frame, "not a valid target list request");
            return;
        }
        if (t.listRequests.size() < kMaxPendingRequests &&
            std::find(t.listRequests.begin(), t.listRequests.end(), from.sender) == t.listRequests.end())
            t.listRequests.push_back(from.sender);
        return;
    }
    default: {
        auto list = decodeTargetList(bytes, size);
        if (!list) {
            dropFrame(from, frame, "not a valid target list");
            return;
        }
        if (!t.lists[sender].take(*list))
            dropFrame(from, frame, "does not continue the target list under way", false);
        return;
    }
    }
}

void clNet::sendTargetStop() {
    clMutexLock lock(m_mutex);
    for (auto& queue : m_pimplTarget->outgoing)
        queue.clear();
}

void clNet::updateTarget() {
    using namespace nsTargetLink;
    clPimplTarget& t = *m_pimplTarget;
    std::deque<stPendingChunk> chunks;
    std::vector<int> requests;
    {
        clMutexLock lock(m_mutex);
        chunks.swap(t.chunks);
        t.pendingBytes = 0;
        requests.swap(t.listRequests);
    }
    if (!chunks.empty() || !requests.empty()) {
        clTargetDataManager& store = *clTargetDataManager::getInstance();
        for (const stPendingChunk& pending : chunks) {
            clTargetFileAssembler& file = t.files[static_cast<std::size_t>(pending.sender)];
            if (!pending.chunk) {
                file.reset();
                continue;
            }
            if (file.take(*pending.chunk, store) == clTargetFileAssembler::emResult::kRefused)
                logLine("[net] TARGET FILE FROM " + std::to_string(pending.sender) + " REFUSED");
        }
        if (!requests.empty()) {
            const std::vector<tdBytes> answer = makeTargetListMessages(store.get());
            clMutexLock lock(m_mutex);
            for (const int to : requests)
                for (const tdBytes& payloadBytes : answer)
                    t.outgoing[static_cast<std::size_t>(to)].push_back(stOutgoing{kTargetList, payloadBytes});
        }
    }
    // Outgoing frames go out as the sessions' send queues make room.
    clMutexLock lock(m_mutex);
    clPimpl& p = *m_pimpl;
    for (int i = 0; i < kCabinets; ++i) {
        auto& queue = t.outgoing[static_cast<std::size_t>(i)];
        if (queue.empty())
            continue;
        clLanSession& session = *(*p.client)[i];
        if (i == p.pcbId.get() || p.runFlags[i] == 0 || !session.isRun()) {
            queue.clear();
            continue;
        }
        while (!queue.empty() && session.getWriteCount() < clLanSession::kQueueSlots - kSendReserve) {
            const clTargetFrame frame(queue.front().type, queue.front().payload);
            if (!session.write(frame))
                break;
            queue.pop_front();
        }
    }
}

void clNet::sendTarget(clTargetData& target, int destination, bool fromFile) {
    using namespace nsTargetLink;
    // The record's file, cut into chunks that fit one frame each.
    std::vector<stOutgoing> frames;
    for (const tdBytes& message : makeTargetDataMessages(target, fromFile)) {
        auto whole = decodeTargetData(message.data(), message.size());
        if (!whole)
            return;
        clProtocolTargetData part;
        part.id = whole->id;
        part.total = whole->total;
        for (std::size_t at = 0; at < whole->chunk.size(); at += kFrameChunkBytes) {
            const std::size_t n = std::min(kFrameChunkBytes, whole->chunk.size() - at);
            part.offset = whole->offset + static_cast<std::uint32_t>(at);
            part.chunk.assign(whole->chunk.begin() + static_cast<std::ptrdiff_t>(at),
                              whole->chunk.begin() + static_cast<std::ptrdiff_t>(at + n));
            frames.push_back(stOutgoing{kTargetData, encode(part)});
        }
    }
    if (frames.empty()) {
        logLine("[net] TARGET NOT SENT: the record cannot be written");
        return;
    }
    clMutexLock lock(m_mutex);
    const clPimpl& p = *m_pimpl;
    for (int i = 0; i < kCabinets; ++i) {
        if (i == p.pcbId.get() || p.runFlags[i] == 0 || (destination != -1 && (destination & (1 << i)) == 0))
            continue;
        auto& queue = m_pimplTarget->outgoing[static_cast<std::size_t>(i)];
        queue.insert(queue.end(), frames.begin(), frames.end());
    }
}

std::vector<stMergeJudgeData> clNet::getTargetList(int j) const {
    clMutexLock lock(m_mutex);
    const auto& list = m_pimplTarget->lists[static_cast<std::size_t>(std::clamp(j, 0, kCabinets - 1))];
    return list.complete() ? list.summaries() : std::vector<stMergeJudgeData>{};
}
