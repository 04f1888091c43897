#pragma once

#include "engine/core/diag/kvEventTracker.h"

#include <vector>

// The events of a tracker, oldest first.
inline std::vector<Zuz::Core::kvEventData> eventsOf(Zuz::Core::kvEventTracker* tracker) {
    std::vector<Zuz::Core::kvEventData> all;
    if (!tracker || tracker->getCount() == 0)
        return all;
    for (int offset = 0; offset >= 0; offset = tracker->nextRecordOffset(offset)) {
        Zuz::Core::kvEventData e;
        if (tracker->getEvent(offset, &e) != Zuz::Core::kSuccess)
            break;
        all.push_back(e);
    }
    return all;
}
