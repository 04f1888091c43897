#include "main/frame/clNPThread.h"

#include "main/frame/clNPThreadManager.h"

#include <stdexcept>

clNPTcb* clNPThread::sm_placing = nullptr;

clNPThread::clNPThread() : m_tcb(sm_placing) {
    if (m_tcb)
        m_tcb->m_object = this;
}

clNPThread::~clNPThread() = default;

clNPThreadManager* clNPThread::manager() const {
    return m_tcb ? m_tcb->m_manager : nullptr;
}

void clNPThread::yield() {
    if (m_tcb)
        m_tcb->m_manager->yield(m_tcb);
}

void* clNPThread::run(void*) {
    for (;;)
        yield();
}

void clNPThread::callFunctionFromMainThread(void (*fn)(void*), void* arg) {
    if (m_tcb)
        m_tcb->m_manager->callFunctionFromMainThread(m_tcb, fn, arg);
    else
        fn(arg);
}

void clNPThread::exit(void* value) {
    if (!m_tcb)
        throw std::logic_error("clNPThread::exit outside a pool slot");
    m_tcb->m_manager->exit(m_tcb, value);
}

void clNPThread::join(clNPThread* other, void** out) {
    if (m_tcb && other && other->m_tcb)
        m_tcb->m_manager->join(m_tcb, other->m_tcb, out);
}

void clNPThread::detach() {
    if (m_tcb)
        m_tcb->m_flags |= NPTHREAD_DETACH;
}

void clNPThread::deamon() {
    if (m_tcb)
        m_tcb->m_flags |= NPTHREAD_DAEMON;
}

void clNPThread::cancel() {
    if (m_tcb)
        m_tcb->m_manager->cancel(m_tcb);
}

bool clNPThread::isExit() const {
    return m_tcb && (m_tcb->m_flags & NPTHREAD_EXIT);
}
bool clNPThread::isDetach() const {
    return m_tcb && (m_tcb->m_flags & NPTHREAD_DETACH);
}
bool clNPThread::isCancel() const {
    return m_tcb && (m_tcb->m_flags & NPTHREAD_CANCEL);
}
void* clNPThread::data() const {
    return m_tcb ? m_tcb->m_data : nullptr;
}

void* clNPThreadInit::run(void*) {
    for (;;)
        yield();
}
