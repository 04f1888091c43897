#pragma once
// The sequence threads that end a screen from outside its own logic: the
// join-check thread that every screen carries (the cabinet link asks for a
// versus, or a linked opponent drops out), the play-check thread of the
// attract screens (a credit starts, the link changes), and the wait thread of
// seqWait.
#include "main/frame/clNPThread.h"

#include <string>

class clJoinCheckThread : public clNPThread {
public:
    void* run(void* data) override;
};

// Its data word selects the mode: null watches the attract cycle, anything
// else only keeps the cabinet's join state tidy.
class clPlayCheckThread : public clNPThread {
public:
    ~clPlayCheckThread() override;
    void* run(void* data) override;

    // Whether each cabinet was connected at the previous check (kept from
    // screen to screen).
    static inline bool sm_connected[4] = {};
};

class clSeqWaitThread : public clNPThread {
public:
    explicit clSeqWaitThread(int frames) : m_frames(frames) {}
    void* run(void* data) override;

private:
    int m_frames;
};

// A screen that only waits a number of frames.
int seqWait(int frames);

// Clears this cabinet's join-unlinked mark when no other allowed cabinet
// still has this cabinet in its join-play flags.
void joinStateKeeping();

// Saves the current picture for the next screen to start over: under the
// store root with a name of its own, written to a temporary name first and
// renamed into place. The path, or empty when it could not be saved.
std::string saveJoinPicture();
