#include "main/frame/clAioPosix.h"

#include <aio.h>
#include <fcntl.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
constexpr int kChunk = 1 << 20;
constexpr long kPollNs = 1'000'000;

void pause1ms() {
    timespec ts{0, kPollNs};
    nanosleep(&ts, nullptr);
}
} // namespace

struct clAioPosix::clAioPosixPimpl {
    static inline pthread_mutex_t run_ = PTHREAD_MUTEX_INITIALIZER;

    bool started = false;
    bool fileOpen = false;
    int fd = -1;
    int size = 0;
    char* buffer = nullptr;
    mutable pthread_mutex_t mutex;
    bool running = false;
    bool stop = false;
    bool shortRead = false;
    pthread_t worker{};
    int done = 0;
    aiocb request{};

    static void* work(void* self);
    bool stopAsked() {
        pthread_mutex_lock(&mutex);
        const bool s = stop;
        pthread_mutex_unlock(&mutex);
        return s;
    }
    void finish(bool complete) {
        pthread_mutex_lock(&mutex);
        running = false;
        shortRead = !complete;
        if (fileOpen) {
            ::close(fd);
            fileOpen = false;
        }
        pthread_mutex_unlock(&mutex);
    }
    // Waits for the worker to end and forgets the read.
    void join() {
        pthread_join(worker, nullptr);
        started = false;
    }
};

void* clAioPosix::clAioPosixPimpl::work(void* arg) {
    auto* self = static_cast<clAioPosixPimpl*>(arg);
    // One reader at a time, but a reader that is asked to stop while it waits for its turn goes at once.
    while (pthread_mutex_trylock(&run_) != 0) {
        if (self->stopAsked()) {
            self->finish(false);
            return nullptr;
        }
        pause1ms();
    }
    std::memset(&self->request, 0, sizeof self->request);
    self->request.aio_fildes = self->fd;
    bool outstanding = false;
    bool complete = false;
    for (;;) {
        if (outstanding) {
            const int state = aio_error(&self->request);
            if (state == EINPROGRESS) {
                if (self->stopAsked()) {
                    // The buffer must not be written once the owner has the stop back.
                    aio_cancel(self->fd, &self->request);
                    while (aio_error(&self->request) == EINPROGRESS)
                        pause1ms();
                    aio_return(&self->request);
                    break;
                }
                pause1ms();
                continue;
            }
            const ssize_t got = aio_return(&self->request);
            outstanding = false;
            if (state != 0 || got <= 0)
                break; // a failed read, or the file ended early
            pthread_mutex_lock(&self->mutex);
            self->done += static_cast<int>(got);
            pthread_mutex_unlock(&self->mutex);
            continue;
        }
        if (self->stopAsked())
            break;
        if (self->done >= self->size) {
            complete = true;
            break;
        }
        self->request.aio_offset = self->done;
        self->request.aio_buf = self->buffer + self->done;
        self->request.aio_nbytes = static_cast<size_t>(std::min(self->size - self->done, kChunk));
        if (aio_read(&self->request) != 0)
            break;
        outstanding = true;
    }
    self->finish(complete);
    pthread_mutex_unlock(&run_);
    return nullptr;
}

clAioPosix::clAioPosix() : m_pimpl(new clAioPosixPimpl) {
    pthread_mutex_init(&m_pimpl->mutex, nullptr);
}

clAioPosix::~clAioPosix() {
    aioCancel();
    if (m_pimpl->started)
        m_pimpl->join();
    pthread_mutex_destroy(&m_pimpl->mutex);
    delete m_pimpl;
}

bool clAioPosix::aioRead(const char* path, char* buffer, int size) {
    if (m_pimpl->started) {
        if (isProgress())
            return false;
    }
    if (!path || !buffer || size <= 0)
        return false;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    clAioPosixPimpl& p = *m_pimpl;
    p.fd = fd;
    p.fileOpen = true;
    p.buffer = buffer;
    p.size = size;
    p.done = 0;
    p.stop = false;
    p.shortRead = false;
    p.running = true;
    if (pthread_create(&p.worker, nullptr, &clAioPosixPimpl::work, &p) != 0) {
        p.running = false;
        ::close(fd);
        p.fileOpen = false;
        return false;
    }
    p.started = true;
    return true;
}

bool clAioPosix::isProgress() {
    if (!m_pimpl->started)
        return false;
    pthread_mutex_lock(&m_pimpl->mutex);
    const bool running = m_pimpl->running;
    pthread_mutex_unlock(&m_pimpl->mutex);
    if (running)
        return true;
    m_pimpl->join();
    return false;
}

int clAioPosix::inAvail() const {
    pthread_mutex_lock(&m_pimpl->mutex);
    const int done = m_pimpl->done;
    pthread_mutex_unlock(&m_pimpl->mutex);
    return done;
}

bool clAioPosix::aioCancel() {
    if (!m_pimpl->started)
        return false;
    pthread_mutex_lock(&m_pimpl->mutex);
    const bool running = m_pimpl->running;
    m_pimpl->stop = true;
    pthread_mutex_unlock(&m_pimpl->mutex);
    // Without the mutex: the worker takes it after each chunk.
    m_pimpl->join();
    return running;
}

bool clAioPosix::isShortRead() const {
    pthread_mutex_lock(&m_pimpl->mutex);
    const bool s = m_pimpl->shortRead;
    pthread_mutex_unlock(&m_pimpl->mutex);
    return s;
}
