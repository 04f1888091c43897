#pragma once
#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvObject.h"
#include "engine/core/sys/kvSemaphore.h"
#include "engine/core/sys/kvThread.h"

#include <atomic>

namespace Zuz::Core {

// Thread-safe FIFO of untyped pointers; the queue never owns what they point to.
// Creating a kvQueue gives a kvStandardQueue.
class kvQueue : public kvObject {
    KV_DECLARE_CLASS(kvQueue)

public:
    // Takes one element; returns kSuccess to go on serving, anything else ends its thread.
    using ServiceFunction = int (*)(void* element);

    static void userRegister();
    void userDestruct() override;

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
    kvThreadList* getServiceFunctions() const { return _serviceThreads; }
    int getServiceFunctionCount() const { return _serviceThreads ? _serviceThreads->getCount() : 0; }

    kvThreadList* _serviceThreads = nullptr;
    KV_FIELD_HANDLES(_serviceThreads)

private:
    static void* serviceEntry(void* record);
};

class kvStandardQueue : public kvQueue {
    KV_DECLARE_CLASS(kvStandardQueue)

public:
    static void userRegister();
    void userConstruct() override;
    void userDestruct() override;

    int activate() override;
    int deactivate() override;
    bool isActive() const override { return _data != nullptr; }
    int insert(void* element, bool wait) override;
    int remove(void** element, bool wait) override;
    unsigned int getCount() const override { return _elementCount.load(); }
    bool isFull() const override { return _elementCount.load() == _capacity.load(); }
    int setCapacity(unsigned int count) override;
    unsigned int getCapacity() const override { return _capacity.load(); }
    int setMaxCapacity(unsigned int count) override;
    unsigned int getMaxCapacity() const override { return _maxCapacity.load(); }

    kvSemaphore* _insertLock = nullptr;
    kvSemaphore* _removeLock = nullptr;
    kvSemaphore* _queueSema = nullptr;
    std::atomic<uint32_t> _elementCount{0};
    // Read without the locks by producers that wait for room.
    std::atomic<uint32_t> _capacity{4};
    uint32_t _insertElement = 0;
    uint32_t _removeElement = 0;
    void** _data = nullptr;
    std::atomic<uint32_t> _maxCapacity{8192};
    KV_FIELD_HANDLES(_insertLock, _removeLock, _queueSema, _elementCount, _capacity, _insertElement,
                     _removeElement, _data, _maxCapacity)

private:
    bool fullAtMaximum() const {
        const uint32_t capacity = _capacity.load();
        return _elementCount.load() == capacity && capacity >= _maxCapacity.load();
    }
    // Returns holding _insertLock, once the ring has room or can still grow.
    bool takeInsertLock(bool wait);
    bool resize(unsigned int count);
    void sleepForRoom();
};

} // namespace Zuz::Core
