#include "tools/sim/clSimCardUnit.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace {
constexpr std::uint8_t STX = 0x02, ETX = 0x03, ACK = 0x06, ENQ = 0x05;
const int kTrackOffset[7] = {0, 69, 138, 0, 0, 69, 0};
const int kTrackSize[7] = {69, 69, 69, 138, 138, 138, 207};

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    b.resize(207, 0);
    return b;
}
} // namespace

void clSimCardUnit::insertCard(const std::string& imageFile) {
    std::lock_guard<std::mutex> lk(mutex());
    m_card = imageFile;
    m_ejected = false;
}
void clSimCardUnit::takeCard() {
    std::lock_guard<std::mutex> lk(mutex());
    m_card.clear();
    m_ejected = false;
}
void clSimCardUnit::setDispenser(int cards) {
    std::lock_guard<std::mutex> lk(mutex());
    m_dispenser = cards;
}
void clSimCardUnit::setBusyReplies(int n) {
    std::lock_guard<std::mutex> lk(mutex());
    m_busy = n;
}
void clSimCardUnit::setFault(emFault f) {
    std::lock_guard<std::mutex> lk(mutex());
    m_fault = f;
}

std::string clSimCardUnit::control(const std::string& line) {
    std::istringstream in(line);
    std::string word, arg;
    in >> word >> arg;
    const bool on = arg == "on" || arg == "1";
    if (word == "insert")
        insertCard(arg);
    else if (word == "take")
        takeCard();
    else if (word == "dispenser")
        setDispenser(std::stoi(arg));
    else if (word == "busy")
        setBusyReplies(std::stoi(arg));
    else if (word == "fault") {
        const emFault f = arg == "busy"      ? FAULT_BUSY_FOREVER
                          : arg == "write"   ? FAULT_WRITE
                          : arg == "pulled"  ? FAULT_PULLED
                          : arg == "stuck"   ? FAULT_STUCK
                          : arg == "garbage" ? FAULT_GARBAGE
                          : arg == "cant"    ? FAULT_CANT
                                             : FAULT_NONE;
        setFault(f);
    } else if (word == "silent")
        setSilent(on);
    else if (word == "split")
        setSplit(on);
    else if (word == "noise")
        setNoise(std::stoi(arg));
    else
        return "unknown command: " + word;
    return "ok";
}

char clSimCardUnit::cardR() const {
    return m_card.empty() ? '0' : (m_ejected ? '3' : '1');
}

std::vector<std::uint8_t> clSimCardUnit::frame(std::uint8_t cmd, char r, char p, char s,
                                               const std::vector<std::uint8_t>& data) {
    const int LEN = static_cast<int>(data.size()) + 6;
    std::vector<std::uint8_t> f{STX,
                                static_cast<std::uint8_t>(LEN),
                                cmd,
                                static_cast<std::uint8_t>(r),
                                static_cast<std::uint8_t>(p),
                                static_cast<std::uint8_t>(s)};
    for (std::uint8_t b : data)
        f.push_back(b);
    f.push_back(ETX);
    std::uint8_t x = 0;
    for (int i = 1; i <= LEN; ++i)
        x ^= f[static_cast<std::size_t>(i)];
    f.push_back(x);
    return f;
}

