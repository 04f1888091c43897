// The resource manager's loading thread, and its temporary stack pool.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KvbSupport.h"
#include "KvbTestClasses.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/sys/kvSemaphore.h"

using namespace Zuz::Core;
using kvbtest::tstLeaf;
using kvbtest::tstSceneInfo;

namespace gatetest {

// Where the loading thread waits while the test holds it.
class Barrier {
public:
    // The next read to come stops here; forgets that one came before.
    void close() {
        std::lock_guard<std::mutex> lock(_mutex);
        _open = false;
        _entered = false;
    }
    void open() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _open = true;
        }
        _changed.notify_all();
    }
    // The loading thread: says it is here, and waits while the barrier is closed.
    void pass() {
        std::unique_lock<std::mutex> lock(_mutex);
        _entered = true;
        _changed.notify_all();
        _changed.wait(lock, [this] { return _open; });
    }
    // Whether the loading thread has come to the barrier (the limit only guards a test that fails).
    bool waitEntered() {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, std::chrono::seconds(30), [this] { return _entered; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _open = true;
    bool _entered = false;
};

// Holds the loading thread inside its read until the test opens the barrier.
class tstGate : public kvObject {
    KV_DECLARE_CLASS(tstGate)

public:
    void postFileRead() override { barrier.pass(); }
    static inline Barrier barrier;
    int32_t _value;
    KV_FIELD_HANDLES(_value)
};

KV_IMPLEMENT_CLASS(tstGate, kvObject)
KV_FIELDS(tstGate)
KV_FIELD(_value, kvIntMetaField);
KV_FIELDS_END

} // namespace gatetest

using gatetest::tstGate;

namespace {

void writeFileWith(const std::string& file, kvObject* object) {
    kvKVBFile* out = kvKVBFile::_instantiate();
    tstSceneInfo* info = tstSceneInfo::_instantiate();
    info->setName("scene");
    kvSmartPointerAssign(info->_root, object);
    out->appendInfo(info);
    out->addObject(object, "root");
    ASSERT_GT(out->writeFile(file.c_str()), 0);
    out->decrementRefCount();
    info->decrementRefCount();
}

void writeLeafFile(const std::string& file, int value) {
    tstLeaf* leaf = tstLeaf::_instantiate();
    leaf->_value = value;
    writeFileWith(file, leaf);
    leaf->decrementRefCount();
}

bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 10000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

class BackgroundLoadTest : public KvbTest {
protected:
    void SetUp() override {
        KvbTest::SetUp();
        tstGate::arkRegister();
        tstGate::barrier.open();
        _resource = kvResource::getGlobalResource();
        ASSERT_NE(_resource, nullptr);
        _before = _resource->getDirectoryCount();
    }
    void TearDown() override {
        tstGate::barrier.open();
        KvbTest::TearDown();
    }

    kvResource* _resource = nullptr;
    int _before = 0;
};

} // namespace

TEST_F(BackgroundLoadTest, QueuedNameIsReadOnTheLoadingThread) {
    const std::string file = path("leaf.kvb");
    writeLeafFile(file, 17);
    _resource->enableAsynchronousLoading();
    ASSERT_TRUE(_resource->_asynchronousLoadState);
    ASSERT_NE(_resource->_loadThread, nullptr);

    kvDirectory* directory = _resource->load(file.c_str());
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(_resource->load(file.c_str()), directory);
    ASSERT_TRUE(waitFor([&] { return _resource->isLoadFinished(directory); }));
    // The queue's count is given back once the file is read.
    ASSERT_TRUE(waitFor([&] { return directory->_loadedRefCount == 2; }));
    EXPECT_TRUE(directory->_validState);
    EXPECT_EQ(_resource->_fileReadCount, 1);
    auto* leaf = static_cast<tstLeaf*>(_resource->get(file.c_str(), "scene", "_root"));
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->_value, 17);

    _resource->unload(file.c_str());
    _resource->unload(file.c_str());
    EXPECT_EQ(_resource->getDirectoryCount(), _before);
    _resource->disableAsynchronousLoading();
    EXPECT_FALSE(_resource->_asynchronousLoadState);
    EXPECT_EQ(_resource->_loadThread, nullptr);
    EXPECT_EQ(_resource->_loadQueue, nullptr);
    EXPECT_EQ(_resource->_directoryListSemaphore, nullptr);
}

