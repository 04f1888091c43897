#pragma once
// Keeps the link's log lines about misbehaving peers bounded: one line per
// reason and sender in each interval, the lines held back in between counted
// and reported with the next line of that reason. A bound on the senders per
// reason (and on the table) keeps a flood from many addresses just as short.
//
// Thread-safe; the clock can be replaced for tests.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <boost/thread/mutex.hpp>

class clLanLogLimiter {
public:
    using tdClock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::chrono::milliseconds kInterval{10000};
    // New senders of one reason that get a line of their own in one interval.
    static constexpr int kSendersPerReason = 4;
    static constexpr int kSlots = 64;
    static constexpr int kReasons = 64;

    explicit clLanLogLimiter(std::chrono::milliseconds interval = kInterval, tdClock clock = {});

    // Whether a line about `reason` from `sender` is to be written now. When
    // it is, `held` is the number of lines of that reason held back since the
    // last one written (from this sender, and from senders beyond the bound).
    bool admit(std::string_view reason, std::uint32_t sender, std::uint64_t& held);
    // A new interval; 0 lets every line through.
    void setInterval(std::chrono::milliseconds interval);

    // " (N more held back)" for a non-zero count, else nothing.
    static std::string heldNote(std::uint64_t held);

private:
    using tdTime = std::chrono::steady_clock::time_point;
    struct stReason {
        std::string name;
        bool used = false;
        tdTime windowStart{};
        int senders = 0;        // senders given a first line in this window
        std::uint64_t held = 0; // lines held back from senders without a slot
    };
    struct stSlot {
        bool used = false;
        int reason = 0;
        std::uint32_t sender = 0;
        tdTime last{};          // when its last line was written
        std::uint64_t held = 0; // lines held back since then
    };

    tdTime now() const;
    int findReason(std::string_view reason, tdTime now);

    std::chrono::milliseconds m_interval; // under the mutex
    const tdClock m_clock;
    boost::mutex m_mutex;
    std::array<stReason, kReasons> m_reasons;
    std::array<stSlot, kSlots> m_slots;
};

namespace nsLanText {
// Peer text made safe for one log line: printable ASCII as it is, a
// backslash and a double quote escaped, tab, line feed and carriage return as
// \t \n \r, every other byte as \xNN.
std::string escape(std::string_view text);
} // namespace nsLanText
