// Trail files come from other cabinets and USB memory: the reader must refuse bad ones
// without reading out of bounds, and what it accepts must be safe to replay.
#include "main/race/trail/CSampler.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void Use(Vorq::CSampler& s) {
    if (s.nSampleNum < 1)
        return;
    // What a replaying car does with a run: smooth it, copy it, read it by time and distance.
    s.SmoothCarHit(true);
    Vorq::CSampler copy;
    copy.Copy(s);
    const float end = float(s.nSampleNum) * float(s.nInterval);
    for (float t : {-1.0f, 0.0f, 2.5f, end * 0.5f, end, end * 2.0f}) {
        (void)s.GetSample(t);
        (void)s.GetdOdo(t);
        (void)s.GetdPX(t);
        (void)s.InterFromOdo_Dual(copy.pSampleAry.get(), 1.0f, s.GetSample(t).fOdo + 1.0f, t);
    }
    (void)s.GetMaxSpeed();
    s.SetAreaPtAry();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        Vorq::CSampler s;
        if (s.LoadBytes(data, size))
            Use(s);
    }
    // The same bytes with a correct closing sum, so that the fuzzer reaches the content checks.
    if (size >= 8) {
        std::vector<uint8_t> b(data, data + size);
        uint32_t sum = 0;
        for (size_t i = 0; i + 4 < b.size(); ++i)
            sum += b[i];
        for (int i = 0; i < 4; ++i)
            b[b.size() - 4 + size_t(i)] = uint8_t(sum >> (8 * i));
        Vorq::CSampler s;
        if (s.LoadBytes(b.data(), b.size()))
            Use(s);
    }
    return 0;
}
