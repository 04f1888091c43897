#include "engine/core/object/kvStringObj.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringRefList.h"

namespace Zuz::Core {

const char* const kvStringObj::EMPTY_STRING = "";

KV_IMPLEMENT_CLASS(kvStringObj, kvObject)
KV_FIELDS(kvStringObj) {
    kvMemoryRefMetaField* buffer = KV_FIELD(_buffer, kvMemoryRefMetaField);
    buffer->_memType = kvCharMetaField::getMetaField();
    buffer->_destruct = true;
}
KV_FIELD(_length, kvUnsignedIntMetaField);
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvStringObjList, kvObjectList, kvStringObj)

void kvStringObj::replace(const char* text, uint32_t n) {
    char* fresh = nullptr;
    if (n > 0) {
        fresh = static_cast<char*>(malloc(size_t(n) + 1));
        if (!fresh)
            return;
        std::memcpy(fresh, text, n);
        fresh[n] = 0;
    }
    free(_buffer);
    _buffer = fresh;
    _length = n;
}

void kvStringObj::set(const char* text, uint32_t n) {
    replace(text, text ? n : 0);
}
void kvStringObj::set(const char* text) {
    replace(text, text ? uint32_t(std::strlen(text)) : 0);
}
void kvStringObj::removeAll() {
    replace(nullptr, 0);
}

void kvStringObj::insertBefore(const char* text, uint32_t position, uint32_t n) {
    if (!text || n == 0)
        return;
    if (position > _length)
        position = _length;
    const uint32_t total = _length + n;
    char* fresh = static_cast<char*>(malloc(size_t(total) + 1));
    if (!fresh)
        return;
    std::memcpy(fresh, get(), position);
    std::memcpy(fresh + position, text, n);
    std::memcpy(fresh + position + n, get() + position, _length - position);
    fresh[total] = 0;
    free(_buffer);
    _buffer = fresh;
    _length = total;
}

bool kvStringObj::removeSub(uint32_t start, uint32_t n) {
    if (_length == 0 || start > _length - 1 || uint64_t(start) + n > _length)
        return false;
    const uint32_t total = _length - n;
    char* fresh = nullptr;
    if (total > 0) {
        fresh = static_cast<char*>(malloc(size_t(total) + 1));
        if (!fresh)
            return false;
        std::memcpy(fresh, get(), start);
        std::memcpy(fresh + start, get() + start + n, _length - start - n);
        fresh[total] = 0;
    }
    free(_buffer);
    _buffer = fresh;
    _length = total;
    return true;
}

void kvStringObj::toUpper() {
    for (uint32_t i = 0; i < _length; ++i)
        _buffer[i] = char(std::toupper(static_cast<unsigned char>(_buffer[i])));
}

void kvStringObj::toLower() {
    for (uint32_t i = 0; i < _length; ++i)
        _buffer[i] = char(std::tolower(static_cast<unsigned char>(_buffer[i])));
}

namespace {
bool space(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
} // namespace

void kvStringObj::trimLeadingSpace() {
    uint32_t start = 0;
    while (start < _length && space(get()[start]))
        ++start;
    if (start)
        replace(get() + start, _length - start);
}

void kvStringObj::trimTrailingSpace() {
    uint32_t end = _length;
    while (end > 0 && space(get()[end - 1]))
        --end;
    if (end != _length)
        replace(get(), end);
}

void kvStringObj::trimSpace() {
    trimTrailingSpace();
    trimLeadingSpace();
}

bool kvStringObj::asInt(int& value) const {
    return std::sscanf(get(), " %i ", &value) == 1;
}
bool kvStringObj::asFloat(float& value) const {
    return std::sscanf(get(), " %f ", &value) == 1;
}

bool kvStringObj::asBool(bool& value) const {
    switch (get()[0]) {
    case '0':
    case 'F':
    case 'f':
        value = false;
        return true;
    case '1':
    case 'T':
    case 't':
        value = true;
        return true;
    default:
        return false;
    }
}

void kvStringObj::formatInt(int value, const char* format) {
    printf(format, value);
}
void kvStringObj::formatFloat(float value, const char* format) {
    printf(format, double(value));
}
void kvStringObj::formatBool(bool value, bool upperCase) {
    set(value ? (upperCase ? "TRUE" : "true") : (upperCase ? "FALSE" : "false"));
}

void kvStringObj::printf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vprintf(format, arguments);
    va_end(arguments);
}

void kvStringObj::vprintf(const char* format, va_list arguments) {
    // Cleared first: a formatting error keeps the whole area, which must not
    // carry whatever the stack held before.
    char scratch[2047 + 1] = {};
    const int n = std::vsnprintf(scratch, 2047, format ? format : "", arguments);
    if (n < 0) {
        scratch[2047] = 0;
        replace(scratch, 2047);
        return;
    }
    replace(scratch, uint32_t(n < 2046 ? n : 2046));
}

void kvStringObj::keepFileExtension() {
    if (_length == 0)
        return;
    for (uint32_t i = _length - 1; i >= 1; --i) {
        const char c = get()[i];
        if (c == '.') {
            replace(get() + i, _length - i);
            return;
        }
        if (c == '/' || c == '\\')
            break;
    }
    removeAll();
}

