#include "main/frame/clNPThreadManager.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

// Thrown to leave a thread body from any depth (exit, cancellation); the pool
// thread catches it at the bottom of its stack, so the stack unwinds while the
// thread still holds the baton and the process never sees it.
struct stNPThreadLeave {};
// Thrown when a sleeping pool thread wakes up to find the pool going away.
struct stNPThreadQuit {};

} // namespace

clNPThreadManager::clNPThreadManager() {
    for (int i = 0; i < kThreadCount; ++i) {
        clNPTcb* const tcb = &m_tcb[i];
        std::memset(slotOf(tcb), 0xAA, clNPThread::kSlotSize);
        tcb->m_manager = this;
        tcb->m_state = 'F';
        tcb->m_slot = i;
        pthread_mutex_init(&tcb->m_mutex, nullptr);
        pthread_cond_init(&tcb->m_go, nullptr);
        pthread_cond_init(&tcb->m_back, nullptr);
        if (startThread(tcb))
            pushBack(m_free, tcb);
    }
    if (clNPThreadInit* const init = createThread<clNPThreadInit>(nullptr, nullptr)) {
        m_root = init->tcb();
        m_root->m_flags |= NPTHREAD_DAEMON;
    }
}

clNPThreadManager::~clNPThreadManager() {
    while (m_ready.m_count != 0)
        cacelAll();
    m_quitting = true;
    for (clNPTcb* tcb = m_free.m_head; tcb; tcb = tcb->m_next) {
        setState(tcb, 'R');
        pthread_cond_signal(&tcb->m_go);
        pthread_join(tcb->m_thread, nullptr);
        tcb->m_has_thread = false;
        pthread_mutex_destroy(&tcb->m_mutex);
        pthread_cond_destroy(&tcb->m_go);
        pthread_cond_destroy(&tcb->m_back);
    }
}

bool clNPThreadManager::startThread(clNPTcb* tcb) {
    const int error = pthread_create(&tcb->m_thread, nullptr, &threadBody, tcb);
    tcb->m_has_thread = error == 0;
    if (error != 0) {
        // Without its thread the slot could never hand the baton back: keep it out of use.
        std::fprintf(stderr, "[clNPThreadManager] cannot start the thread of slot %d: %s\n", tcb->m_slot,
                     std::strerror(error));
    }
    return tcb->m_has_thread;
}

// ---- lists -------------------------------------------------------------

void clNPThreadManager::pushBack(stList& list, clNPTcb* tcb) {
    tcb->m_next = nullptr;
    tcb->m_previous = list.m_tail;
    if (list.m_tail)
        list.m_tail->m_next = tcb;
    else
        list.m_head = tcb;
    list.m_tail = tcb;
    ++list.m_count;
}

void clNPThreadManager::pushFront(stList& list, clNPTcb* tcb) {
    tcb->m_previous = nullptr;
    tcb->m_next = list.m_head;
    if (list.m_head)
        list.m_head->m_previous = tcb;
    else
        list.m_tail = tcb;
    list.m_head = tcb;
    ++list.m_count;
}

clNPTcb* clNPThreadManager::popFront(stList& list) {
    clNPTcb* const tcb = list.m_head;
    if (!tcb)
        return nullptr;
    list.m_head = tcb->m_next;
    if (list.m_head)
        list.m_head->m_previous = nullptr;
    else
        list.m_tail = nullptr;
    --list.m_count;
    tcb->m_next = tcb->m_previous = nullptr;
    return tcb;
}

int clNPThreadManager::stateOf(clNPTcb* tcb) {
    pthread_mutex_lock(&tcb->m_mutex);
    const int state = tcb->m_state;
    pthread_mutex_unlock(&tcb->m_mutex);
    return state;
}

void clNPThreadManager::setState(clNPTcb* tcb, int state) {
    pthread_mutex_lock(&tcb->m_mutex);
    tcb->m_state = state;
    pthread_mutex_unlock(&tcb->m_mutex);
}

// ---- creation and the frame pass ----------------------------------------

clNPTcb* clNPThreadManager::create(clNPTcb* parent, void* (*entry)(void*), void (*destroy)(void*),
                                   void* data) {
    clNPTcb* const tcb = popFront(m_free);
    if (!tcb)
        return nullptr;
    pushBack(m_ready, tcb);
    tcb->m_entry = entry;
    tcb->m_destroy = destroy;
    tcb->m_data = data;
    tcb->m_flags = 0;
    tcb->m_exit_value = nullptr;
    tcb->m_object = nullptr;
    setState(tcb, 'I');

    if (!parent)
        parent = m_current ? m_current : m_root;
    tcb->m_parent = parent;
    tcb->m_first_child = nullptr;
    tcb->m_previous_sibling = nullptr;
    tcb->m_next_sibling = nullptr;
    if (parent) {
        tcb->m_next_sibling = parent->m_first_child;
        if (parent->m_first_child)
            parent->m_first_child->m_previous_sibling = tcb;
        parent->m_first_child = tcb;
    }
    return tcb;
}

