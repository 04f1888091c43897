#include "tools/sim/clSimJvsBoard.h"

#include <sstream>

namespace {
constexpr std::uint8_t kSync = 0xE0;
constexpr std::uint8_t kMark = 0xD0;
} // namespace

clSimJvsBoard::clSimJvsBoard() : m_id("Quorvo ltd.;I/O Brenmark;Ver2.10;Driving cabinet") {
    m_analogue = {31100, 35000, 29000, 0, 0, 0, 0, 0};
}

void clSimJvsBoard::setSwitches(int player, std::uint32_t bits) {
    std::lock_guard<std::mutex> lk(mutex());
    m_switches[(player - 1) & 1] = bits;
}
void clSimJvsBoard::setSystem(std::uint8_t testsw) {
    std::lock_guard<std::mutex> lk(mutex());
    m_testsw = testsw;
}
void clSimJvsBoard::setAnalogue(int channel, std::uint16_t value) {
    std::lock_guard<std::mutex> lk(mutex());
    m_analogue[channel & 7] = value;
}
void clSimJvsBoard::addCoins(int slot, int n) {
    std::lock_guard<std::mutex> lk(mutex());
    auto& c = m_coin[(slot - 1) & 1];
    c = static_cast<std::uint16_t>((c + n) & 0x3FFF);
}
void clSimJvsBoard::setCoinStatus(int slot, int status) {
    std::lock_guard<std::mutex> lk(mutex());
    m_coinStatus[(slot - 1) & 1] = static_cast<std::uint8_t>(status & 3);
}
void clSimJvsBoard::setId(const std::string& id) {
    std::lock_guard<std::mutex> lk(mutex());
    m_id = id;
}

std::string clSimJvsBoard::control(const std::string& line) {
    std::istringstream in(line);
    std::string word, arg;
    in >> word;
    auto onOff = [&]() {
        in >> arg;
        return arg == "on" || arg == "1";
    };
    long a = 0, b = 0;
    if (word == "coin") {
        in >> a >> b;
        addCoins(static_cast<int>(a), static_cast<int>(b));
    } else if (word == "coinstatus") {
        in >> a >> b;
        setCoinStatus(static_cast<int>(a), static_cast<int>(b));
    } else if (word == "analogue") {
        in >> a >> b;
        setAnalogue(static_cast<int>(a), static_cast<std::uint16_t>(b));
    } else if (word == "switch") {
        in >> a >> arg;
        setSwitches(static_cast<int>(a), static_cast<std::uint32_t>(std::stoul(arg, nullptr, 0)));
    } else if (word == "test") {
        setSystem(onOff() ? 0x80 : 0x00);
    } else if (word == "silent") {
        setSilent(onOff());
    } else if (word == "badsum") {
        setBadSum(onOff());
    } else if (word == "busy") {
        setBusy(onOff());
    } else if (word == "split") {
        setSplit(onOff());
    } else if (word == "noise") {
        in >> a;
        setNoise(static_cast<int>(a));
    } else if (word == "status") {
        in >> a;
        setStatus(static_cast<int>(a));
    } else {
        return "unknown command: " + word;
    }
    return "ok";
}

void clSimJvsBoard::onBytes(const std::uint8_t* data, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = data[i];
        if (b == kSync) {
            m_rx.assign(1, kSync);
            m_inFrame = true;
            m_escape = false;
            continue;
        }
        if (!m_inFrame)
            continue;
        if (b == kMark) {
            m_escape = true;
            continue;
        }
        m_rx.push_back(m_escape ? static_cast<std::uint8_t>(b + 1) : b);
        m_escape = false;
        if (m_rx.size() >= 3 && m_rx.size() == static_cast<std::size_t>(m_rx[2]) + 3) {
            m_inFrame = false;
            onFrame(m_rx);
        }
        if (m_rx.size() > 300)
            m_inFrame = false;
    }
}

void clSimJvsBoard::send(std::vector<std::uint8_t> payload) {
    std::vector<std::uint8_t> f{0x00, static_cast<std::uint8_t>(payload.size() + 1)};
    f.insert(f.end(), payload.begin(), payload.end());
    unsigned sum = 0;
    for (auto b : f)
        sum += b;
    if (m_badSum)
        ++sum;
    f.push_back(static_cast<std::uint8_t>(sum));
    std::vector<std::uint8_t> wire{kSync};
    for (auto b : f) {
        if (b == kSync || b == kMark) {
            wire.push_back(kMark);
            wire.push_back(static_cast<std::uint8_t>(b - 1));
        } else {
            wire.push_back(b);
        }
    }
    reply(wire);
}

