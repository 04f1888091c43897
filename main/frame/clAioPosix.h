#pragma once
// Reads a whole file into the caller's buffer on a worker thread with POSIX
// asynchronous I/O, in chunks of at most 1 MiB polled every millisecond; one
// worker of the whole process reads at a time.
//
// Unlike the cabinet's reader, the worker is always waited for: a cancel asks
// it to stop, it cancels its outstanding request and waits for that to end,
// and the owner joins it, so the buffer is never written after aioCancel or
// the destructor has returned. Done grows by the bytes actually read, and a
// file that ends before the size given is reported as a short read.
class clAioPosix {
public:
    clAioPosix();
    ~clAioPosix();
    clAioPosix(const clAioPosix&) = delete;
    clAioPosix& operator=(const clAioPosix&) = delete;

    // Starts reading `size` bytes of `path` into `buffer`. False when a read
    // still runs, for a null buffer or a size of 0, when the file cannot be
    // opened or the worker cannot be started.
    bool aioRead(const char* path, char* buffer, int size);
    // True while the worker runs; false once it has ended (the read is then forgotten).
    bool isProgress();
    // The bytes read so far.
    int inAvail() const;
    // Stops a running read; false when none was started or it had already ended.
    bool aioCancel();
    // Whether the last read ended early: the file held fewer bytes than asked
    // for, or a read failed.
    bool isShortRead() const;

    struct clAioPosixPimpl;

private:
    clAioPosixPimpl* m_pimpl;
};
