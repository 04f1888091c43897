// Any bytes as the records of a saved event log: reading, walking, counting
// and printing them stays inside the log.
#include <cstdint>
#include <cstring>

#include "engine/core/ark/kvArkCore.h"
#include "engine/core/diag/kvEventTracker.h"
#include "engine/core/io/kvOutput.h"

using namespace Zuz::Core;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kvRefKelvane(kKelvaneVersion);
    kvOutput::_PrintfForStdOut = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kvEventTracker* tracker = kvEventTracker::_instantiate();
    tracker->setCapacity(8);
    tracker->activate();
    int block = 0;
    kvEventData seed(kvEventTracker::kMemoryAllocation, &block, 4, 8, "g", "c", "m", "a", "s", 1, "p");
    tracker->recordEvent(&seed, 0); // real texts and a stack for the offsets to hit
    tracker->_readFromFile = true;
    tracker->_eventRecords->setCount(0);
    tracker->_eventRecords->kvDataList::append(int(size), data, 1);
    tracker->rehash(16);
    char text[256];
    for (int offset = 0, n = 0; offset >= 0 && n < 10000; offset = tracker->nextRecordOffset(offset), ++n) {
        kvEventData e;
        if (tracker->getEvent(offset, &e) != Zuz::kSuccess)
            break;
        tracker->formatEvent(&e, text, sizeof text);
    }
    unsigned events, outstanding, allocated, freed, current, peak, largest, atA, atB, perType[32];
    tracker->getEventStatistics(0, -1, events, perType, outstanding, allocated, freed, current, peak, largest,
                                atA, kvEventTracker::kDrawStart, -1, atB, kvEventTracker::kDrawEnd, 0);
    tracker->getOutstandingAllocationCount();
    tracker->printAllEvents();
    tracker->printOutstandingAllocationRoots();
    tracker->deactivate();
    tracker->release();
    return 0;
}
