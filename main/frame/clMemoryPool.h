#pragma once

namespace Zuz::Core {
class kvMemoryPool;
}

// Developer report of the engine's bootstrap pools. It holds references on the
// current pool while it is started, so that the pool outlives any screen.
class clMemoryPool {
public:
    static constexpr int kPoolCount = 6;

    static void startup();
    static void shutdown();
    static void dump();

    static clMemoryPool* _mempool;

private:
    Zuz::Core::kvMemoryPool* m_pool[kPoolCount] = {};
};
