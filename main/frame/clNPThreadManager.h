#pragma once
#include "main/frame/clNPThread.h"

#include <pthread.h>

#include <new>
#include <type_traits>
#include <utility>

enum emNPThreadFlag : unsigned {
    NPTHREAD_EXIT = 1u << 0,   // the thread has left its body
    NPTHREAD_DETACH = 1u << 1, // nobody will join it
    NPTHREAD_CANCEL = 1u << 2, // cancellation requested
    NPTHREAD_DAEMON = 1u << 3, // survives the end of a screen
};

// Thread control block: one per pool slot, served by one POSIX thread at a time.
struct clNPTcb {
    clNPTcb* m_next = nullptr;
    clNPTcb* m_previous = nullptr;
    clNPTcb* m_parent = nullptr;
    clNPTcb* m_first_child = nullptr;
    clNPTcb* m_next_sibling = nullptr;
    clNPTcb* m_previous_sibling = nullptr;
    int m_state = 'F'; // 'I' ready, 'R' holds the baton, 'E' exited, 'F' free
    unsigned m_flags = 0;
    int m_slot = 0;
    void* (*m_entry)(void*) = nullptr;
    void (*m_destroy)(void*) = nullptr;
    void* m_data = nullptr;
    void* m_exit_value = nullptr;
    clNPThread* m_object = nullptr;
    clNPThreadManager* m_manager = nullptr;
    pthread_t m_thread{};
    bool m_has_thread = false;
    pthread_mutex_t m_mutex;
    pthread_cond_t m_go;   // waited on by the pool thread
    pthread_cond_t m_back; // waited on by the main thread
};

// The fixed pool of sequence threads. Exactly one of the main thread and the
// pool threads runs at any time: run() hands the baton to every ready thread
// in turn, in the order in which they became ready, and waits for it back.
class clNPThreadManager {
public:
    static constexpr int kThreadCount = 8;

    clNPThreadManager();
    ~clNPThreadManager();
    clNPThreadManager(const clNPThreadManager&) = delete;
    clNPThreadManager& operator=(const clNPThreadManager&) = delete;

    // Takes a free slot for a new thread; null when the pool is full.
    clNPTcb* create(clNPTcb* parent, void* (*entry)(void*), void (*destroy)(void*), void* data);

    // Creates a thread of class T in a free slot; null when the pool is full.
    // It first runs in the pass after the one in progress.
    template <class T, class... Args> T* createThread(clNPTcb* parent, void* data, Args&&... args);

    // One frame: every ready thread runs once.
    void run();
    // Ends every thread but the daemons.
    void cancel();
    // Ends every thread, daemons included.
    void cacelAll();
    void cancel(clNPTcb* tcb);
    void detach(clNPTcb* tcb);
    void deamon(clNPTcb* tcb);
    bool isExit(const clNPTcb* tcb) const;
    bool isDetach(const clNPTcb* tcb) const;
    bool isCancel(const clNPTcb* tcb) const;
    bool isDeamon(const clNPTcb* tcb) const;
    void* data(const clNPTcb* tcb) const;
    clNPThread* current() const;
    bool isRun() const { return m_current != nullptr; }

    // These act for the given block and must be called on that block's own thread.
    [[noreturn]] void exit(clNPTcb* tcb, void* value);
    void yield(clNPTcb* tcb);
    void join(clNPTcb* tcb, clNPTcb* other, void** out);
    void wait(clNPTcb* tcb);
    void done(clNPTcb* tcb);
    void callFunctionFromMainThread(clNPTcb* tcb, void (*fn)(void*), void* arg);

    void debugThreadPrint() const;

    clNPTcb* root() const { return m_root; }
    int readyCount() const { return m_ready.m_count; }
    int freeCount() const { return m_free.m_count; }

private:
    struct stList {
        clNPTcb* m_head = nullptr;
        clNPTcb* m_tail = nullptr;
        int m_count = 0;
    };

    static void* threadBody(void* tcb);
    static void pushBack(stList& list, clNPTcb* tcb);
    static void pushFront(stList& list, clNPTcb* tcb);
    static clNPTcb* popFront(stList& list);
    static int stateOf(clNPTcb* tcb);
    static void setState(clNPTcb* tcb, int state);

    void* slotOf(const clNPTcb* tcb) { return m_slots + tcb->m_slot * clNPThread::kSlotSize; }
    bool startThread(clNPTcb* tcb);
    void handOff(clNPTcb* tcb);
    void reclaim(clNPTcb* tcb);
    void cancelPasses(bool daemons);
    void finish(clNPTcb* tcb);
    void exitedLoop(clNPTcb* tcb);
    [[noreturn]] void leaveByCancel(clNPTcb* tcb);

    bool m_quitting = false;
    int m_tcb_count = kThreadCount;
    clNPTcb* m_current = nullptr;
    clNPTcb* m_root = nullptr;
    clNPTcb m_tcb[kThreadCount];
    alignas(clNPThread::kSlotAlign) unsigned char m_slots[kThreadCount * clNPThread::kSlotSize];
    stList m_free;
    stList m_ready;
    stList m_running;
    void (*m_call)(void*) = nullptr;
    void* m_call_arg = nullptr;
};

template <class T, class... Args>
T* clNPThreadManager::createThread(clNPTcb* parent, void* data, Args&&... args) {
    static_assert(std::is_base_of_v<clNPThread, T>, "a sequence thread derives from clNPThread");
    static_assert(sizeof(T) <= clNPThread::kSlotSize, "a sequence thread must fit in its pool slot");
    static_assert(alignof(T) <= clNPThread::kSlotAlign, "a sequence thread must fit in its pool slot");
    clNPTcb* const tcb = create(parent, &clNPThread::crt<T>, &clNPThread::destroy<T>, data);
    if (!tcb)
        return nullptr;
    clNPTcb* const saved = m_current;
    m_current = tcb;
    clNPThread::sm_placing = tcb;
    T* object = nullptr;
    try {
        object = ::new (slotOf(tcb)) T(std::forward<Args>(args)...);
    } catch (...) {
        // The slot holds no object: let the block run out as cancelled so that it is reclaimed.
        clNPThread::sm_placing = nullptr;
        tcb->m_destroy = nullptr;
        tcb->m_object = nullptr;
        tcb->m_flags |= NPTHREAD_CANCEL;
        m_current = saved;
        throw;
    }
    clNPThread::sm_placing = nullptr;
    m_current = saved;
    return object;
}
