// Counts over a span of events, and deallocation events forced for what is still out.

#include "engine/core/diag/kvEventTracker.h"

#include <cstring>

namespace Zuz::Core {

// Statistics.

void kvEventTracker::getEventStatistics(int first, int last, unsigned& events, unsigned* perType,
                                        unsigned& outstanding, unsigned& allocatedBytes, unsigned& freedBytes,
                                        unsigned& currentBytes, unsigned& peakBytes, unsigned& largestBlock,
                                        unsigned& bytesAtMarkerA, MarkerType markerA, int occurrenceA,
                                        unsigned& bytesAtMarkerB, MarkerType markerB, int occurrenceB) {
    events = outstanding = allocatedBytes = freedBytes = currentBytes = peakBytes = largestBlock = 0;
    bytesAtMarkerA = bytesAtMarkerB = 0;
    if (perType)
        std::memset(perType, 0, 32 * sizeof(unsigned));
    if (last == -1)
        last = _count - 1;
    int occurrencesA = 0, occurrencesB = 0;
    int offset = 0;
    kvEventData e;
    for (int n = 0; offset >= 0 && offset < _eventRecords->getCount() && n <= last; ++n) {
        int next = -1;
        if (!decode(offset, &e, &next))
            break;
        offset = next;
        if (n < first)
            continue;
        ++events;
        if (perType)
            ++perType[e._type];
        if (e._type == kMemoryAllocation) {
            allocatedBytes += unsigned(e._size);
            currentBytes = allocatedBytes - freedBytes;
            if (currentBytes > peakBytes)
                peakBytes = currentBytes;
            if (unsigned(e._size) > largestBlock)
                largestBlock = unsigned(e._size);
        } else if (e._type == kMemoryDeallocation) {
            freedBytes += unsigned(e._size);
            currentBytes = allocatedBytes - freedBytes;
        } else if (e._type == kMarker) {
            if (e._markerType == markerA) {
                if (occurrencesA == occurrenceA || occurrenceA == -1)
                    bytesAtMarkerA = currentBytes;
                ++occurrencesA;
            }
            if (e._markerType == markerB) {
                if (occurrencesB == occurrenceB || occurrenceB == -1)
                    bytesAtMarkerB = currentBytes;
                ++occurrencesB;
            }
        }
    }
    for (int slot = 0; slot < _hashIndex->getCount(); ++slot) {
        const int stored = _hashIndex->get(slot);
        if (stored >= 0 && decode(stored, &e, nullptr) && e._index >= first && e._index <= last &&
            isOutstandingType(e._type))
            ++outstanding;
    }
}

void kvEventTracker::getObjectStatistics(int first, int last, const char* className, unsigned& created,
                                         unsigned& destroyed, unsigned& createdBytes,
                                         unsigned& destroyedBytes) {
    created = destroyed = createdBytes = destroyedBytes = 0;
    if (last == -1)
        last = _count - 1;
    int offset = 0;
    kvEventData e;
    for (int n = 0; offset >= 0 && offset < _eventRecords->getCount() && n <= last; ++n) {
        int next = -1;
        if (!decode(offset, &e, &next))
            break;
        offset = next;
        if (n < first || !className || !e._className || std::strcmp(e._className, className) != 0)
            continue;
        if (e._type == kObjectAllocation) {
            ++created;
            createdBytes += unsigned(e._size);
        } else if (e._type == kObjectDeallocation) {
            ++destroyed;
            destroyedBytes += unsigned(e._size);
        }
    }
}

void kvEventTracker::forceDeallocationEvent(const char* pattern) {
    if (!pattern || !_callStackTracer || !_callStackTracer->supportsSymbols())
        return;
    kvEventData e;
    for (int slot = 0; slot < _hashIndex->getCount(); ++slot) {
        const int stored = _hashIndex->get(slot);
        if (stored < 0 || !decode(stored, &e, nullptr) || e._type == kMemoryDeallocation || !e._callStack)
            continue;
        for (const uintptr_t* frame = e._callStack; *frame; ++frame) {
            char symbol[256], file[256];
            int offset = 0, line = 0;
            ConvertAddressToComponents(*frame, symbol, sizeof symbol, offset, file, sizeof file, line);
            if (std::strcmp(symbol, "main") == 0)
                break;
            if (std::strstr(symbol, pattern)) {
                kvEventData freed = e;
                freed._type = kMemoryDeallocation;
                freed._sourceFile = nullptr;
                freed._line = 0;
                freed._callStack = nullptr;
                freed._tag = nullptr;
                recordEvent(&freed, -1);
                break;
            }
        }
    }
}

} // namespace Zuz::Core