void clSimJvsBoard::onFrame(const std::vector<std::uint8_t>& f) {
    std::vector<std::uint8_t> out;
    bool answer = false;
    {
        std::lock_guard<std::mutex> lk(mutex());
        unsigned sum = 0;
        for (std::size_t i = 1; i + 1 < f.size(); ++i)
            sum += f[i];
        if (static_cast<std::uint8_t>(sum) != f.back()) {
            ++m_seen.badFrames;
            notify();
            return;
        }
        const int node = f[1];
        const std::size_t end = f.size() - 1;
        // Reset and set-address go to all boards.
        if (node == 0xFF) {
            ++m_seen.frames;
            if (f.size() >= 5 && f[3] == 0xF0 && f[4] == 0xD9) {
                m_address = 0;
                ++m_seen.resets;
            } else if (f.size() >= 5 && f[3] == 0xF1) {
                if (m_address == 0) {
                    m_address = f[4];
                    ++m_seen.addresses;
                    out = {static_cast<std::uint8_t>(m_status.load()),
                           static_cast<std::uint8_t>(m_busy ? 4 : 1)};
                    answer = true;
                }
            }
        } else if (node == m_address && m_address != 0) {
            ++m_seen.frames;
            m_seen.lastFrames.push_back(f);
            if (m_seen.lastFrames.size() > 16)
                m_seen.lastFrames.erase(m_seen.lastFrames.begin());
            answer = true;
            out.push_back(static_cast<std::uint8_t>(m_status.load()));
            bool first = true;
            auto report = [&](std::uint8_t r = 1) {
                out.push_back(first && m_busy ? 4 : r);
                first = false;
            };
            std::size_t p = 3;
            auto arg = [&](std::size_t k) -> std::uint8_t { return p + k < end ? f[p + k] : 0; };
            bool stop = false;
            while (p < end && !stop) {
                const std::uint8_t cmd = f[p];
                switch (cmd) {
                case 0x10:
                    report();
                    out.insert(out.end(), m_id.begin(), m_id.end());
                    out.push_back(0);
                    p += 1;
                    break;
                case 0x11:
                    report();
                    out.push_back(0x13);
                    p += 1;
                    break;
                case 0x12:
                    report();
                    out.push_back(0x30);
                    p += 1;
                    break;
                case 0x13:
                    report();
                    out.push_back(0x10);
                    p += 1;
                    break;
                case 0x14:
                    report();
                    for (std::uint8_t b :
                         {0x01, 0x02, 0x18, 0x00, 0x02, 0x02, 0x00, 0x00, 0x03, 0x08, 0x10, 0x00, 0x07,
                          0x00, 0x10, 0x00, 0x12, 0x06, 0x00, 0x00, 0x13, 0x04, 0x00, 0x00, 0x00})
                        out.push_back(b);
                    p += 1;
                    break;
                case 0x15: {
                    report();
                    std::size_t k = p + 1;
                    std::string text;
                    while (k < end && f[k] != 0)
                        text.push_back(static_cast<char>(f[k++]));
                    m_seen.masterId = text;
                    ++m_seen.masterIds;
                    p = k + 1;
                    break;
                }
                case 0x20: {
                    report();
                    ++m_seen.ticks;
                    const int players = arg(1), bytes = arg(2);
                    out.push_back(m_testsw);
                    for (int pl = 0; pl < players; ++pl)
                        for (int b = 0; b < bytes; ++b) {
                            const std::uint32_t v = pl < 2 ? m_switches[static_cast<std::size_t>(pl)] : 0;
                            const int shift = 8 * (bytes - 1 - b);
                            out.push_back(shift < 32 ? static_cast<std::uint8_t>(v >> shift) : 0);
                        }
                    p += 3;
                    break;
                }
                case 0x21: {
                    report();
                    for (int s = 0; s < arg(1); ++s) {
                        const std::uint16_t c = s < 2 ? m_coin[static_cast<std::size_t>(s)] : 0;
                        const std::uint8_t st = s < 2 ? m_coinStatus[static_cast<std::size_t>(s)] : 0;
                        out.push_back(static_cast<std::uint8_t>((st << 6) | ((c >> 8) & 0x3F)));
                        out.push_back(static_cast<std::uint8_t>(c & 0xFF));
                    }
                    p += 2;
                    break;
                }
                case 0x22:
                    report();
                    for (int c = 0; c < arg(1); ++c) {
                        const std::uint16_t v = c < 8 ? m_analogue[static_cast<std::size_t>(c)] : 0;
                        out.push_back(static_cast<std::uint8_t>(v >> 8));
                        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
                    }
                    p += 2;
                    break;
                case 0x26:
                    report();
                    for (int b = 0; b < arg(1); ++b)
                        out.push_back(0);
                    p += 2;
                    break;
                case 0x30:
                case 0x35: {
                    ++m_seen.coinAdjusts;
                    const int slot = arg(1);
                    const int amount = arg(2) * 256 + arg(3);
                    if (slot >= 1 && slot <= 2) {
                        auto& c = m_coin[static_cast<std::size_t>(slot - 1)];
                        if (cmd == 0x30)
                            c = static_cast<std::uint16_t>(c >= amount ? c - amount : 0);
                        else
                            c = static_cast<std::uint16_t>((c + amount) & 0x3FFF);
                        report();
                    } else {
                        report(2);
                    }
                    p += 4;
                    break;
                }
                case 0x32: {
                    report();
                    const int bytes = arg(1);
                    if (bytes >= 1) {
                        m_seen.gout0 = arg(2);
                        if (m_seen.gout0 & 0x0C)
                            ++m_seen.lampFrames;
                        if (m_seen.gout0 & 0x80)
                            ++m_seen.motorFrames;
                    }
                    p += 2 + static_cast<std::size_t>(bytes);
                    break;
                }
                case 0x33: {
                    report();
                    const int n = arg(1);
                    for (int c = 0; c < n && c < 4; ++c)
                        m_seen.adout[static_cast<std::size_t>(c)] =
                            static_cast<std::uint16_t>(arg(2 + 2 * c) * 256 + arg(3 + 2 * c));
                    p += 2 + 2 * static_cast<std::size_t>(n);
                    break;
                }
                case 0x70:
                    if (arg(1) == 0x18 && arg(2) == 0x50 && arg(3) == 0x4C) {
                        report();
                        ++m_seen.plCommands;
                        p += 6;
                    } else if (arg(1) == 0x03) {
                        report();
                        out.push_back(0x00);
                        p += 2;
                    } else {
                        report(2);
                        stop = true;
                    }
                    break;
                default:
                    // A command this board does not have: status "unknown command".
                    out.assign(1, 2);
                    stop = true;
                    break;
                }
            }
        }
        notify();
    }
    if (answer)
        send(out);
}
