// Reads arbitrary bytes as a scene file. Files of one test class and the
// entry classes are the interesting inputs; the seed is written by the
// writer itself on the first run.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "KvbTestClasses.h"
#include "engine/core/kvArkCore.h"
#include "engine/core/kvKVBFile.h"

using namespace Zuz::Core;

// Objects of a valid file may refer to each other in cycles, which reference
// counting keeps alive by design; only crashes and bad reads count here.
extern "C" int __lsan_is_turned_off() { return 1; }

namespace {

void start() {
  static bool started = false;
  if (started)
    return;
  started = true;
  kvRefKelvane(kKelvaneVersion);
  kvbtest::registerTestClasses();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  start();
  kvKVBFile* file = kvKVBFile::_instantiate();
  // The folder does not exist, so names of other files load nothing.
  file->readFromBuffer(data, size, "/nonexistent-kvb-fuzz/input.kvb");
  file->decrementRefCount();
  return 0;
}
