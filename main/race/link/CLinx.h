#pragma once

#include <cstdint>

namespace Vorq {

// The race link between cabinets: what the simulation reads of it so far.
class CLinx {
public:
    // linked cabinets in this race besides this one (0 without a link)
    static inline int32_t nLxNum = 0;
    // traffic slots each cabinet simulates, by the number of other linked cabinets
    static constexpr int32_t nLxOtherNumPerPcb_Tbl[4] = {12, 6, 3, 2};
};

} // namespace Vorq
