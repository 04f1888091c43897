// Race packets from other cabinets: any bytes are refused or decoded into sound values.
#include "main/race/link/SLxPacket.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Vorq::SLxPacket p{};
    if (Vorq::SLxPacket::Decode(data, size, &p)) {
        if (p.nPcbId < 0 || p.nPcbId > 3 || !std::isfinite(p.Rival.fOdo) || p.eState < 0 || p.eState > 10)
            std::abort();
        uint8_t again[Vorq::SLxPacket::BYTES];
        p.Encode(again);
        Vorq::SLxPacket q{};
        if (!Vorq::SLxPacket::Decode(again, sizeof again, &q))
            std::abort();
    }
    return 0;
}