TEST_F(BackgroundLoadTest, CancelledNamesEndUnreadAndLeaveWithTheirCaller) {
    const std::string gated = path("gate.kvb");
    const std::string waiting = path("waiting.kvb");
    tstGate* gate = tstGate::_instantiate();
    writeFileWith(gated, gate);
    gate->decrementRefCount();
    writeLeafFile(waiting, 3);

    _resource->enableAsynchronousLoading();
    tstGate::barrier.close();
    kvDirectory* first = _resource->load(gated.c_str());
    ASSERT_TRUE(tstGate::barrier.waitEntered());
    kvDirectory* second = _resource->load(waiting.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(_resource->isLoadFinished(second));

    _resource->cancelPendingLoads();
    EXPECT_TRUE(_resource->isLoadFinished(second));
    EXPECT_FALSE(second->_validState);
    EXPECT_EQ(second->_loadedRefCount, 1);

    tstGate::barrier.open();
    ASSERT_TRUE(waitFor([&] { return _resource->isLoadFinished(first); }));
    EXPECT_TRUE(first->_validState);
    EXPECT_EQ(_resource->_fileReadCount, 1);
    _resource->unload(waiting.c_str());
    _resource->unload(gated.c_str());
    _resource->disableAsynchronousLoading();
    EXPECT_EQ(_resource->getDirectoryCount(), _before);
}

TEST_F(BackgroundLoadTest, NameUnloadedBeforeItsTurnIsNotRead) {
    const std::string gated = path("gate.kvb");
    const std::string dropped = path("dropped.kvb");
    tstGate* gate = tstGate::_instantiate();
    writeFileWith(gated, gate);
    gate->decrementRefCount();
    writeLeafFile(dropped, 3);

    _resource->enableAsynchronousLoading();
    tstGate::barrier.close();
    _resource->load(gated.c_str());
    ASSERT_TRUE(tstGate::barrier.waitEntered());
    _resource->load(dropped.c_str());
    _resource->unload(dropped.c_str());
    tstGate::barrier.open();
    // Stopping waits for everything queued before it.
    _resource->disableAsynchronousLoading();
    EXPECT_EQ(_resource->_fileReadCount, 1);
    EXPECT_EQ(_resource->getDirectoryCount(), _before + 1);
    _resource->unload(gated.c_str());
    EXPECT_EQ(_resource->getDirectoryCount(), _before);
}

TEST_F(BackgroundLoadTest, ForegroundUseWhileTheLoadingThreadReads) {
    const std::string gated = path("gate.kvb");
    const std::string other = path("other.kvb");
    tstGate* gate = tstGate::_instantiate();
    writeFileWith(gated, gate);
    gate->decrementRefCount();
    writeLeafFile(other, 41);

    _resource->enableAsynchronousLoading();
    tstGate::barrier.close();
    kvDirectory* held = _resource->load(gated.c_str());
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(tstGate::barrier.waitEntered());

    // The name being read is counted up, not read again, and stays pending.
    EXPECT_EQ(_resource->load(gated.c_str()), held);
    EXPECT_FALSE(_resource->isLoadFinished(held));
    EXPECT_EQ(held->getLoadCount(), 3);
    EXPECT_NE(held->getLoadingSemaphore(), nullptr);

    // Other names load and answer lookups at once.
    kvDirectory* now = _resource->loadSynchronous(other.c_str());
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(_resource->isLoadFinished(now));
    EXPECT_EQ(now->getLoadingSemaphore(), nullptr);
    EXPECT_NE(_resource->getInfoByType(other.c_str(), "tstSceneInfo", 0), nullptr);
    EXPECT_EQ(static_cast<tstLeaf*>(_resource->get(other.c_str(), "scene", "_root"))->_value, 41);

    tstGate::barrier.open();
    ASSERT_TRUE(waitFor([&] { return _resource->isLoadFinished(held); }));
    ASSERT_TRUE(waitFor([&] { return held->getLoadCount() == 2; }));
    EXPECT_TRUE(held->_validState);
    EXPECT_EQ(_resource->_fileReadCount, 2);
    EXPECT_NE(_resource->get(gated.c_str(), "scene", "_root"), nullptr);

    _resource->unload(gated.c_str());
    _resource->unload(gated.c_str());
    _resource->unload(other.c_str());
    _resource->disableAsynchronousLoading();
    EXPECT_EQ(_resource->getDirectoryCount(), _before);
}

TEST_F(BackgroundLoadTest, TwoCallersLoadInTheBackgroundAtOnce) {
    constexpr int kNames = 4;
    constexpr int kRounds = 20;
    std::vector<std::string> files;
    for (int i = 0; i < kNames; ++i) {
        files.push_back(path("leaf" + std::to_string(i) + ".kvb"));
        writeLeafFile(files.back(), 100 + i);
    }
    _resource->enableAsynchronousLoading();

    // Each caller loads every name, waits for it, checks it and lets it go,
    // over and over, while the other does the same.
    std::atomic<int> wrong{0};
    auto caller = [&](int start) {
        for (int round = 0; round < kRounds; ++round)
            for (int k = 0; k < kNames; ++k) {
                const int i = (start + k) % kNames;
                const char* name = files[size_t(i)].c_str();
                kvDirectory* d = _resource->load(name);
                if (!d || !waitFor([&] { return _resource->isLoadFinished(d); }) || !d->_validState) {
                    ++wrong;
                    continue;
                }
                auto* leaf = static_cast<tstLeaf*>(_resource->get(name, "scene", "_root"));
                if (!leaf || leaf->_value != 100 + i)
                    ++wrong;
                _resource->unload(name);
            }
    };
    std::thread first(caller, 0);
    std::thread second(caller, 1);
    first.join();
    second.join();
    _resource->disableAsynchronousLoading();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(_resource->getDirectoryCount(), _before);
    // Every read file left the table again.
    EXPECT_EQ(_resource->_unloadedCount.load(), _resource->_fileReadCount.load());
}

TEST_F(BackgroundLoadTest, OnlyQueuedNamesGetALoadingSemaphore) {
    const std::string queued = path("queued.kvb");
    const std::string direct = path("direct.kvb");
    writeLeafFile(queued, 1);
    writeLeafFile(direct, 2);
    kvDirectory* before = _resource->load(direct.c_str());
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->getLoadingSemaphore(), nullptr);
    _resource->unload(direct.c_str());

    _resource->enableAsynchronousLoading();
    kvDirectory* background = _resource->load(queued.c_str());
    kvDirectory* synchronous = _resource->loadSynchronous(direct.c_str());
    ASSERT_NE(background, nullptr);
    ASSERT_NE(synchronous, nullptr);
    ASSERT_NE(background->getLoadingSemaphore(), nullptr);
    EXPECT_TRUE(background->getLoadingSemaphore()->isActive());
    EXPECT_EQ(synchronous->getLoadingSemaphore(), nullptr);
    ASSERT_TRUE(waitFor([&] { return _resource->isLoadFinished(background); }));
    _resource->unload(queued.c_str());
    _resource->unload(direct.c_str());
    _resource->disableAsynchronousLoading();
    EXPECT_EQ(_resource->getDirectoryCount(), _before);
}

