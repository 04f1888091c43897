#pragma once
// Reference-counted base shared by the operating-system service classes
// (files, semaphores, threads, queues, timers, registry).

#include <atomic>
#include <string>

namespace Zuz {
#ifndef ZZ_KV_RESULT_VALUES
#define ZZ_KV_RESULT_VALUES
inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1;
#endif
} // namespace Zuz

namespace Zuz::Core {

class kvMemoryPool;

class kvSysObject {
public:
    kvSysObject() = default;
    kvSysObject(const kvSysObject&) = delete;
    kvSysObject& operator=(const kvSysObject&) = delete;
    virtual ~kvSysObject() = default;

    void incrementRefCount() { _refCount.fetch_add(1, std::memory_order_relaxed); }
    // Returns the count left; the object is gone when that is 0.
    int decrementRefCount() {
        const int left = _refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete this;
        return left;
    }
    int getRefCount() const { return _refCount.load(); }

private:
    std::atomic<int> _refCount{1};
};

class kvSysNamedObject : public kvSysObject {
public:
    void setName(const char* text) { _name = text ? text : ""; }
    const char* getName() const { return _name.c_str(); }

protected:
    std::string _name;
};

// Holds one counted reference; assigning releases the old one.
template <class T> class kvSysRef {
public:
    kvSysRef() = default;
    explicit kvSysRef(T* adopted) : _p(adopted) {}
    kvSysRef(const kvSysRef& o) : _p(o._p) {
        if (_p)
            _p->incrementRefCount();
    }
    kvSysRef& operator=(const kvSysRef& o) {
        assign(o._p);
        return *this;
    }
    ~kvSysRef() { reset(); }
    void assign(T* p) {
        if (p)
            p->incrementRefCount();
        reset();
        _p = p;
    }
    void reset() {
        if (_p) {
            T* old = _p;
            _p = nullptr;
            old->decrementRefCount();
        }
    }
    T* get() const { return _p; }
    T* operator->() const { return _p; }
    explicit operator bool() const { return _p != nullptr; }

private:
    T* _p = nullptr;
};

} // namespace Zuz::Core
