#pragma once
#include <cstddef>

class clNPThreadManager;
struct clNPTcb;

// Base of every sequence thread. A subclass writes its screen logic in run()
// as straight-line code and calls yield() wherever it waits for the next frame.
// Objects are only ever built inside a pool slot by
// clNPThreadManager::createThread and must fit in it.
//
// exit() and cancellation leave run() by unwinding the thread's stack with an
// exception that is not a std::exception; code on a sequence thread must let
// it pass (a catch (...) has to rethrow) and must not leave through noexcept
// frames.
class clNPThread {
public:
    static constexpr std::size_t kSlotSize = 1024;
    static constexpr std::size_t kSlotAlign = 16;

    clNPThread();
    virtual ~clNPThread();
    clNPThread(const clNPThread&) = delete;
    clNPThread& operator=(const clNPThread&) = delete;

    // Gives the baton back for this frame.
    virtual void yield();
    // The thread body; its result becomes the exit value. The base one yields forever.
    virtual void* run(void* data);

    // Runs fn(arg) on the main thread and returns once it has finished; this
    // thread keeps its turn in the same frame. Called outside a pool slot it
    // simply calls fn.
    void callFunctionFromMainThread(void (*fn)(void*), void* arg);
    [[noreturn]] void exit(void* value);
    void join(clNPThread* other, void** out);
    void detach();
    void deamon();
    void cancel();
    bool isExit() const;
    bool isDetach() const;
    bool isCancel() const;
    void* data() const;

    clNPTcb* tcb() const { return m_tcb; }
    clNPThreadManager* manager() const;

    template <class T> static void* crt(void* object) {
        T* const self = static_cast<T*>(static_cast<clNPThread*>(object));
        return self->run(self->data());
    }
    template <class T> static void destroy(void* object) {
        static_cast<T*>(static_cast<clNPThread*>(object))->~T();
    }

private:
    friend class clNPThreadManager;
    // The control block a thread object under construction is bound to.
    static clNPTcb* sm_placing;

    clNPTcb* m_tcb;
};

// The pool's root daemon: one turn per frame for the life of the pool.
class clNPThreadInit : public clNPThread {
public:
    void* run(void* data) override;
};
