#pragma once

// Shared counters and locks for a process that may still have a single thread. While only one
// thread exists no other can read or change what it changes, so a count is added with a plain
// read and write instead of an atomic operation (the C library's own mutexes skip their atomics
// the same way). Once a second thread has been started the process stays "threaded" for good.
// Knows no engine type.

#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>
#define ZZ_KV_KNOWS_SINGLE_THREAD 1
#endif

namespace Zuz::Core {

// True while the process has never started a second thread (always false where the C library
// cannot tell).
inline bool kvProcessIsSingleThreaded() {
#ifdef ZZ_KV_KNOWS_SINGLE_THREAD
    return __libc_single_threaded != 0;
#else
    return false;
#endif
}

// Adds delta to a counter other threads may change too; answers the new value.
template <typename T> inline T kvAddToSharedCount(T& counter, T delta) {
    if (kvProcessIsSingleThreaded()) {
        const T value = __atomic_load_n(&counter, __ATOMIC_RELAXED) + delta;
        __atomic_store_n(&counter, value, __ATOMIC_RELAXED);
        return value;
    }
    return __atomic_add_fetch(&counter, delta, __ATOMIC_RELAXED);
}

} // namespace Zuz::Core
