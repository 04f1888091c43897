#pragma once

#include <cstdarg>
#include <cstdint>

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvObject.h"
#include "engine/core/object/kvObjectList.h"

namespace Zuz::Core {

class kvStringRefList;

// The engine's editable string: one zero-terminated text in the object's
// pool, or no buffer for the empty string. Every change builds the new text
// before freeing the old, so input may come from the object's own text.
class kvStringObj : public kvObject {
    KV_DECLARE_CLASS(kvStringObj)

public:
    static const char* const EMPTY_STRING;

    const char* get() const { return _buffer ? _buffer : EMPTY_STRING; }
    uint32_t length() const { return _length; }

    void set(const char* text, uint32_t n);
    void set(const char* text);
    void removeAll();
    void insertBefore(const char* text, uint32_t position, uint32_t n);
    bool removeSub(uint32_t start, uint32_t n);
    void toUpper();
    void toLower();
    void trimSpace();
    void trimLeadingSpace();
    void trimTrailingSpace();
    bool asInt(int& value) const;
    bool asFloat(float& value) const;
    bool asBool(bool& value) const;
    void formatInt(int value, const char* format);
    void formatFloat(float value, const char* format);
    void formatBool(bool value, bool upperCase);
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void vprintf(const char* format, va_list arguments);
    void keepFileExtension();
    void keepPathFromFileName();
    void removePathFromFileName();
    bool checkFileExtension(const char* extension) const { return checkFileExtension(get(), extension); }
    static bool checkFileExtension(const char* text, const char* extension);
    void appendFileExtension(const char* extension);
    void removeFileExtension(uint32_t extensionLength);
    void tokenize(char separator, kvStringRefList* out) const;
    void tokenize(const char* separators, kvStringRefList* out) const;
    bool findToken(const char* separators, const char* token) const;

    static int compareI(const char* a, const char* b);
    static int compareI(const char* a, const char* b, int n);
    static int contains(const char* text, const char* part, bool ignoreCase);
    static bool isUpperCase(char c) { return c >= 'A' && c <= 'Z'; }
    static bool isLowerCase(char c) { return c >= 'a' && c <= 'z'; }
    static char upperCase(char c) { return isLowerCase(c) ? char(c - 'a' + 'A') : c; }
    static char lowerCase(char c) { return isUpperCase(c) ? char(c - 'A' + 'a') : c; }
    static uint32_t length(const char* text);

    char* _buffer = nullptr;
    uint32_t _length = 0;
    KV_FIELD_HANDLES(_buffer, _length)

private:
    // Replaces the text with the n bytes at text (no buffer for n = 0).
    void replace(const char* text, uint32_t n);
};

class kvStringObjList : public kvTObjectList<kvStringObj> {
    KV_DECLARE_CLASS(kvStringObjList)

public:
    using TextComparator = int (*)(const char* element, const char* text);
    int sortedFindByValue(const char* text, TextComparator comparator) const;
};

} // namespace Zuz::Core

char* strupr(char* text);
char* strlwr(char* text);
int stricmp(const char* a, const char* b);
int strnicmp(const char* a, const char* b, size_t n);
