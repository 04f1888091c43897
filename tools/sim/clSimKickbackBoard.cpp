#include "tools/sim/clSimKickbackBoard.h"

#include "tools/sim/clSimJvsBoard.h"

#include <sstream>

void clSimKickbackBoard::setPower(bool on) {
    std::lock_guard<std::mutex> lk(mutex());
    m_powerSetting = on;
}

void clSimKickbackBoard::setPosition(int position) {
    std::lock_guard<std::mutex> lk(mutex());
    m_position = position;
}

void clSimKickbackBoard::setErrorReply(const std::string& reply) {
    std::lock_guard<std::mutex> lk(mutex());
    m_error = reply;
}

std::string clSimKickbackBoard::control(const std::string& line) {
    std::istringstream in(line);
    std::string word, arg;
    in >> word >> arg;
    const bool on = arg == "on" || arg == "1";
    if (word == "power")
        setPower(on);
    else if (word == "position")
        setPosition(std::stoi(arg));
    else if (word == "error")
        setErrorReply(arg == "off" ? std::string() : arg);
    else if (word == "silent")
        setSilent(on);
    else if (word == "split")
        setSplit(on);
    else if (word == "noise")
        setNoise(std::stoi(arg));
    else
        return "unknown command: " + word;
    return "ok";
}

void clSimKickbackBoard::send(const std::string& text) {
    {
        std::lock_guard<std::mutex> lk(mutex());
        m_seen.replies.push_back(text);
        if (m_seen.replies.size() > 64)
            m_seen.replies.erase(m_seen.replies.begin());
        notify();
    }
    reply(std::vector<std::uint8_t>(text.begin(), text.end()));
}

void clSimKickbackBoard::onIdle() {
    bool wanted;
    {
        std::lock_guard<std::mutex> lk(mutex());
        wanted = m_powerSetting;
    }
    if (m_jvs)
        wanted = (m_jvs->gout0() & 0x80) != 0;
    if (wanted == m_powered)
        return;
    m_powered = wanted;
    {
        std::lock_guard<std::mutex> lk(mutex());
        ++(wanted ? m_seen.startupReplies : m_seen.offReplies);
    }
    send(wanted ? "C01" : "C06");
}

void clSimKickbackBoard::onBytes(const std::uint8_t* data, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        m_rx.push_back(data[i]);
        // Blocks start with FF FF; anything else in front is dropped.
        while (m_rx.size() >= 2 && !(m_rx[0] == 0xFF && m_rx[1] == 0xFF)) {
            m_rx.erase(m_rx.begin());
            std::lock_guard<std::mutex> lk(mutex());
            ++m_seen.badBlocks;
        }
        if (m_rx.size() < 10)
            continue;
        std::string answer;
        {
            std::lock_guard<std::mutex> lk(mutex());
            ++m_seen.blocks;
            for (std::size_t k = 0; k < 10; ++k)
                m_seen.lastBlock[k] = m_rx[k];
            if (m_rx[4] > m_seen.maxSpring)
                m_seen.maxSpring = m_rx[4];
            answer = m_error;
            if (answer.empty()) {
                // The wheel follows the commanded centre.
                const int centre = m_rx[2] | ((m_rx[3] & 0x3F) << 8);
                m_position = centre;
                answer = std::string("H") + static_cast<char>((m_position >> 8) & 0xFF) +
                         static_cast<char>(m_position & 0xFF);
            }
            notify();
        }
        m_rx.clear();
        send(answer);
    }
}
