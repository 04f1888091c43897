#include "main/frame/clAppSystem.h"

clAppSystem::clAppSystem() : m_main_thread(new pthread_t(pthread_self())) {}

clAppSystem::~clAppSystem() {
    delete m_main_thread;
}

bool clAppSystem::isMainThread() const {
    return pthread_equal(*m_main_thread, pthread_self()) != 0;
}