TEST_F(BackgroundLoadTest, EngineStopEndsTheLoadingThread) {
    const std::string file = path("leaf.kvb");
    writeLeafFile(file, 5);
    _resource->enableAsynchronousLoading();
    _resource->load(file.c_str());
    // TearDown stops the engine with the thread running and the name loaded.
}

class TemporaryPoolTest : public KvbTest {
protected:
    void SetUp() override {
        kvSetKelvaneIniContents("[CORE]\nresourceTempMemoryPoolSize = 262144\n");
        KvbTest::SetUp();
    }
    void TearDown() override {
        KvbTest::TearDown();
        kvSetKelvaneIniContents(nullptr);
    }
};

TEST_F(TemporaryPoolTest, SceneFilesAreMadeInTheTemporaryStackPool) {
    kvResource* resource = kvResource::getGlobalResource();
    kvMemoryPool* pool = resource->_temporaryMemoryPool;
    ASSERT_NE(pool, nullptr);
    EXPECT_STREQ(pool->getClassName(), "kvStackMemoryPool");
    const size_t idle = pool->getTotalAllocatedSize();

    const std::string file = path("leaf.kvb");
    writeLeafFile(file, 9);
    kvDirectory* directory = resource->load(file.c_str());
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(kvCoreHeap::containingPool(directory->getClassStorage()), pool);
    EXPECT_EQ(static_cast<tstLeaf*>(resource->get(file.c_str(), "scene", "_root"))->_value, 9);
    resource->unload(file.c_str());
    EXPECT_EQ(pool->getTotalAllocatedSize(), idle);
}

TEST_F(TemporaryPoolTest, PoolsOfTheLoadsLockOnlyWhileTheLoadingThreadRuns) {
    kvResource* resource = kvResource::getGlobalResource();
    kvMemoryPool* pool = resource->_temporaryMemoryPool;
    ASSERT_NE(pool, nullptr);
    resource->_objectMemoryPool = pool;
    resource->_dataMemoryPool = pool;
    // As a pool configured without locking.
    ASSERT_EQ(pool->setPoolOptionFlags(pool->getPoolOptionFlags() & ~kvMemoryPool::kAutoLock), kSuccess);
    pool->setAutoLockAllocationState(false);
    const int flags = pool->getPoolOptionFlags();

    resource->enableAsynchronousLoading();
    EXPECT_NE(pool->getPoolOptionFlags() & kvMemoryPool::kAutoLock, 0);
    // Files read on the loading thread while this thread takes and gives
    // back blocks of the same pool.
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i) {
        files.push_back(path("leaf" + std::to_string(i) + ".kvb"));
        writeLeafFile(files.back(), i);
    }
    std::vector<kvDirectory*> loaded;
    for (const std::string& file : files)
        loaded.push_back(resource->load(file.c_str()));
    for (int n = 0; n < 2000; ++n)
        pool->free(pool->malloc(32 + n % 64));
    for (kvDirectory* d : loaded) {
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(waitFor([&] { return resource->isLoadFinished(d); }));
        EXPECT_TRUE(d->_validState);
    }
    for (int i = 0; i < 6; ++i) {
        auto* leaf = static_cast<tstLeaf*>(resource->get(files[size_t(i)].c_str(), "scene", "_root"));
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->_value, i);
        resource->unload(files[size_t(i)].c_str());
    }
    resource->disableAsynchronousLoading();
    EXPECT_EQ(pool->getPoolOptionFlags(), flags);
    resource->_objectMemoryPool = nullptr;
    resource->_dataMemoryPool = nullptr;
}

TEST_F(KvbTest, WithoutASizeThereIsNoTemporaryPool) {
    EXPECT_EQ(kvResource::getGlobalResource()->_temporaryMemoryPool, nullptr);
}
