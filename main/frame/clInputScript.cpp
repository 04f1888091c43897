#include "main/frame/clInputScript.h"

#include "main/frame/clMain.h"
#include "main/io/clInputDevice.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

struct stSwitchName {
    const char* name;
    std::uint32_t bits;
};

constexpr stSwitchName kSwitches[] = {
    {"left", 0x1},           {"right", 0x2},      {"up", 0x4},          {"down", 0x8},
    {"start", 0x10},         {"brake", 0x20},     {"view", 0x40},       {"intrude", 0x80},
    {"shot", 0x100},         {"signal", 0x20000}, {"test", 0x20000000}, {"coin", 0x40000000},
    {"service", 0x80000000},
};

bool parseInt(std::string_view word, long long& out) {
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        word.remove_prefix(2);
        base = 16;
    }
    if (word.empty())
        return false;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out, base);
    return ec == std::errc() && end == word.data() + word.size();
}

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The devices whose switches a script presses: device 0 and the first pad.
std::vector<clInputDevice*> scriptedDevices() {
    std::vector<clInputDevice*> devices;
    if (clInputDevice* d = clInputDevice::getInstance(0))
        devices.push_back(d);
    if (clInputDevice* pad = clInputDevice::getInstanceOfType(INPUT_DEVICE_PAD, 0))
        if (std::find(devices.begin(), devices.end(), pad) == devices.end())
            devices.push_back(pad);
    return devices;
}

} // namespace

bool clInputScript::switchBits(std::string_view name, std::uint32_t& bits) {
    bits = 0;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t plus = name.find('+', start);
        const std::string_view one =
            name.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
        long long number = 0;
        bool known = false;
        for (const stSwitchName& s : kSwitches) {
            if (one == s.name) {
                bits |= s.bits;
                known = true;
            }
        }
        if (!known) {
            if (!parseInt(one, number) || number <= 0 || number > 0xFFFFFFFFll)
                return false;
            bits |= static_cast<std::uint32_t>(number);
        }
        if (plus == std::string_view::npos)
            break;
        start = plus + 1;
    }
    return bits != 0;
}

std::unique_ptr<clInputScript> clInputScript::parse(std::string_view text, std::string* why) {
    auto script = std::make_unique<clInputScript>();
    int lineNumber = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        const std::vector<std::string_view> w = words(line);
        if (w.empty() || w[0][0] == '#')
            continue;
        auto refuse = [&](const char* what) {
            if (why)
                *why = "line " + std::to_string(lineNumber) + ": " + what + ": " + std::string(line);
            return nullptr;
        };
        stEvent e;
        long long n = 0;
        if (w.size() < 3 || !parseInt(w[0], n) || n < 0 || n > 0x7FFFFFFF)
            return refuse("expected <frame> switch <name> or <frame> code <code> [<delay>]");
        e.frame = static_cast<int>(n);
        if (w[1] == "switch" && w.size() == 3) {
            e.kind = stEvent::kSwitch;
            if (!switchBits(w[2], e.bits))
                return refuse("unknown switch");
        } else if (w[1] == "code" && w.size() <= 4) {
            e.kind = stEvent::kCode;
            if (!parseInt(w[2], n) || n < -1 || n > 0xFFFF)
                return refuse("bad exit code");
            e.code = static_cast<int>(n);
            if (w.size() == 4) {
                if (!parseInt(w[3], n) || n < 0 || n > 0x7FFFFFFF)
                    return refuse("bad frame delay");
                e.delay = static_cast<int>(n);
            }
        } else {
            return refuse("expected <frame> switch <name> or <frame> code <code> [<delay>]");
        }
        script->m_events.push_back(e);
    }
    std::stable_sort(script->m_events.begin(), script->m_events.end(),
                     [](const stEvent& a, const stEvent& b) { return a.frame < b.frame; });
    return script;
}

std::unique_ptr<clInputScript> clInputScript::load(const std::string& path, std::string* why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (why)
            *why = "cannot read " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), why);
}

void clInputScript::beginFrame(int frame) {
    while (m_next < m_events.size() && m_events[m_next].frame < frame)
        ++m_next;
    for (; m_next < m_events.size() && m_events[m_next].frame == frame; ++m_next) {
        const stEvent& e = m_events[m_next];
        if (e.kind == stEvent::kCode)
            tdSequence::getInstance()->exit(e.code, e.delay);
        else
            m_pressed |= e.bits;
    }
    if (!m_pressed)
        return;
    for (clInputDevice* d : scriptedDevices()) {
        d->m_sw |= m_pressed;
        d->m_trg |= m_pressed;
        d->m_rep |= m_pressed;
    }
}

void clInputScript::endFrame() {
    if (!m_pressed)
        return;
    for (clInputDevice* d : scriptedDevices())
        d->m_sw &= ~m_pressed;
    m_pressed = 0;
}

std::unique_ptr<clScreenLog> clScreenLog::open(const std::string& path) {
    auto log = std::make_unique<clScreenLog>();
    if (path == "-") {
        log->m_file = stdout;
        return log;
    }
    log->m_file = std::fopen(path.c_str(), "w");
    if (!log->m_file)
        return nullptr;
    log->m_owned = true;
    return log;
}

clScreenLog::~clScreenLog() {
    if (m_owned)
        std::fclose(m_file);
}

void clScreenLog::entered(int frame, const char* name) {
    std::fprintf(m_file, "%d %s\n", frame, name ? name : "?");
    std::fflush(m_file);
}
