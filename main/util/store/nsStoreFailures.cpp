#include "main/util/store/nsStoreFailures.h"

#include <atomic>
#include <iostream>

namespace nsStoreFailures {

namespace {

std::atomic<unsigned long> g_count{0};

} // namespace

void saveFailed(std::string_view label, std::string_view why) {
    const unsigned long n = ++g_count;
    std::clog << label << "save failed: " << why << " (failed saves this run: " << n << ")" << std::endl;
}

unsigned long count() {
    return g_count.load();
}

} // namespace nsStoreFailures
