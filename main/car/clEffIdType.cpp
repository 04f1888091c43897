#include "main/car/clEffIdType.h"

#include <algorithm>
#include <iterator>

namespace {
// Car numbers of the built-in target records.
constexpr int kBuiltInTargetCars[] = {4, 23, 33, 11};
} // namespace

clEffIdType::clEffIdType(int n) {
    const int last = static_cast<int>(std::size(kBuiltInTargetCars)) - 1;
    n = std::clamp(n, 0, last);
    id1_ = static_cast<unsigned long>(n);
    id2_ = static_cast<unsigned long>(kBuiltInTargetCars[n]);
    id_devel_ = true;
}
