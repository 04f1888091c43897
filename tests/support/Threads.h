#pragma once

// Waiting for another thread to be blocked, without guessing how long it takes to get there: the
// kernel says whether a thread sleeps in a system call (every lock, condition and semaphore wait of
// the C library ends in one, and so does a polling sleep).

#include <sys/types.h>

#include <chrono>
#include <vector>

namespace zz::test {

// The kernel's id of the calling thread.
pid_t threadId();

// Whether the thread (of this process) sleeps in a system call now.
bool isBlocked(pid_t thread);

// Waits until the thread sleeps in a system call; false when it has not within `limit` (a thread
// that never blocks is a failure of the test, not something to wait out).
bool waitUntilBlocked(pid_t thread, std::chrono::milliseconds limit = std::chrono::milliseconds(30000));

// The kernel's ids of this process's threads now, in ascending order.
std::vector<pid_t> threadIds();

// For a thread the code under test starts and does not name: waits until some thread not in `before`
// (as threadIds gave it) runs and every such thread sleeps in a system call; false when that has not
// come within `limit`.
bool waitUntilNewThreadsBlocked(const std::vector<pid_t>& before,
                                std::chrono::milliseconds limit = std::chrono::milliseconds(30000));

} // namespace zz::test