void kvStringObj::keepPathFromFileName() {
    for (uint32_t i = _length ? _length - 1 : 0; i >= 1; --i)
        if (get()[i] == '/' || get()[i] == '\\') {
            replace(get(), i);
            return;
        }
    removeAll();
}

void kvStringObj::removePathFromFileName() {
    for (uint32_t i = _length ? _length - 1 : 0; i >= 1; --i)
        if (get()[i] == '/' || get()[i] == '\\') {
            replace(get() + i + 1, _length - i - 1);
            return;
        }
}

bool kvStringObj::checkFileExtension(const char* text, const char* extension) {
    if (!text || !extension)
        return false;
    const size_t n = std::strlen(text);
    const size_t e = std::strlen(extension);
    if (e == 0 || e > n || strcasecmp(text + n - e, extension) != 0)
        return false;
    if (extension[0] == '.')
        return true;
    return n > e && text[n - e - 1] == '.';
}

void kvStringObj::appendFileExtension(const char* extension) {
    if (!extension || checkFileExtension(extension))
        return;
    if (extension[0] != '.')
        insertBefore(".", _length, 1);
    insertBefore(extension, _length, uint32_t(std::strlen(extension)));
}

void kvStringObj::removeFileExtension(uint32_t extensionLength) {
    if (_length >= extensionLength + 1 && get()[_length - extensionLength - 1] == '.')
        replace(get(), _length - extensionLength - 1);
}

void kvStringObj::tokenize(char separator, kvStringRefList* out) const {
    if (!out)
        return;
    out->setCount(0);
    if (!_buffer)
        return;
    char* copy = strdup(_buffer);
    if (!copy)
        return;
    for (uint32_t i = 0; i < _length; ++i)
        if (copy[i] == separator)
            copy[i] = 0;
    for (uint32_t at = 0; at < _length; at += uint32_t(std::strlen(copy + at)) + 1)
        out->append(copy + at);
    free(copy);
}

void kvStringObj::tokenize(const char* separators, kvStringRefList* out) const {
    if (!out)
        return;
    out->setCount(0);
    if (!_buffer || !separators)
        return;
    char* copy = strdup(_buffer);
    if (!copy)
        return;
    for (uint32_t i = 0; i < _length; ++i)
        if (std::strchr(separators, copy[i]))
            copy[i] = 0;
    for (uint32_t at = 0; at < _length; at += uint32_t(std::strlen(copy + at)) + 1)
        if (copy[at])
            out->append(copy + at);
    free(copy);
}

bool kvStringObj::findToken(const char* separators, const char* token) const {
    kvStringRefList* pieces = kvStringRefList::_instantiate(getMemoryPool());
    if (!pieces)
        return false;
    tokenize(separators, pieces);
    bool found = false;
    for (int i = 0; i < pieces->getCount() && !found; ++i)
        found = token && std::strcmp(pieces->get(i).c_str(), token) == 0;
    pieces->release();
    return found;
}

int kvStringObj::compareI(const char* a, const char* b) {
    return strcasecmp(a, b);
}

int kvStringObj::compareI(const char* a, const char* b, int n) {
    for (int i = 0; i < n; ++i) {
        if (a[i] == 0)
            return -1;
        if (b[i] == 0)
            return 1;
        const signed char x = static_cast<signed char>(lowerCase(a[i]));
        const signed char y = static_cast<signed char>(lowerCase(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

int kvStringObj::contains(const char* text, const char* part, bool ignoreCase) {
    if (!text || !part)
        return -1;
    if (!part[0])
        return text[0] ? 0 : -1;
    for (int i = 0; text[i]; ++i) {
        int j = 0;
        while (part[j] && text[i + j] &&
               (ignoreCase ? lowerCase(text[i + j]) == lowerCase(part[j]) : text[i + j] == part[j]))
            ++j;
        if (!part[j])
            return i;
    }
    return -1;
}

uint32_t kvStringObj::length(const char* text) {
    return text ? uint32_t(std::strlen(text)) : 0;
}

int kvStringObjList::sortedFindByValue(const char* text, TextComparator comparator) const {
    if (!comparator || getCount() == 0)
        return -1;
    int position;
    if (kvDataList::search(
            position, [&](int i) { return comparator(get(i) ? get(i)->get() : "", text) < 0; },
            [&](int i) { return comparator(get(i) ? get(i)->get() : "", text) == 0; }))
        return position;
    return comparator(get(position) ? get(position)->get() : "", text) == 0 ? position : -1;
}

} // namespace Zuz::Core

char* strupr(char* text) {
    for (char* p = text; p && *p; ++p)
        *p = char(std::toupper(static_cast<unsigned char>(*p)));
    return text;
}

char* strlwr(char* text) {
    for (char* p = text; p && *p; ++p)
        *p = char(std::tolower(static_cast<unsigned char>(*p)));
    return text;
}

int stricmp(const char* a, const char* b) {
    return strcasecmp(a, b);
}
int strnicmp(const char* a, const char* b, size_t n) {
    return strncasecmp(a, b, n);
}
