// Random bytes as a ranking file: the entry reader takes them as data and
// always ends with an entry inside its ranges, whether the read failed or not.
#include "main/ranking/clRankingData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    clRankingData entry;
    in >> entry;
    if (entry.course_.get() < 0 || entry.course_.get() > 12 || entry.time_.get() > clRankingData::kNoTime)
        std::abort();
    std::ostringstream out;
    out << entry;
    (void)entry.getFileName();
    return 0;
}
