#include "engine/math/kvConvertStringToArray.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Zuz::Math {

namespace {

constexpr int tokenLimit = 512;

bool isBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

const char* skipBlanks(const char* p) {
    while (*p && isBlank(*p))
        ++p;
    return p;
}

char closerFor(char c) {
    switch (c) {
    case '<':
        return '>';
    case '(':
        return ')';
    case '[':
        return ']';
    case '{':
        return '}';
    default:
        return 0;
    }
}

// Scans one number; returns its end, or null when the grammar is violated.
const char* scanNumber(const char* p, bool isFloat) {
    if (!(isDigit(*p) || *p == '-' || (isFloat && *p == '.')))
        return nullptr;
    if (*p == '-')
        ++p;
    if (!isDigit(*p) && !(isFloat && *p == '.'))
        return nullptr;
    while (isDigit(*p))
        ++p;
    if (!isFloat)
        return p;
    if (*p == '.') {
        ++p;
        while (isDigit(*p))
            ++p;
    }
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (!isDigit(*p))
            return nullptr;
        while (isDigit(*p))
            ++p;
    }
    return p;
}

bool store(void* out, int index, int elementSize, bool isFloat, const char* token) {
    unsigned char* slot = static_cast<unsigned char*>(out) + static_cast<size_t>(index) * elementSize;
    if (isFloat) {
        double value;
        if (std::sscanf(token, "%lg", &value) != 1)
            return false;
        if (elementSize == 4) {
            const float f = static_cast<float>(value);
            std::memcpy(slot, &f, sizeof f);
        } else if (elementSize == 8) {
            std::memcpy(slot, &value, sizeof value);
        } else {
            return false;
        }
        return true;
    }
    int value;
    if (std::sscanf(token, "%d", &value) != 1)
        return false;
    switch (elementSize) {
    case 1: {
        const int8_t v = static_cast<int8_t>(value);
        std::memcpy(slot, &v, sizeof v);
        return true;
    }
    case 2: {
        const int16_t v = static_cast<int16_t>(value);
        std::memcpy(slot, &v, sizeof v);
        return true;
    }
    case 4:
        std::memcpy(slot, &value, sizeof value);
        return true;
    case 8: {
        const int64_t v = value;
        std::memcpy(slot, &v, sizeof v);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

int kvConvertStringToArray(const char* text, void* out, int count, int elementSize, bool isFloat) {
    if (!text || !out || count <= 0 || elementSize == 0)
        return 0;
    const char* p = skipBlanks(text);
    const char closer = closerFor(*p);
    if (closer)
        ++p;
    bool commaSeparated = false;
    char token[tokenLimit];
    for (int i = 0; i < count; ++i) {
        p = skipBlanks(p);
        const char* end = scanNumber(p, isFloat);
        if (!end)
            return 0;
        const size_t length = static_cast<size_t>(end - p);
        if (length >= tokenLimit)
            return 0;
        std::memcpy(token, p, length);
        token[length] = 0;
        if (!store(out, i, elementSize, isFloat, token))
            return 0;
        p = skipBlanks(end);
        if (i == count - 1) {
            if (closer) {
                if (*p != closer)
                    return 0;
                ++p;
            }
        } else if (i == 0) {
            if (*p == ',') {
                commaSeparated = true;
                ++p;
            }
        } else if (commaSeparated) {
            if (*p != ',')
                return 0;
            ++p;
        }
    }
    return static_cast<int>(p - text);
}

} // namespace Zuz::Math
