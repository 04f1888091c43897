#include "engine/utils/kvConvertString.h"

#include "engine/math/kvConvertStringToArray.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace Zuz::Utils {

namespace {

constexpr size_t kWordLimit = 255;
constexpr size_t kTextLimit = 511;

template <class T> bool scanComponents(const char* text, T* c, int count, const char* format) {
    if (!text)
        return false;
    switch (count) {
    case 2:
        return std::sscanf(text, format, &c[0], &c[1]) == 2;
    case 3:
        return std::sscanf(text, format, &c[0], &c[1], &c[2]) == 3;
    case 4:
        return std::sscanf(text, format, &c[0], &c[1], &c[2], &c[3]) == 4;
    case 16:
        return std::sscanf(text, format, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7], &c[8], &c[9],
                           &c[10], &c[11], &c[12], &c[13], &c[14], &c[15]) == 16;
    default:
        return false;
    }
}

template <class T> bool convert(const char* text, T* components, int count, const char* format) {
    if (!text)
        return false;
    if (format)
        return scanComponents(text, components, count, format);
    constexpr bool isFloat = !std::is_same_v<T, unsigned char>;
    return Math::kvConvertStringToArray(text, components, count, sizeof(T), isFloat) > 0;
}

bool lookUp(const void* source, const std::string& word, unsigned int& code) {
    const kvStringCodeTable* table = static_cast<const kvStringCodeTable*>(source);
    if (!table)
        return false;
    for (const kvStringCodeTable* r = table; r->name; ++r)
        if (word == r->name) {
            code = r->code;
            return true;
        }
    return false;
}

// The value that the pattern's "%s" stands for; suffixFound is false when a suffix was expected and missing.
std::string extractValue(const char* text, const char* pattern, bool& suffixFound) {
    const char* t = text;
    while (*t && std::isspace(static_cast<unsigned char>(*t)))
        ++t;
    const char* p = pattern ? pattern : "%s";
    while (*t && *p && *t == *p) {
        ++t;
        ++p;
    }
    const char* suffix = p;
    if (p[0] == '%')
        suffix = p[1] == 's' ? p + 2 : p + 1;
    suffixFound = true;
    if (!*suffix)
        return t;
    const char* end = std::strstr(t, suffix);
    if (!end) {
        suffixFound = false;
        return t;
    }
    return std::string(t, end);
}

// A value that starts with a digit is one number, hexadecimal after "0x".
bool readNumber(const std::string& value, unsigned int& out) {
    if (value.compare(0, 2, "0x") == 0) {
        unsigned int v;
        if (std::sscanf(value.c_str(), "0x%x", &v) != 1)
            return false;
        out = v;
        return true;
    }
    int v;
    if (std::sscanf(value.c_str(), "%d", &v) != 1)
        return false;
    out = static_cast<unsigned int>(v);
    return true;
}

std::string formatName(const char* format, const std::string& name) {
    std::string cut = name.substr(0, kTextLimit);
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format ? format : "%s", cut.c_str());
    return buffer;
}

} // namespace

bool kvConvertString(const char* text, Math::kvVec2f& v, const char* format) {
    return convert(text, &v.x, 2, format);
}
bool kvConvertString(const char* text, Math::kvVec2d& v, const char* format) {
    return convert(text, &v.x, 2, format);
}
bool kvConvertString(const char* text, Math::kvVec3f& v, const char* format) {
    return convert(text, &v.x, 3, format);
}
bool kvConvertString(const char* text, Math::kvVec3d& v, const char* format) {
    return convert(text, &v.x, 3, format);
}
bool kvConvertString(const char* text, Math::kvVec3uc& v, const char* format) {
    return convert(text, &v.x, 3, format);
}
bool kvConvertString(const char* text, Math::kvVec4f& v, const char* format) {
    return convert(text, &v.x, 4, format);
}
bool kvConvertString(const char* text, Math::kvVec4d& v, const char* format) {
    return convert(text, &v.x, 4, format);
}
bool kvConvertString(const char* text, Math::kvVec4uc& v, const char* format) {
    return convert(text, &v.x, 4, format);
}
bool kvConvertString(const char* text, Math::kvMatrix44f& m, const char* format) {
    return convert(text, m.m, 16, format);
}
bool kvConvertString(const char* text, Math::kvMatrix44d& m, const char* format) {
    return convert(text, m.m, 16, format);
}

