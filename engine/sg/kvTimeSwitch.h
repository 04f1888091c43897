#pragma once

// A group that shows one child at a time along a time line that starts at
// its first use: child i while the phase lies in (time[i - 1], time[i]].

#include <cstdint>

#include "engine/core/object/kvDataLists.h"
#include "engine/sg/kvGroup.h"

namespace Zuz::Core {
class kvMetaEnum;
}

namespace Zuz::Sg {

// The time switch's list of interval ends, in seconds.
class kvSpecialDoubleList : public Core::kvDoubleList {
    KV_DECLARE_CLASS(kvSpecialDoubleList)
};

class kvTimeSwitch : public kvGroup {
    KV_DECLARE_CLASS(kvTimeSwitch)

public:
    enum PLAY_MODE : int32_t { REPEAT = 0, CLAMP = 1, BOUNCE = 2 };
    static Core::kvMetaEnum* getPLAY_MODEMetaEnum();

    bool isChildrenOrdered() const override { return true; }

    // Inserts child where time falls in the time list; a null child is refused.
    bool appendChild(kvNode* child, double time);
    // The child shown at time t (seconds); the first call starts the time line.
    kvNode* getNode(double t);

    // Where v goes in the ascending list s of n entries.
    static int insertionPosition(const double* s, int n, double v);

    kvSpecialDoubleList* _timeList = nullptr;
    double _startTime = -1.0;
    int32_t _playMode = REPEAT;
    KV_FIELD_HANDLES(_timeList, _startTime, _playMode)
};

} // namespace Zuz::Sg
