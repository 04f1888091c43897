#pragma once
// Failed saves of the stores: each one is counted and written on the log as
// it happens, every time, so that a store that stopped saving is never silent.
// The count is what the operator's pages show.
#include <string_view>

namespace nsStoreFailures {

// Counts one failed save and writes "<label>save failed: <why>" on std::clog.
void saveFailed(std::string_view label, std::string_view why);

// The failed saves of this run, over every store.
unsigned long count();

} // namespace nsStoreFailures