void clNPThreadManager::run() {
    m_running = m_ready;
    m_ready = stList{};
    m_call = nullptr;
    m_call_arg = nullptr;
    while (clNPTcb* const tcb = popFront(m_running)) {
        m_current = tcb;
        handOff(tcb);
        const int state = stateOf(tcb);
        if (state == 'F')
            reclaim(tcb);
        else
            pushBack(m_ready, tcb);
    }
    m_current = nullptr;
}

void clNPThreadManager::handOff(clNPTcb* tcb) {
    for (;;) {
        setState(tcb, 'R');
        pthread_cond_signal(&tcb->m_go);
        pthread_mutex_lock(&tcb->m_mutex);
        while (tcb->m_state == 'R')
            pthread_cond_wait(&tcb->m_back, &tcb->m_mutex);
        pthread_mutex_unlock(&tcb->m_mutex);
        if (!m_call)
            return;
        m_call(m_call_arg);
        m_call = nullptr;
        m_call_arg = nullptr;
    }
}

void clNPThreadManager::reclaim(clNPTcb* tcb) {
    if (tcb->m_destroy) {
        tcb->m_destroy(tcb->m_object);
        tcb->m_destroy = nullptr;
    }
    tcb->m_object = nullptr;
    pthread_join(tcb->m_thread, nullptr);
    tcb->m_has_thread = false;
    if (startThread(tcb))
        pushFront(m_free, tcb);
}

// ---- ending threads from the main thread ---------------------------------

void clNPThreadManager::cancelPasses(bool daemons) {
    do {
        bool marked = false;
        for (clNPTcb* tcb = m_ready.m_head; tcb; tcb = tcb->m_next) {
            if (!daemons && (tcb->m_flags & NPTHREAD_DAEMON))
                continue;
            cancel(tcb);
            marked = true;
        }
        if (!marked)
            break;
        run();
    } while (m_ready.m_count != 0);
}

void clNPThreadManager::cancel() {
    cancelPasses(false);
}
void clNPThreadManager::cacelAll() {
    cancelPasses(true);
}

void clNPThreadManager::cancel(clNPTcb* tcb) {
    if (!tcb)
        return;
    if (tcb->m_flags & NPTHREAD_EXIT)
        tcb->m_flags |= NPTHREAD_DETACH;
    else
        tcb->m_flags |= NPTHREAD_CANCEL;
}

void clNPThreadManager::detach(clNPTcb* tcb) {
    if (tcb)
        tcb->m_flags |= NPTHREAD_DETACH;
}

void clNPThreadManager::deamon(clNPTcb* tcb) {
    if (tcb)
        tcb->m_flags |= NPTHREAD_DAEMON;
}

bool clNPThreadManager::isExit(const clNPTcb* tcb) const {
    return tcb && (tcb->m_flags & NPTHREAD_EXIT);
}
bool clNPThreadManager::isDetach(const clNPTcb* tcb) const {
    return tcb && (tcb->m_flags & NPTHREAD_DETACH);
}
bool clNPThreadManager::isCancel(const clNPTcb* tcb) const {
    return tcb && (tcb->m_flags & NPTHREAD_CANCEL);
}
bool clNPThreadManager::isDeamon(const clNPTcb* tcb) const {
    return tcb && (tcb->m_flags & NPTHREAD_DAEMON);
}
void* clNPThreadManager::data(const clNPTcb* tcb) const {
    return tcb ? tcb->m_data : nullptr;
}
clNPThread* clNPThreadManager::current() const {
    return m_current ? m_current->m_object : nullptr;
}

// ---- the pool thread's side ------------------------------------------------

void clNPThreadManager::done(clNPTcb* tcb) {
    setState(tcb, 'I');
    pthread_cond_signal(&tcb->m_back);
}

void clNPThreadManager::wait(clNPTcb* tcb) {
    pthread_mutex_lock(&tcb->m_mutex);
    while (tcb->m_state != 'R')
        pthread_cond_wait(&tcb->m_go, &tcb->m_mutex);
    pthread_mutex_unlock(&tcb->m_mutex);
    if (m_quitting)
        throw stNPThreadQuit{};
    if (tcb->m_flags & NPTHREAD_CANCEL)
        leaveByCancel(tcb);
}

void clNPThreadManager::yield(clNPTcb* tcb) {
    done(tcb);
    wait(tcb);
}

void clNPThreadManager::callFunctionFromMainThread(clNPTcb* tcb, void (*fn)(void*), void* arg) {
    m_call = fn;
    m_call_arg = arg;
    yield(tcb);
}

void clNPThreadManager::join(clNPTcb* tcb, clNPTcb* other, void** out) {
    if (!other)
        return;
    // A thread detached while we wait will be reclaimed without ever showing 'E'.
    while (!(other->m_flags & NPTHREAD_DETACH) && stateOf(other) != 'E')
        yield(tcb);
    if (other->m_flags & NPTHREAD_DETACH)
        return;
    if (out)
        *out = other->m_exit_value;
    other->m_flags |= NPTHREAD_DETACH;
}

