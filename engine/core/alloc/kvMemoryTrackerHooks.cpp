#include "engine/core/alloc/kvMemoryTrackerHooks.h"

#include <atomic>

namespace Zuz::Core {

namespace {
const kvMemoryTrackerHooks gNoTracker{};
std::atomic<const kvMemoryTrackerHooks*> gHooks{&gNoTracker};
} // namespace

void kvSetMemoryTrackerHooks(const kvMemoryTrackerHooks* hooks) {
    gHooks.store(hooks ? hooks : &gNoTracker);
}

const kvMemoryTrackerHooks& kvGetMemoryTrackerHooks() {
    return *gHooks.load();
}

} // namespace Zuz::Core
