#pragma once
// One end of a pseudo-terminal pair with a simulated board behind it. The
// program under test opens the slave path as if it were the board's serial
// line; the board model reads and writes the master side on its own thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class clSimLine {
public:
    clSimLine();
    virtual ~clSimLine();
    clSimLine(const clSimLine&) = delete;
    clSimLine& operator=(const clSimLine&) = delete;

    // The device path the program opens.
    const std::string& path() const { return m_path; }

    void start();
    void stop();

    // Waits until `pred` holds (checked under the line's lock after every
    // event) or the time runs out; true when it held.
    bool waitFor(const std::function<bool()>& pred, int timeoutMs);

    // Misbehaviour of every reply written: split into pieces written apart,
    // noise bytes in front, silence (nothing written at all).
    void setSplit(bool on) { m_split = on; }
    void setNoise(int bytes) { m_noise = bytes; }
    void setSilent(bool on) { m_silent = on; }
    bool silent() const { return m_silent; }

    std::mutex& mutex() { return m_mutex; }

protected:
    // Called on the line's thread with the bytes the program wrote.
    virtual void onBytes(const std::uint8_t* data, std::size_t n) = 0;
    // Called about every millisecond on the line's thread, under no lock.
    virtual void onIdle() {}
    // Writes a reply (with the misbehaviours above).
    void reply(const std::vector<std::uint8_t>& bytes);
    // Wakes waiters; call after changing observed state (under mutex()).
    void notify() { m_cv.notify_all(); }

private:
    void run();
    void writeAll(const std::uint8_t* p, std::size_t n);

    int m_master = -1;
    int m_slave = -1;
    int m_stopFd = -1;
    std::string m_path;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::atomic<bool> m_split{false};
    std::atomic<int> m_noise{0};
    std::atomic<bool> m_silent{false};
};
