#include "main/car/nsCarParts.h"

namespace nsCarParts {

namespace {

// The last wheel model of each wheel 0..31; each range starts after the last one's.
constexpr int kLastModelOfWheel[32] = {5,  10, 13, 17, 21, 25, 29, 33, 39, 44, 48, 50, 53, 56, 59, 62,
                                       66, 68, 71, 73, 76, 78, 81, 83, 84, 89, 90, 92, 94, 95, 97, 98};

} // namespace

int WheelIDGetFromWheelModelID(emTireModelID model) {
    if (model < 0)
        return 32;
    for (int wheel = 0; wheel < 32; ++wheel)
        if (model <= kLastModelOfWheel[wheel])
            return wheel;
    return 32;
}

} // namespace nsCarParts
