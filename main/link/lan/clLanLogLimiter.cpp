#include "main/link/lan/clLanLogLimiter.h"

#include <cstdio>

clLanLogLimiter::clLanLogLimiter(std::chrono::milliseconds interval, tdClock clock)
    : m_interval(interval), m_clock(std::move(clock)) {}

clLanLogLimiter::tdTime clLanLogLimiter::now() const {
    return m_clock ? m_clock() : std::chrono::steady_clock::now();
}

int clLanLogLimiter::findReason(std::string_view reason, tdTime t) {
    int freeIndex = -1;
    int staleIndex = -1;
    for (int i = 0; i < kReasons; ++i) {
        stReason& r = m_reasons[static_cast<std::size_t>(i)];
        if (!r.used) {
            if (freeIndex < 0)
                freeIndex = i;
            continue;
        }
        if (r.name == reason) {
            if (t - r.windowStart >= m_interval) {
                r.windowStart = t;
                r.senders = 0;
            }
            return i;
        }
        if (staleIndex < 0 && r.held == 0 && t - r.windowStart >= m_interval)
            staleIndex = i;
    }
    const int index = freeIndex >= 0 ? freeIndex : staleIndex;
    if (index < 0)
        return -1;
    // A reason taken over drops the slots that still name it.
    for (stSlot& slot : m_slots)
        if (slot.used && slot.reason == index)
            slot.used = false;
    stReason& r = m_reasons[static_cast<std::size_t>(index)];
    r.name.assign(reason);
    r.used = true;
    r.windowStart = t;
    r.senders = 0;
    r.held = 0;
    return index;
}

bool clLanLogLimiter::admit(std::string_view reason, std::uint32_t sender, std::uint64_t& held) {
    held = 0;
    boost::unique_lock<boost::mutex> lock(m_mutex);
    const tdTime t = now();
    const int ri = findReason(reason, t);
    if (ri < 0)
        return false; // every reason is busy: the table bounds the volume
    stReason& r = m_reasons[static_cast<std::size_t>(ri)];

    stSlot* expired = nullptr;
    stSlot* freeSlot = nullptr;
    for (stSlot& slot : m_slots) {
        if (!slot.used) {
            if (freeSlot == nullptr)
                freeSlot = &slot;
            continue;
        }
        if (slot.reason == ri && slot.sender == sender) {
            if (t - slot.last < m_interval) {
                ++slot.held;
                return false;
            }
            held = slot.held + r.held;
            slot.held = 0;
            r.held = 0;
            slot.last = t;
            return true;
        }
        if (t - slot.last >= m_interval && (expired == nullptr || slot.last < expired->last))
            expired = &slot;
    }
    stSlot* slot = freeSlot != nullptr ? freeSlot : expired;
    if (r.senders >= kSendersPerReason || slot == nullptr) {
        ++r.held;
        return false;
    }
    if (slot->used && slot->held != 0) {
        // What the slot's previous sender still had held back goes with its reason.
        m_reasons[static_cast<std::size_t>(slot->reason)].held += slot->held;
    }
    ++r.senders;
    slot->used = true;
    slot->reason = ri;
    slot->sender = sender;
    slot->last = t;
    slot->held = 0;
    held = r.held;
    r.held = 0;
    return true;
}

void clLanLogLimiter::setInterval(std::chrono::milliseconds interval) {
    boost::unique_lock<boost::mutex> lock(m_mutex);
    m_interval = interval;
}

std::string clLanLogLimiter::heldNote(std::uint64_t held) {
    if (held == 0)
        return {};
    return " (" + std::to_string(held) + " more held back)";
}

namespace nsLanText {

std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u >= 0x20 && u < 0x7F) {
                out += c;
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", u);
                out += hex;
            }
        }
    }
    return out;
}

} // namespace nsLanText
