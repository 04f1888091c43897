#pragma once
#include "main/util/system/teSingleton.h"

#include <pthread.h>

// Remembers which thread started the program, so that code which may run on a
// sequence thread can tell whether it has to pass work to the main thread.
class clAppSystem : public teSingleton<clAppSystem> {
public:
    clAppSystem();
    ~clAppSystem();
    clAppSystem(const clAppSystem&) = delete;
    clAppSystem& operator=(const clAppSystem&) = delete;

    bool isMainThread() const;

private:
    pthread_t* m_main_thread;
};
