#pragma once
// Process-wide service holders. A service either derives from its holder or
// names it directly (teSingleton<clFoo>::create()); the holder needs access to
// the service's default constructor and destructor.

template <class T> class teSingleton {
public:
    // A service may register itself from its own constructor.
    static inline T* sm_instance = nullptr;

    static void create() {
        if (!sm_instance)
            sm_instance = new T;
    }
    static T* getInstance() { return sm_instance; }
    static void destroy() {
        T* const instance = sm_instance;
        sm_instance = nullptr;
        delete instance;
    }
};

// Counted holder: each live holder object is one user of the shared instance,
// which is made by the first user and deleted with the last one.
template <class T> class teSingletonRef {
public:
    static inline T* sm_instance = nullptr;
    static inline int sm_remain = 0;

    teSingletonRef() { acquire(); }
    teSingletonRef(const teSingletonRef&) { acquire(); }
    teSingletonRef& operator=(const teSingletonRef&) { return *this; }
    ~teSingletonRef() { release(); }

    T* get() const { return sm_instance; }
    T* operator->() const { return sm_instance; }
    T& operator*() const { return *sm_instance; }

    static T* getInstance() { return sm_instance; }

private:
    static void acquire() {
        if (!sm_instance)
            sm_instance = new T;
        ++sm_remain;
    }
    static void release() {
        const int before = sm_remain--;
        if (before < 2) {
            T* const instance = sm_instance;
            sm_instance = nullptr;
            sm_remain = 0;
            delete instance;
        }
    }
};
