// Random bytes into the readers of what other cabinets and USB memory send:
// a whole record file image (as it stands, and gzip-wrapped so that the
// header and drive readers see the bytes), a summary, and the link payloads.
#include "main/target_data/TargetLinkPayloads.h"
#include "main/target_data/clTargetData.h"
#include "main/target_data/stMergeJudgeData.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::string gzip(const std::uint8_t* data, std::size_t size) {
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    std::string out;
    char buf[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = deflate(&z, Z_FINISH);
        out.append(buf, sizeof buf - z.avail_out);
    }
    deflateEnd(&z);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0];
    ++data;
    --size;
    switch (mode % 4) {
    case 0: {
        clTargetData record(reinterpret_cast<const char*>(data), static_cast<unsigned>(size));
        (void)static_cast<bool>(record);
        break;
    }
    case 1: {
        const std::string packed = gzip(data, size);
        clTargetData record(packed.data(), static_cast<unsigned>(packed.size()));
        (void)record.hasTrail();
        break;
    }
    case 2: {
        stMergeJudgeData summary;
        std::copy_n(data, std::min(size, summary.data_.size()), summary.data_.begin());
        const clTargetData record(summary);
        (void)record.getLatestArea();
        break;
    }
    default:
        (void)nsTargetLink::decodeTargetData(data, size);
        (void)nsTargetLink::decodeTargetListRequest(data, size);
        (void)nsTargetLink::decodeTargetList(data, size);
        break;
    }
    return 0;
}
