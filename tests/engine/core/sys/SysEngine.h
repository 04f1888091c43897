#pragma once

#include "engine/core/ark/kvArkCore.h"
#include "engine/core/object/kvObject.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/core/sys/kvThread.h"
#include "tests/support/engine/RunningEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

// Runs each test inside a started engine and checks on the way out that
// every engine object the test made has gone.
class SysEngineTest : public zz::test::RunningEngine {
protected:
    SysEngineTest() { leftovers = Leftovers::NoObjects; }
};

// Takes over the creation reference of a new engine object.
template <class T> Zuz::Core::kvSmartPointer<T> adopt(T* object) {
    Zuz::Core::kvSmartPointer<T> held;
    held.adopt(object);
    return held;
}

// Whether an engine thread's function has ended within the given time. A
// thread that never ends means an engine lock was left taken.
inline bool endsWithin(Zuz::Core::kvThread* thread, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (thread->getFunctionResult(false, nullptr) != Zuz::kSuccess) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// An engine whose lock stays taken cannot be stopped: the test ends here.
#define EXPECT_ENDS_OR_QUIT(thread)                                                                          \
    do {                                                                                                     \
        if (!endsWithin(thread, std::chrono::seconds(30))) {                                                 \
            ADD_FAILURE() << "the thread never ended: an engine lock was left taken";                        \
            std::_Exit(1);                                                                                   \
        }                                                                                                    \
    } while (0)
