#pragma once

// What the ini registry's store and its file reader share; private to the registry.

#include <cctype>

#include "engine/core/base/kvReportOnce.h"
#include "engine/core/io/kvReportHandler.h"

namespace Zuz::Core::kvRegistryDetail {

inline bool isScanSpace(char c) {
    return std::isspace((unsigned char)c) != 0;
}

inline const char* skipSpace(const char* p) {
    while (*p && isScanSpace(*p))
        ++p;
    return p;
}

} // namespace Zuz::Core::kvRegistryDetail

// What the registry skips or cannot read is told as a warning; each site goes
// quiet once the handler answers "not again".
#define KV_REGISTRY_WARNING(...)                                                                             \
    do {                                                                                                     \
        static kvReportOnce site;                                                                            \
        site([&] { return kvReportWarning(__VA_ARGS__); });                                                  \
    } while (0)
