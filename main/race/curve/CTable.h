#pragma once

#include <cstdint>

namespace Vorq {

// n equal segments over 0..1; V[i] belongs to i/n. The values are not owned.
struct STableData {
    int32_t nDiv;
    const float* pValue; // nDiv + 1 values
};

class CTable {
public:
    // extrapolates along the end segments
    static float Get(const STableData& table, float x);
    // holds the end values
    static float GetCut(const STableData& table, float x);
};

} // namespace Vorq
