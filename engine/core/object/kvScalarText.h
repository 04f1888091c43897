#pragma once

// Text conversion of the scalar field kinds.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/core/object/kvStringRef.h"

namespace Zuz::Core::kvScalarText {

template <class T, class Printed> kvStringRef format(const char* pattern, const void* value) {
    T v;
    std::memcpy(&v, value, sizeof v);
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, pattern, Printed(v));
    return kvStringRef(buffer);
}

template <class T, class Scanned> int scan(const char* pattern, void* value, const char* text) {
    Scanned v{};
    int used = 0;
    if (std::sscanf(text, pattern, &v, &used) < 1 || used == 0)
        return 0;
    const T stored = T(v);
    std::memcpy(value, &stored, sizeof stored);
    return used;
}

struct Bool {
    static constexpr int kAlignment = 1;
    static int read(void* value, const char* text) {
        int n = 0;
        int used = 0;
        bool b;
        if (std::sscanf(text, "%d%n", &n, &used) >= 1 && used > 0) {
            b = n != 0;
            std::memcpy(value, &b, 1);
            return used;
        }
        if (strncasecmp(text, "true", 4) == 0) {
            b = true;
            std::memcpy(value, &b, 1);
            return 4;
        }
        if (strncasecmp(text, "false", 5) == 0) {
            b = false;
            std::memcpy(value, &b, 1);
            return 5;
        }
        return 0;
    }
    static kvStringRef write(const void* value) {
        bool b;
        std::memcpy(&b, value, 1);
        return kvStringRef(b ? "true" : "false");
    }
};

// The low byte is stored even when no number was read.
template <class T, const char* Pattern> struct Byte {
    static constexpr int kAlignment = 1;
    static int read(void* value, const char* text) {
        int n = 0;
        int used = 0;
        if (std::sscanf(text, Pattern, &n, &used) < 1)
            used = 0;
        const T stored = T(n);
        std::memcpy(value, &stored, 1);
        return used;
    }
};
inline constexpr char kSignedPattern[] = "%d%n";
inline constexpr char kUnsignedPattern[] = "%u%n";

struct Char : Byte<char, kSignedPattern> {
    static kvStringRef write(const void* value) { return format<char, int>("%d", value); }
};
struct UnsignedChar : Byte<unsigned char, kUnsignedPattern> {
    static kvStringRef write(const void* value) { return format<unsigned char, unsigned>("%u", value); }
};
struct Short {
    static constexpr int kAlignment = 2;
    static int read(void* value, const char* text) { return scan<int16_t, short>("%hd%n", value, text); }
    static kvStringRef write(const void* value) { return format<int16_t, int>("%hd", value); }
};
// Read and written in the signed form: 65535 shows as -1.
struct UnsignedShort {
    static constexpr int kAlignment = 2;
    static int read(void* value, const char* text) { return scan<uint16_t, short>("%hd%n", value, text); }
    static kvStringRef write(const void* value) { return format<int16_t, int>("%hd", value); }
};
struct Int {
    static constexpr int kAlignment = 4;
    static int read(void* value, const char* text) { return scan<int32_t, int>("%d%n", value, text); }
    static kvStringRef write(const void* value) { return format<int32_t, int>("%d", value); }
};
struct UnsignedInt {
    static constexpr int kAlignment = 4;
    static int read(void* value, const char* text) { return scan<uint32_t, unsigned>("%u%n", value, text); }
    static kvStringRef write(const void* value) { return format<uint32_t, unsigned>("%u", value); }
};
struct Long {
    static constexpr int kAlignment = 4;
    static int read(void* value, const char* text) { return scan<int64_t, long long>("%lld%n", value, text); }
    static kvStringRef write(const void* value) { return format<int64_t, long long>("%lld", value); }
};
struct UnsignedLong {
    static constexpr int kAlignment = 4;
    static int read(void* value, const char* text) {
        return scan<uint64_t, long long>("%lld%n", value, text);
    }
    static kvStringRef write(const void* value) { return format<int64_t, long long>("%lld", value); }
};
struct Float {
    static constexpr int kAlignment = 4;
    static int read(void* value, const char* text) { return scan<float, float>("%f%n", value, text); }
    static kvStringRef write(const void* value) { return format<float, double>("%f", value); }
};
struct Double {
    static constexpr int kAlignment = 4;
    static int read(void* value, const char* text) { return scan<double, double>("%lg%n", value, text); }
    static kvStringRef write(const void* value) { return format<double, double>("%g", value); }
};

} // namespace Zuz::Core::kvScalarText
