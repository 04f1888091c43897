#include "main/frame/seqLeastScreen.h"

#include "main/frame/clMain.h"
#include "main/frame/clNPThreadManager.h"
#include "main/frame/clWatchThreads.h"

namespace {

class clLeastScreenThread : public clNPThread {
public:
    explicit clLeastScreenThread(int code) : m_code(code) {}
    void* run(void*) override {
        for (int i = 0; i < kLeastScreenFrames; ++i)
            yield();
        tdSequence::getInstance()->exit(m_code, 0);
        return nullptr;
    }

private:
    int m_code;
};

} // namespace

int seqLeastScreen(const char* name, int code, emLeastWatch watch) {
    tdSequence* const seq = tdSequence::getInstance();
    clNPThreadManager* const pool = seq->main().getThreadManager();
    pool->createThread<clLeastScreenThread>(nullptr, nullptr, code);
    static int keeperWord = 1;
    if (watch == emLeastWatch::kAttract)
        pool->createThread<clPlayCheckThread>(nullptr, nullptr);
    else if (watch == emLeastWatch::kJoinState)
        pool->createThread<clPlayCheckThread>(nullptr, &keeperWord);
    return seq->run(name);
}
