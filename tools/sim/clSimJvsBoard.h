#pragma once
// A simulated JVS I/O board of the driving cabinet: answers reset, set
// address, revisions, identity, features, master id, the PL command, the tick
// frame's switch, coin, analogue, misc switch, output and DIP commands, and
// the coin counter commands. Coins and switches are set by the test or the
// control lines; misbehaviour can be switched on.
#include "tools/sim/clSimLine.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class clSimJvsBoard : public clSimLine {
public:
    clSimJvsBoard();

    // --- what the board shows (thread-safe)
    void setSwitches(int player, std::uint32_t bits); // switch bytes of a player, first byte highest
    void setSystem(std::uint8_t testsw);
    void setAnalogue(int channel, std::uint16_t value);
    void addCoins(int slot, int n); // slot 1..2
    void setCoinStatus(int slot, int status);
    void setId(const std::string& id);

    // --- misbehaviour of the next replies
    void setBadSum(bool on) { m_badSum = on; }
    void setStatus(int status) { m_status = status; } // 1 normal; 2 unknown command, 3, 4 ...
    void setBusy(bool on) { m_busy = on; }            // first report of every reply 4

    // Executes one control line ("coin 1 3", "silent on", "badsum off",
    // "analogue 0 31100", "switch 1 0x0080", "test on", "split on",
    // "noise 3", "status 2", "busy on"); returns "ok" or an error text.
    std::string control(const std::string& line);

    // --- what the board saw (read under mutex(), or through waitFor)
    struct stSeen {
        int frames = 0;    // good frames addressed to this board or to all
        int badFrames = 0; // frames with a wrong sum
        int resets = 0;
        int addresses = 0;
        int ticks = 0;       // frames carrying the switch read (the tick frame)
        int lampFrames = 0;  // tick frames whose first output byte has a lamp bit
        int motorFrames = 0; // tick frames whose first output byte has the motor bit
        int plCommands = 0;
        int masterIds = 0;
        int coinAdjusts = 0;
        std::uint8_t gout0 = 0;
        std::array<std::uint16_t, 4> adout{};
        std::string masterId;
        std::vector<std::vector<std::uint8_t>> lastFrames; // the last frames, unescaped (sync to sum)
    };
    stSeen seen() {
        std::lock_guard<std::mutex> lk(mutex());
        return m_seen;
    }
    stSeen& seenLocked() { return m_seen; }
    int address() {
        std::lock_guard<std::mutex> lk(mutex());
        return m_address;
    }
    std::uint16_t coinCount(int slot) {
        std::lock_guard<std::mutex> lk(mutex());
        return m_coin[(slot - 1) & 1];
    }

    // The first general output byte last received (motor power 0x80, lamps 0x08, 0x04).
    std::uint8_t gout0() {
        std::lock_guard<std::mutex> lk(mutex());
        return m_seen.gout0;
    }

protected:
    void onBytes(const std::uint8_t* data, std::size_t n) override;

private:
    void onFrame(const std::vector<std::uint8_t>& f);
    void send(std::vector<std::uint8_t> payload); // status and reports/data, framed here

    std::vector<std::uint8_t> m_rx;
    bool m_inFrame = false;
    bool m_escape = false;

    int m_address = 0;
    std::string m_id;
    std::uint8_t m_testsw = 0;
    std::array<std::uint32_t, 2> m_switches{};
    std::array<std::uint16_t, 8> m_analogue{};
    std::array<std::uint16_t, 2> m_coin{};
    std::array<std::uint8_t, 2> m_coinStatus{};
    std::atomic<bool> m_badSum{false};
    std::atomic<int> m_status{1};
    std::atomic<bool> m_busy{false};
    stSeen m_seen;
};
