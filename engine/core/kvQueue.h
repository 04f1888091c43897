#pragma once
#include "engine/core/kvSemaphore.h"
#include "engine/core/kvSysObject.h"

#include <atomic>
#include <vector>

namespace Zuz::Core {

class kvThread;

// Thread-safe FIFO of untyped pointers; the queue never owns what they point to.
class kvQueue : public kvSysObject {
public:
    // Takes one element; returns kSuccess to go on serving, anything else ends its thread.
    using ServiceFunction = int (*)(void* element);

    static kvQueue* _instantiateFromPool(kvMemoryPool* pool = nullptr);

    ~kvQueue() override;

    virtual int activate() = 0;
    virtual int deactivate() = 0;
    virtual bool isActive() const = 0;
    virtual int insert(void* element, bool wait) = 0;
    virtual int remove(void** element, bool wait) = 0;
    virtual unsigned int getCount() const = 0;
    virtual bool isFull() const = 0;
    virtual int setCapacity(unsigned int count) = 0;
    virtual unsigned int getCapacity() const = 0;
    virtual int setMaxCapacity(unsigned int count) = 0;
    virtual unsigned int getMaxCapacity() const = 0;

    kvThread* addServiceFunction(ServiceFunction function, unsigned int stackSize);
    void removeAllServiceFunctions();
    const std::vector<kvThread*>& getServiceFunctions() const { return _serviceThreads; }
    int getServiceFunctionCount() const { return int(_serviceThreads.size()); }

private:
    static void* serviceEntry(void* record);

    std::vector<kvThread*> _serviceThreads;
};

class kvStandardQueue : public kvQueue {
public:
    kvStandardQueue();
    ~kvStandardQueue() override;

    int activate() override;
    int deactivate() override;
    bool isActive() const override { return _data != nullptr; }
    int insert(void* element, bool wait) override;
    int remove(void** element, bool wait) override;
    unsigned int getCount() const override { return _elementCount.load(); }
    bool isFull() const override { return _elementCount.load() == _capacity; }
    int setCapacity(unsigned int count) override;
    unsigned int getCapacity() const override { return _capacity; }
    int setMaxCapacity(unsigned int count) override;
    unsigned int getMaxCapacity() const override { return _maxCapacity; }

private:
    bool fullAtMaximum() const { return _elementCount.load() == _capacity && _capacity >= _maxCapacity; }
    bool resize(unsigned int count);
    void sleepForRoom();

    kvSysRef<kvSemaphore> _insertLock;
    kvSysRef<kvSemaphore> _removeLock;
    kvSysRef<kvSemaphore> _queueSema;
    std::atomic<unsigned int> _elementCount{0};
    unsigned int _capacity = 4;
    unsigned int _insertElement = 0;
    unsigned int _removeElement = 0;
    void** _data = nullptr;
    unsigned int _maxCapacity = 8192;
};

} // namespace Zuz::Core
