#pragma once

// Internals of the scene-file writer, shared by its files: the state of one write and the
// small tables it builds before streaming the file.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/base/kvReplaceFile.h"
#include "engine/core/io/kvKVBFile.h"

namespace Zuz::Core {

namespace kvbWrite {

inline size_t roundUp4(size_t n) {
    return (n + 3) & ~size_t(3);
}

// A small table built whole, words and shorts in the file's byte order.
struct Table {
    std::vector<uint8_t> bytes;
    bool swap = false;

    void word(uint32_t v) {
        if (swap)
            v = __builtin_bswap32(v);
        put(&v, 4);
    }
    void half(uint16_t v) {
        if (swap)
            v = __builtin_bswap16(v);
        put(&v, 2);
    }
    // n bytes of s, NUL-padded when s is shorter.
    void text(const char* s, size_t n) {
        const size_t at = bytes.size();
        bytes.resize(at + n, 0);
        if (s)
            std::memcpy(bytes.data() + at, s, std::min(n, std::strlen(s)));
    }
    void put(const void* p, size_t n) {
        const size_t at = bytes.size();
        bytes.resize(at + n);
        std::memcpy(bytes.data() + at, p, n);
    }
};

} // namespace kvbWrite

struct kvKVBFile::WriteState {
    // The classes of the file, in table order (counted).
    __internalObjectList* classes = nullptr;
    kvbWrite::Table metaObjects, metaFields, alignments, externals, poolNames;
    // Shared entries: the unique entries in record order, and each slot's record.
    std::vector<kvDirEntry*> uniques;
    std::vector<int32_t> uniqueOf;
    // Strings the string table was written with; the table must not grow afterwards.
    int stringCount = -1;
    long long stringTableSize = 0;
    // Where the bytes go when the writer opened the file itself.
    kvFileReplacement replacement;
    // Bytes handed to the file so far (the buffer's content not included).
    long long flushed = 0;
};

} // namespace Zuz::Core
