// The car styles of the built-in target and ranking records.
#include <algorithm>

#include "main/car/clTargetDefault.h"
#include "main/card/clCarStyle.h"

namespace {

template <class Record> void setStyle(const Record& r, clCarStyle& s) {
    s.car_ = std::clamp(r.car, 0, 200);
    s.custom_color_ = static_cast<signed char>(std::clamp(r.customColor, 0, 12));
    s.vinyl_ = static_cast<unsigned char>(r.vinyl); // the low byte, then clamped to 0-47
    s.bonnet_ = static_cast<signed char>(std::clamp(r.bonnet, 0, 3));
    s.wing_ = static_cast<signed char>(std::clamp(r.wing, 0, 4));
    s.aero_ = std::clamp(r.aero, 0, 3);
    s.aero_mirror_ = static_cast<signed char>(std::clamp(r.aeroMirror, 0, 1));
    s.wheel_ = std::clamp(r.wheel, 0, 138);
    s.neon_ = static_cast<signed char>(std::clamp(r.neon, 0, 3));
    s.setTunePower(static_cast<signed char>(std::clamp(r.tunePower, 0, 23)));
    s.setTuneHandling(static_cast<signed char>(std::clamp(r.tuneHandling, 0, 23)));
    s.dress_ = static_cast<unsigned short>(r.dressUp);
}

} // namespace

clCarStyle clTargetDefault::getCarStyle() const {
    clCarStyle s;
    setStyle(*data(), s);
    return s;
}

void clRankingDefault::getCarStyle(clCarStyle& style) const {
    setStyle(*data(), style);
}