void clNPThreadManager::exit(clNPTcb* tcb, void* value) {
    tcb->m_flags |= NPTHREAD_EXIT;
    tcb->m_exit_value = value;
    throw stNPThreadLeave{};
}

void clNPThreadManager::leaveByCancel(clNPTcb* tcb) {
    tcb->m_exit_value = nullptr;
    tcb->m_flags &= ~NPTHREAD_CANCEL;
    tcb->m_flags |= NPTHREAD_DETACH | NPTHREAD_EXIT;
    throw stNPThreadLeave{};
}

void* clNPThreadManager::threadBody(void* arg) {
    clNPTcb* const tcb = static_cast<clNPTcb*>(arg);
    clNPThreadManager* const self = tcb->m_manager;

    pthread_mutex_lock(&tcb->m_mutex);
    while (tcb->m_state != 'R')
        pthread_cond_wait(&tcb->m_go, &tcb->m_mutex);
    pthread_mutex_unlock(&tcb->m_mutex);
    if (self->m_quitting)
        return nullptr;

    if (tcb->m_flags & NPTHREAD_CANCEL) {
        tcb->m_exit_value = nullptr;
        tcb->m_flags &= ~NPTHREAD_CANCEL;
        tcb->m_flags |= NPTHREAD_DETACH | NPTHREAD_EXIT;
    } else {
        try {
            tcb->m_exit_value = tcb->m_entry(tcb->m_object);
            tcb->m_flags |= NPTHREAD_EXIT;
        } catch (const stNPThreadLeave&) {
        } catch (const stNPThreadQuit&) {
            return nullptr;
        } catch (const std::exception& e) {
            // Ends this screen thread only; the game carries on as it does for
            // an exception that reaches the top of the program.
            std::printf("%s\n", e.what());
            std::fflush(stdout);
            tcb->m_exit_value = nullptr;
            tcb->m_flags |= NPTHREAD_EXIT;
        } catch (...) {
            std::printf("[clNPThread] unknown exception\n");
            std::fflush(stdout);
            tcb->m_exit_value = nullptr;
            tcb->m_flags |= NPTHREAD_EXIT;
        }
    }
    self->finish(tcb);
    self->exitedLoop(tcb);
    return nullptr;
}

void clNPThreadManager::finish(clNPTcb* tcb) {
    // The root takes the orphans; when the root itself goes (pool shutdown) nobody does.
    clNPTcb* const heir = tcb == m_root ? nullptr : m_root;
    clNPTcb* child = tcb->m_first_child;
    while (child) {
        clNPTcb* const next = child->m_next_sibling;
        child->m_parent = heir;
        child->m_previous_sibling = nullptr;
        child->m_next_sibling = nullptr;
        if (heir) {
            child->m_next_sibling = heir->m_first_child;
            if (heir->m_first_child)
                heir->m_first_child->m_previous_sibling = child;
            heir->m_first_child = child;
        }
        child = next;
    }
    tcb->m_first_child = nullptr;

    if (clNPTcb* const parent = tcb->m_parent) {
        if (parent->m_first_child == tcb)
            parent->m_first_child = tcb->m_next_sibling;
        if (tcb->m_previous_sibling)
            tcb->m_previous_sibling->m_next_sibling = tcb->m_next_sibling;
        if (tcb->m_next_sibling)
            tcb->m_next_sibling->m_previous_sibling = tcb->m_previous_sibling;
    }
    tcb->m_parent = nullptr;
    tcb->m_previous_sibling = nullptr;
    tcb->m_next_sibling = nullptr;
    if (tcb == m_root)
        m_root = nullptr;
}

void clNPThreadManager::exitedLoop(clNPTcb* tcb) {
    for (;;) {
        pthread_mutex_lock(&tcb->m_mutex);
        if (tcb->m_flags & NPTHREAD_DETACH) {
            tcb->m_state = 'F';
            pthread_mutex_unlock(&tcb->m_mutex);
            pthread_cond_signal(&tcb->m_back);
            return;
        }
        tcb->m_state = 'E';
        pthread_mutex_unlock(&tcb->m_mutex);
        pthread_cond_signal(&tcb->m_back);

        pthread_mutex_lock(&tcb->m_mutex);
        while (tcb->m_state != 'R')
            pthread_cond_wait(&tcb->m_go, &tcb->m_mutex);
        pthread_mutex_unlock(&tcb->m_mutex);
        if (m_quitting)
            return;
        if (tcb->m_flags & NPTHREAD_CANCEL) {
            tcb->m_flags &= ~NPTHREAD_CANCEL;
            tcb->m_flags |= NPTHREAD_DETACH;
            tcb->m_exit_value = nullptr;
        }
    }
}

void clNPThreadManager::debugThreadPrint() const {
    int index = 0;
    for (const clNPTcb* tcb = m_ready.m_head; tcb; tcb = tcb->m_next)
        std::printf("tcb %d %p\n", index++, static_cast<const void*>(tcb));
}
