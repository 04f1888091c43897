#pragma once
// A simulated card reader-writer-printer. It takes command frames (STX, LEN,
// command, three zero bytes, data, ETX, XOR check) with ACK, keeps the reply
// until the program asks with ENQ (an ENQ at any time gets the current
// status), holds the card image in a file, writes into it, dispenses cards,
// logs every frame and every printed text, and can misbehave: silence, busy
// for ever, write error, card pulled out, stuck card, garbage, cannot execute.
#include "tools/sim/clSimLine.h"

#include <cstdint>
#include <string>
#include <vector>

class clSimCardUnit : public clSimLine {
public:
    clSimCardUnit() = default;

    // The card in the unit is this 207-byte file (writes go into it); empty: no card.
    void insertCard(const std::string& imageFile);
    void takeCard(); // the player takes an ejected card
    void setDispenser(int cards);
    void setBusyReplies(int n); // the next command answers "job running" n times before its reply

    enum emFault {
        FAULT_NONE,
        FAULT_BUSY_FOREVER,
        FAULT_WRITE,
        FAULT_PULLED,
        FAULT_STUCK,
        FAULT_GARBAGE,
        FAULT_CANT
    };
    void setFault(emFault f);

    // Control lines: "insert FILE", "take", "dispenser N", "busy N", "fault
    // busy|write|pulled|stuck|garbage|cant|none", "silent on", "split on", "noise N".
    std::string control(const std::string& line);

    struct stSeen {
        std::vector<std::vector<std::uint8_t>> frames; // every good command frame, whole
        int badFrames = 0;
        int enqs = 0;
        int acks = 0;
        std::vector<std::string> prints; // text bytes of every print command (after the three leading bytes)
    };
    stSeen seen() {
        std::lock_guard<std::mutex> lk(mutex());
        return m_seen;
    }
    stSeen& seenLocked() { return m_seen; }
    std::string cardFile() {
        std::lock_guard<std::mutex> lk(mutex());
        return m_card;
    }

protected:
    void onBytes(const std::uint8_t* data, std::size_t n) override;

private:
    std::vector<std::uint8_t> frame(std::uint8_t cmd, char r, char p, char s,
                                    const std::vector<std::uint8_t>& data);
    void onCommand(const std::vector<std::uint8_t>& f);
    char cardR() const;

    std::vector<std::uint8_t> m_rx;
    std::vector<std::uint8_t> m_pending; // reply kept for the next ENQ
    std::uint8_t m_lastCmd = 0;
    int m_busy = 0;
    std::string m_card;     // image file of the card in the unit
    bool m_ejected = false; // the card is in the slot's mouth
    bool m_waitInsert = false;
    int m_dispenser = 10;
    int m_dispensed = 0;
    emFault m_fault = FAULT_NONE;
    stSeen m_seen;
};
