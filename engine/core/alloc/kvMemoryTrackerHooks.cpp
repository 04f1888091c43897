#include "engine/core/alloc/kvMemoryTrackerHooks.h"

#include "engine/core/base/kvHookTable.h"

namespace Zuz::Core {

namespace {
constinit kvHookTable<kvMemoryTrackerHooks> gHooks;
} // namespace

void kvSetMemoryTrackerHooks(const kvMemoryTrackerHooks* hooks) {
    gHooks.install(hooks);
}

const kvMemoryTrackerHooks& kvGetMemoryTrackerHooks() {
    return gHooks.get();
}

} // namespace Zuz::Core
