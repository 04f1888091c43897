#pragma once
// The payloads of the three link messages that carry target records between
// cabinets. All integers are little-endian; every decoder checks the exact
// length and every count, offset and id before it hands anything on.
//
// 0x80C target file chunk (clProtocolTargetData), 24 + n bytes:
//   0  u32  id part 1 of the record (0..999999)
//   4  u32  id part 2 of the record (0..999999)
//   8  u8   development flag (0 or 1)
//   9  u8   0
//   10 u16  n, the chunk's byte count (1..kChunkBytes)
//   12 u32  total byte count of the whole compressed record file (1..kMaxFileBytes)
//   16 u32  offset of this chunk in the file (offset + n <= total)
//   20 u32  0
//   24 n bytes of the file
// A file is sent as consecutive chunks from offset 0; the receiver queues it
// for merging once the last byte has arrived.
//
// 0x80D target list request (clProtocolTargetListRequestData), 4 bytes:
//   0  u32  link id of the asking cabinet (0..3)
//
// 0x80E target list (clProtocolTargetListData), 12 + 192 * c bytes:
//   0  u32  number of summaries in the whole list (0..kMaxListEntries)
//   4  u32  index of this message's first summary (first + c <= total)
//   8  u32  c, summaries in this message (0..4; 0 only for an empty list)
//   12 c summaries of stMergeJudgeData::kSize bytes each
#include "main/car/clEffIdType.h"
#include "main/target_data/stMergeJudgeData.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class clTargetData;
class clTargetDataManager;

namespace nsTargetLink {

inline constexpr std::uint32_t kTargetData = 0x80C;
inline constexpr std::uint32_t kTargetListRequest = 0x80D;
inline constexpr std::uint32_t kTargetList = 0x80E;

inline constexpr std::size_t kChunkBytes = 32768;
inline constexpr std::uint32_t kMaxFileBytes = std::uint32_t(32) << 20;
inline constexpr std::uint32_t kMaxListEntries = 100000;
inline constexpr std::uint32_t kSummariesPerMessage = 4;
inline constexpr std::size_t kDataHeadBytes = 24;
inline constexpr std::size_t kListHeadBytes = 12;

using tdBytes = std::vector<unsigned char>;

struct clProtocolTargetData {
    clEffIdType id;
    std::uint32_t total = 0;
    std::uint32_t offset = 0;
    tdBytes chunk;
};

struct clProtocolTargetListRequestData {
    std::uint32_t pcbId = 0;
};

struct clProtocolTargetListData {
    std::uint32_t total = 0;
    std::uint32_t first = 0;
    std::vector<stMergeJudgeData> summaries;
};

tdBytes encode(const clProtocolTargetData& message);
tdBytes encode(const clProtocolTargetListRequestData& message);
tdBytes encode(const clProtocolTargetListData& message);

// Null when the payload is not exactly a valid message of its kind.
std::optional<clProtocolTargetData> decodeTargetData(const unsigned char* bytes, std::size_t size);
std::optional<clProtocolTargetListRequestData> decodeTargetListRequest(const unsigned char* bytes,
                                                                       std::size_t size);
std::optional<clProtocolTargetListData> decodeTargetList(const unsigned char* bytes, std::size_t size);

// The 0x80C payloads of one record's whole compressed file, `withTrails`
// with its recorded drives; empty when the record cannot be written.
std::vector<tdBytes> makeTargetDataMessages(clTargetData& record, bool withTrails);
// The 0x80E payloads announcing the records, four summaries per message (one
// empty message for no records).
std::vector<tdBytes> makeTargetListMessages(const std::vector<clTargetData*>& records);

// Joins the chunks one sender sends into whole record files. One per sender;
// chunks must arrive in order. Not locked: the link calls it under its mutex.
class clTargetFileAssembler {
public:
    enum class emResult { kPart, kComplete, kRefused };

    // Takes one decoded chunk. kComplete when it completed a file, which then
    // went into the manager's merge queue; kRefused drops the file under way.
    emResult take(const clProtocolTargetData& chunk, clTargetDataManager& manager);
    // Drops a file under way (the sender went away).
    void reset();
    bool busy() const { return !bytes_.empty(); }

private:
    clEffIdType id_;
    std::uint32_t total_ = 0;
    tdBytes bytes_;
};

// Joins the 0x80E messages of one sender into its whole summary list.
class clTargetListAssembler {
public:
    // False (and the list under way dropped) when the message does not continue it.
    bool take(const clProtocolTargetListData& message);
    bool complete() const { return complete_; }
    // The announced records, rebuilt from their summaries.
    const std::vector<stMergeJudgeData>& summaries() const { return summaries_; }
    void reset();

private:
    std::uint32_t total_ = 0;
    bool complete_ = false;
    std::vector<stMergeJudgeData> summaries_;
};

} // namespace nsTargetLink
