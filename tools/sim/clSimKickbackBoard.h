#pragma once
// A simulated force-feedback and lamp board: takes 10-byte command blocks
// (FF FF, centre low, centre high, spring, 0, viscosity, 0, reflection, 0) and
// answers each with the wheel position ("H" and two bytes), or with an error
// code when told to. It says "C01" when its motor power comes on and "C06"
// when it goes off; the power is the JVS board's first output bit 0x80 (when
// linked to a simulated JVS board) or set by a control line.
#include "tools/sim/clSimLine.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class clSimJvsBoard;

class clSimKickbackBoard : public clSimLine {
public:
    explicit clSimKickbackBoard(clSimJvsBoard* jvs = nullptr) : m_jvs(jvs) {}

    void setPower(bool on); // without a linked JVS board
    void setPosition(int position);
    // Answer every block with this reply (for example "E13"); empty: normal.
    void setErrorReply(const std::string& reply);
    // Control lines: "power on", "position 600", "error E13", "error off",
    // "silent on", "split on", "noise 2".
    std::string control(const std::string& line);

    struct stSeen {
        int blocks = 0;
        int badBlocks = 0;
        int startupReplies = 0; // C01 sent on power-on
        int offReplies = 0;     // C06 sent on power-off
        int maxSpring = 0;
        std::array<std::uint8_t, 10> lastBlock{};
        std::vector<std::string> replies;
    };
    stSeen seen() {
        std::lock_guard<std::mutex> lk(mutex());
        return m_seen;
    }
    stSeen& seenLocked() { return m_seen; }

protected:
    void onBytes(const std::uint8_t* data, std::size_t n) override;
    void onIdle() override;

private:
    void send(const std::string& text);
    void sendPosition();

    clSimJvsBoard* m_jvs;
    std::vector<std::uint8_t> m_rx;
    bool m_powered = false;
    bool m_powerSetting = false;
    int m_position = 511;
    std::string m_error;
    stSeen m_seen;
};