void clSimCardUnit::onCommand(const std::vector<std::uint8_t>& f) {
    const std::uint8_t cmd = f[2];
    const std::size_t LEN = f[1];
    std::vector<std::uint8_t> data;
    for (std::size_t k = 6; k < LEN && k < f.size(); ++k)
        data.push_back(f[k]);
    m_lastCmd = cmd;
    char p = '0', s = '0';
    std::vector<std::uint8_t> out;
    switch (cmd) {
    case 0x10: // initialise
    case 0x20: // status
    case 0x78: // print setting
    case 0xA0: // cleaning
    case 0xF5:
        break;
    case 0x33: { // read
        const int t = data.size() >= 3 ? data[2] - '0' : 6;
        const bool insertion = !data.empty() && data[0] == '2';
        if (m_card.empty()) {
            if (insertion) {
                m_waitInsert = true;
                s = '3'; // waiting for a card
            } else {
                s = '2';
            }
            break;
        }
        m_waitInsert = false;
        if (t < 0 || t > 6) {
            s = '2';
            break;
        }
        const auto image = readFile(m_card);
        out.assign(image.begin() + kTrackOffset[t], image.begin() + kTrackOffset[t] + kTrackSize[t]);
        break;
    }
    case 0x40: // cancel
        m_waitInsert = false;
        break;
    case 0x53: { // write
        if (m_card.empty()) {
            s = '2';
            break;
        }
        if (m_fault == FAULT_WRITE) {
            p = '2';
            break;
        }
        const int t = data.size() >= 3 ? data[2] - '0' : -1;
        if (t < 0 || t > 6 || data.size() != static_cast<std::size_t>(3 + kTrackSize[t])) {
            s = '2';
            break;
        }
        auto image = readFile(m_card);
        std::copy(data.begin() + 3, data.end(), image.begin() + kTrackOffset[t]);
        const std::string tmp = m_card + ".sim";
        {
            std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
            o.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        }
        ::rename(tmp.c_str(), m_card.c_str());
        break;
    }
    case 0x7C: // print text
        m_seen.prints.emplace_back(data.begin() + (data.size() >= 3 ? 3 : 0), data.end());
        if (m_card.empty())
            s = '2';
        break;
    case 0x80: // eject
        if (m_fault == FAULT_STUCK) {
            p = '3';
            break;
        }
        if (!m_card.empty())
            m_ejected = true;
        break;
    case 0xB0: // dispense or check
        if (!data.empty() && data[0] == '1') {
            if (m_dispenser <= 0) {
                s = '5';
            } else if (!m_card.empty()) {
                s = '2';
            } else {
                --m_dispenser;
                m_card = m_card.empty() ? ("/tmp/sim-card-" + std::to_string(::getpid()) + "-" +
                                           std::to_string(++m_dispensed) + ".bin")
                                        : m_card;
                std::ofstream o(m_card, std::ios::binary | std::ios::trunc);
                const std::vector<char> blank(207, 0);
                o.write(blank.data(), 207);
            }
        } else if (m_dispenser <= 0) {
            s = '5';
        }
        break;
    default:
        s = '2';
        break;
    }
    if (m_fault == FAULT_CANT)
        s = '2';
    if (m_fault == FAULT_PULLED)
        p = '8';
    m_pending = frame(cmd, cardR(), p, s, out);
}

void clSimCardUnit::onBytes(const std::uint8_t* d, std::size_t n) {
    std::vector<std::vector<std::uint8_t>> replies;
    {
        std::lock_guard<std::mutex> lk(mutex());
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t b = d[i];
            if (m_rx.empty() && b == ENQ) {
                ++m_seen.enqs;
                if (m_fault == FAULT_GARBAGE) {
                    replies.push_back({0x02, 0x09, 0x33, 0x31, 0x30});
                    continue;
                }
                if (m_fault == FAULT_BUSY_FOREVER || m_busy > 0 || (m_waitInsert && m_card.empty())) {
                    if (m_busy > 0)
                        --m_busy;
                    replies.push_back(frame(m_lastCmd, cardR(), '0', '3', {}));
                    continue;
                }
                if (m_waitInsert && !m_card.empty()) {
                    // The card came during the insertion read: read it now.
                    std::vector<std::uint8_t> f{STX, 9, 0x33, 0, 0, 0, '2', '1', '6', ETX, 0};
                    onCommand(f);
                }
                if (m_pending.empty())
                    m_pending = frame(0x20, cardR(), '0', '0', {});
                replies.push_back(m_pending);
                m_pending.clear();
                continue;
            }
            if (m_rx.empty() && b != STX) {
                ++m_seen.badFrames;
                continue;
            }
            m_rx.push_back(b);
            if (m_rx.size() >= 2 && m_rx.size() == static_cast<std::size_t>(m_rx[1]) + 2) {
                const std::size_t LEN = m_rx[1];
                std::uint8_t x = 0;
                for (std::size_t k = 1; k <= LEN; ++k)
                    x ^= m_rx[k];
                if (LEN >= 6 && x == m_rx[LEN + 1] && m_rx[LEN] == ETX) {
                    m_seen.frames.push_back(m_rx);
                    ++m_seen.acks;
                    onCommand(m_rx);
                    replies.push_back({ACK});
                } else {
                    ++m_seen.badFrames;
                }
                m_rx.clear();
            }
        }
        notify();
    }
    for (auto& r : replies)
        reply(r);
}
