#include "main/util/text/TextConvert.h"

#include "tables/sjis/SjisTable.h"

#include <cstdint>
#include <unordered_map>

std::wstring Utf8ToUnicode(const std::string& utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    std::uint32_t pending = 0;
    int expected = 0;
    const auto emit = [&out](std::uint32_t c) {
        if (c == 0xF8F0u)
            c = 0x30FBu;
        out.push_back(static_cast<wchar_t>(c));
    };
    for (const char ch : utf8) {
        const unsigned b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            expected = 0;
            emit(b);
        } else if (b <= 0xBF) {
            if (expected > 0) {
                pending = (pending << 6) | (b & 0x3Fu);
                if (--expected == 0)
                    emit(pending);
            } else {
                emit(0);
            }
        } else if (b <= 0xDF) {
            pending = b & 0x1Fu;
            expected = 1;
        } else if (b <= 0xEF) {
            pending = b & 0x0Fu;
            expected = 2;
        } else if (b <= 0xF7) {
            pending = b & 0x07u;
            expected = 3;
        } else if (b <= 0xFB) {
            pending = b & 0x03u;
            expected = 4;
        } else if (b <= 0xFD) {
            pending = b & 0x01u;
            expected = 5;
        } else if (expected == 0) {
            emit(0); // 0xFE, 0xFF outside a sequence; skipped inside one
        }
    }
    return out;
}

std::string Unicode2Utf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size() * 6);
    for (const wchar_t wc : text) {
        const std::int32_t c = static_cast<std::int32_t>(wc);
        const std::uint32_t u = static_cast<std::uint32_t>(c);
        if (c < 0x80) {
            out.push_back(static_cast<char>(u & 0xFFu));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0u | (u >> 6)));
            out.push_back(static_cast<char>(0x80u | (u & 0x3Fu)));
        } else if (c <= 0xFFFF) {
            out.push_back(static_cast<char>(0xE0u | (u >> 12)));
            out.push_back(static_cast<char>(0x80u | ((u >> 6) & 0x3Fu)));
            out.push_back(static_cast<char>(0x80u | (u & 0x3Fu)));
        } else if (c < (1 << 21)) {
            out.push_back(static_cast<char>(0xF0u | (u >> 18)));
            out.push_back(static_cast<char>(0x80u | ((u >> 12) & 0x3Fu)));
            out.push_back(static_cast<char>(0x80u | ((u >> 6) & 0x3Fu)));
            out.push_back(static_cast<char>(0x80u | (u & 0x3Fu)));
        } else if (c < (1 << 26)) {
            out.push_back(static_cast<char>(0xF8u | (u >> 24)));
            out.push_back(static_cast<char>(0x80u | ((u >> 18) & 0x3Fu)));
            out.push_back(static_cast<char>(0x80u | ((u >> 12) & 0x3Fu)));
            out.push_back(static_cast<char>(0x80u | ((u >> 6) & 0x3Fu)));
            out.push_back(static_cast<char>(0x80u | (u & 0x3Fu)));
        }
    }
    return out;
}

namespace {

// The table's first match for each code point.
const std::unordered_map<std::uint32_t, std::uint16_t>& sjisIndex() {
    static const std::unordered_map<std::uint32_t, std::uint16_t> index = [] {
        std::unordered_map<std::uint32_t, std::uint16_t> m;
        m.reserve(g_sjisTableSize);
        for (unsigned i = 0; i < g_sjisTableSize; ++i)
            m.emplace(g_sjisTable[i].unicode, g_sjisTable[i].sjis);
        return m;
    }();
    return index;
}

} // namespace

std::string Unicode2Sjis(const std::wstring& text) {
    const auto& index = sjisIndex();
    std::string out;
    out.reserve(text.size() * 2);
    for (const wchar_t wc : text) {
        const std::uint32_t c = static_cast<std::uint32_t>(wc);
        const auto it = index.find(c);
        if (it == index.end()) {
            if (static_cast<std::int32_t>(wc) >= 128) {
                out.push_back(static_cast<char>(0x81));
                out.push_back(static_cast<char>(0x40));
            } else {
                out.push_back(' ');
            }
            continue;
        }
        const unsigned code = it->second;
        if (code >= 128)
            out.push_back(static_cast<char>(code >> 8));
        out.push_back(static_cast<char>(code & 0xFFu));
    }
    return out;
}
