#pragma once

#include <cstdint>

namespace Zuz::Core {

// What the scene-file reader has read since the start, for the core's
// statistic group (the count, size and object count are kvKVBFile's own).
extern int64_t gStatKvbTime;
extern int64_t gStatKvbEntryCount;
extern int64_t gStatKvbEntrySize;
extern int64_t gStatKvbMetaObjectCount;
extern int64_t gStatKvbMetaObjectSize;
extern int64_t gStatKvbObjectSize;
extern int64_t gStatKvbMetaFieldCount;
extern int64_t gStatKvbMetaFieldSize;
extern int64_t gStatKvbMemoryRefCount;
extern int64_t gStatKvbMemoryRefSize;
extern int64_t gStatKvbStringSize;
extern int64_t gStatKvbIndexSize;

} // namespace Zuz::Core
