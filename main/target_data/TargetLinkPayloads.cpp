#include "main/target_data/TargetLinkPayloads.h"

#include "main/target_data/clTargetData.h"
#include "main/target_data/clTargetDataManager.h"

#include <algorithm>
#include <sstream>

namespace nsTargetLink {

namespace {

void put16(tdBytes& out, std::uint32_t v) {
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

void put32(tdBytes& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

std::uint32_t get16(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}
std::uint32_t get32(const unsigned char* p) {
    return get16(p) | get16(p + 2) << 16;
}

constexpr std::uint32_t kIdMax = 999999;

} // namespace

tdBytes encode(const clProtocolTargetData& message) {
    tdBytes out;
    out.reserve(kDataHeadBytes + message.chunk.size());
    put32(out, static_cast<std::uint32_t>(message.id.id1_.get()));
    put32(out, static_cast<std::uint32_t>(message.id.id2_.get()));
    out.push_back(message.id.id_devel_ ? 1 : 0);
    out.push_back(0);
    put16(out, static_cast<std::uint32_t>(message.chunk.size()));
    put32(out, message.total);
    put32(out, message.offset);
    put32(out, 0);
    out.insert(out.end(), message.chunk.begin(), message.chunk.end());
    return out;
}

tdBytes encode(const clProtocolTargetListRequestData& message) {
    tdBytes out;
    put32(out, message.pcbId);
    return out;
}

tdBytes encode(const clProtocolTargetListData& message) {
    tdBytes out;
    out.reserve(kListHeadBytes + message.summaries.size() * stMergeJudgeData::kSize);
    put32(out, message.total);
    put32(out, message.first);
    put32(out, static_cast<std::uint32_t>(message.summaries.size()));
    for (const stMergeJudgeData& s : message.summaries)
        out.insert(out.end(), s.data_.begin(), s.data_.end());
    return out;
}

std::optional<clProtocolTargetData> decodeTargetData(const unsigned char* bytes, std::size_t size) {
    if (!bytes || size < kDataHeadBytes)
        return std::nullopt;
    const std::uint32_t id1 = get32(bytes);
    const std::uint32_t id2 = get32(bytes + 4);
    const unsigned devel = bytes[8];
    const std::uint32_t n = get16(bytes + 10);
    const std::uint32_t total = get32(bytes + 12);
    const std::uint32_t offset = get32(bytes + 16);
    if (id1 > kIdMax || id2 > kIdMax || devel > 1 || bytes[9] != 0 || get32(bytes + 20) != 0)
        return std::nullopt;
    if (n == 0 || n > kChunkBytes || size != kDataHeadBytes + n)
        return std::nullopt;
    if (total == 0 || total > kMaxFileBytes || offset > total || n > total - offset)
        return std::nullopt;
    clProtocolTargetData message;
    message.id.id1_ = id1;
    message.id.id2_ = id2;
    message.id.id_devel_ = devel != 0;
    message.total = total;
    message.offset = offset;
    message.chunk.assign(bytes + kDataHeadBytes, bytes + size);
    return message;
}

std::optional<clProtocolTargetListRequestData> decodeTargetListRequest(const unsigned char* bytes,
                                                                       std::size_t size) {
    if (!bytes || size != 4)
        return std::nullopt;
    const std::uint32_t id = get32(bytes);
    if (id > 3)
        return std::nullopt;
    return clProtocolTargetListRequestData{id};
}

std::optional<clProtocolTargetListData> decodeTargetList(const unsigned char* bytes, std::size_t size) {
    if (!bytes || size < kListHeadBytes)
        return std::nullopt;
    const std::uint32_t total = get32(bytes);
    const std::uint32_t first = get32(bytes + 4);
    const std::uint32_t count = get32(bytes + 8);
    if (total > kMaxListEntries || count > kSummariesPerMessage || first > total || count > total - first)
        return std::nullopt;
    if (count == 0 && (total != 0 || first != 0))
        return std::nullopt;
    if (size != kListHeadBytes + count * stMergeJudgeData::kSize)
        return std::nullopt;
    clProtocolTargetListData message;
    message.total = total;
    message.first = first;
    message.summaries.resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
        std::copy_n(bytes + kListHeadBytes + i * stMergeJudgeData::kSize, stMergeJudgeData::kSize,
                    message.summaries[i].data_.begin());
    return message;
}

std::vector<tdBytes> makeTargetDataMessages(clTargetData& record, bool withTrails) {
    std::vector<tdBytes> messages;
    std::ostringstream out;
    if (!record.save(out, withTrails))
        return messages;
    const std::string file = out.str();
    if (file.empty() || file.size() > kMaxFileBytes)
        return messages;
    clProtocolTargetData chunk;
    chunk.id = record.getId();
    chunk.total = static_cast<std::uint32_t>(file.size());
    for (std::size_t at = 0; at < file.size(); at += kChunkBytes) {
        const std::size_t n = std::min(kChunkBytes, file.size() - at);
        chunk.offset = static_cast<std::uint32_t>(at);
        chunk.chunk.assign(file.begin() + static_cast<std::ptrdiff_t>(at),
                           file.begin() + static_cast<std::ptrdiff_t>(at + n));
        messages.push_back(encode(chunk));
    }
    return messages;
}

std::vector<tdBytes> makeTargetListMessages(const std::vector<clTargetData*>& records) {
    std::vector<tdBytes> messages;
    const std::size_t total = std::min<std::size_t>(records.size(), kMaxListEntries);
    clProtocolTargetListData message;
    message.total = static_cast<std::uint32_t>(total);
    if (total == 0) {
        messages.push_back(encode(message));
        return messages;
    }
    for (std::size_t first = 0; first < total; first += kSummariesPerMessage) {
        message.first = static_cast<std::uint32_t>(first);
        message.summaries.assign(std::min<std::size_t>(kSummariesPerMessage, total - first),
                                 stMergeJudgeData{});
        for (std::size_t i = 0; i < message.summaries.size(); ++i)
            records[first + i]->getMergeJudgeData(message.summaries[i]);
        messages.push_back(encode(message));
    }
    return messages;
}

clTargetFileAssembler::emResult clTargetFileAssembler::take(const clProtocolTargetData& chunk,
                                                            clTargetDataManager& manager) {
    if (chunk.offset == 0) {
        // A new file starts; one under way from this sender is dropped.
        bytes_.clear();
        id_ = chunk.id;
        total_ = chunk.total;
    } else if (bytes_.empty() || !(chunk.id == id_) || chunk.total != total_ ||
               chunk.offset != bytes_.size()) {
        reset();
        return emResult::kRefused;
    }
    if (chunk.chunk.empty() || chunk.chunk.size() > total_ - bytes_.size()) {
        reset();
        return emResult::kRefused;
    }
    bytes_.insert(bytes_.end(), chunk.chunk.begin(), chunk.chunk.end());
    if (bytes_.size() < total_)
        return emResult::kPart;
    manager.addMerge(reinterpret_cast<const char*>(bytes_.data()), static_cast<unsigned>(bytes_.size()));
    reset();
    return emResult::kComplete;
}

void clTargetFileAssembler::reset() {
    tdBytes().swap(bytes_);
    total_ = 0;
    id_ = clEffIdType();
}

bool clTargetListAssembler::take(const clProtocolTargetListData& message) {
    const bool starts = message.first == 0;
    if (!starts && (complete_ || message.total != total_ || message.first != summaries_.size())) {
        reset();
        return false;
    }
    if (starts) {
        reset();
        total_ = message.total;
    }
    summaries_.insert(summaries_.end(), message.summaries.begin(), message.summaries.end());
    complete_ = summaries_.size() == total_;
    return true;
}

void clTargetListAssembler::reset() {
    summaries_.clear();
    total_ = 0;
    complete_ = false;
}

} // namespace nsTargetLink
