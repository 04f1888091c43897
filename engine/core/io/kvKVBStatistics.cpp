#include "engine/core/io/kvKVBStatistics.h"

namespace Zuz::Core {

int64_t gStatKvbTime = 0;
int64_t gStatKvbEntryCount = 0;
int64_t gStatKvbEntrySize = 0;
int64_t gStatKvbMetaObjectCount = 0;
int64_t gStatKvbMetaObjectSize = 0;
int64_t gStatKvbObjectSize = 0;
int64_t gStatKvbMetaFieldCount = 0;
int64_t gStatKvbMetaFieldSize = 0;
int64_t gStatKvbMemoryRefCount = 0;
int64_t gStatKvbMemoryRefSize = 0;
int64_t gStatKvbStringSize = 0;
int64_t gStatKvbIndexSize = 0;

} // namespace Zuz::Core