bool kvConvertStringToCode(const char* text, unsigned int& code, const kvStringCodeTable* table,
                           const char* pattern) {
    return Text::convertCode(text, code, &lookUp, table, pattern);
}

bool kvConvertStringToFlags(const char* text, unsigned int& flags, const kvStringCodeTable* table,
                            const char* pattern) {
    return Text::convertFlags(text, flags, &lookUp, table, pattern);
}

bool Text::convertCode(const char* text, unsigned int& code, NameLookup lookUp, const void* table,
                       const char* pattern) {
    if (!text)
        return false;
    bool suffixFound;
    const std::string value = extractValue(text, pattern, suffixFound);
    if (!suffixFound)
        return false;
    if (!value.empty() && std::isdigit(static_cast<unsigned char>(value[0])))
        return readNumber(value, code);
    size_t end = 0;
    while (end < value.size() && !std::isspace(static_cast<unsigned char>(value[end])))
        ++end;
    if (end == 0)
        return false;
    return lookUp(table, value.substr(0, std::min(end, kWordLimit)), code);
}

bool Text::convertFlags(const char* text, unsigned int& flags, NameLookup lookUp, const void* table,
                        const char* pattern) {
    if (!text)
        return false;
    bool result;
    const std::string value = extractValue(text, pattern, result);
    if (!value.empty() && std::isdigit(static_cast<unsigned char>(value[0]))) {
        unsigned int number;
        if (readNumber(value, number)) {
            flags = number;
            return true;
        }
        flags = 0;
        return result;
    }
    unsigned int collected = 0;
    size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && std::isspace(static_cast<unsigned char>(value[i])))
            ++i;
        const size_t start = i;
        while (i < value.size() && !std::isspace(static_cast<unsigned char>(value[i])))
            ++i;
        if (i == start)
            break;
        unsigned int code;
        if (lookUp(table, value.substr(start, std::min(i - start, kWordLimit)), code))
            collected |= code;
        else
            result = false;
    }
    flags = collected;
    return result;
}

namespace Text {

std::string format(const char* format, const double* c, int count) {
    char buffer[2048];
    int n = -1;
    switch (count) {
    case 2:
        n = std::snprintf(buffer, sizeof buffer, format, c[0], c[1]);
        break;
    case 3:
        n = std::snprintf(buffer, sizeof buffer, format, c[0], c[1], c[2]);
        break;
    case 4:
        n = std::snprintf(buffer, sizeof buffer, format, c[0], c[1], c[2], c[3]);
        break;
    case 6:
        n = std::snprintf(buffer, sizeof buffer, format, c[0], c[1], c[2], c[3], c[4], c[5]);
        break;
    case 16:
        n = std::snprintf(buffer, sizeof buffer, format, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8],
                          c[9], c[10], c[11], c[12], c[13], c[14], c[15]);
        break;
    default:
        break;
    }
    return n < 0 ? std::string() : std::string(buffer);
}

std::string format(const char* format, const unsigned char* c, int count) {
    char buffer[256];
    int n = -1;
    if (count == 3)
        n = std::snprintf(buffer, sizeof buffer, format, int(c[0]), int(c[1]), int(c[2]));
    else if (count == 4)
        n = std::snprintf(buffer, sizeof buffer, format, int(c[0]), int(c[1]), int(c[2]), int(c[3]));
    return n < 0 ? std::string() : std::string(buffer);
}

std::string codeName(int code, const kvStringCodeTable* table, const char* format) {
    std::string name;
    if (table)
        for (const kvStringCodeTable* r = table; r->name; ++r)
            if (r->code == static_cast<uint32_t>(code)) {
                name = r->name;
                break;
            }
    return formatName(format, name);
}

std::string flagNames(unsigned int flags, const kvStringCodeTable* table, const char* format) {
    std::string names;
    if (table)
        for (const kvStringCodeTable* r = table; r->name; ++r)
            if (r->code & flags) {
                if (!names.empty())
                    names += ' ';
                names += r->name;
            }
    return formatName(format, names);
}

} // namespace Text

} // namespace Zuz::Utils
