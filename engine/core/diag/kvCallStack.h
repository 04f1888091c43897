#pragma once

// Call stacks of the diagnostics: a table that stores each stack once, and
// the tracer that captures stacks and turns addresses into locations.
// Stacks are zero-terminated lists of native-width code addresses.

#include <cstdint>
#include <string>

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvObject.h"

namespace Zuz::Core {

class kvSymbolTable;

// 0 when equal up to and including the terminator; at the first difference
// 1 when a's word is smaller or a ended first, -1 otherwise.
int compareCallStacks(const uintptr_t* a, const uintptr_t* b);

class kvCallStackTable : public kvObject {
    KV_DECLARE_CLASS(kvCallStackTable)

public:
    void userDestruct() override;

    virtual int getCount() const;
    virtual int setCount(int n);
    virtual const uintptr_t* get(int index) const;
    virtual int append(const uintptr_t* stack);
    virtual int appendUnique(const uintptr_t* stack);
    virtual int find(const uintptr_t* stack) const;
    virtual unsigned hash(const uintptr_t* stack) const;
    virtual bool addHashCallStack(const uintptr_t* stack, int index);
    virtual void rehash(int size);

    int getCapacity() const { return _capacity; }
    void setCapacity(int n) { _capacity = n; }
    int getHashCapacity() const { return _hashCapacity; }
    void setHashCapacity(int n) { _hashCapacity = n; }
    void activate();
    void deactivate();
    bool isActive() const { return _callStacks->getCapacity() > 0; }
    void reset();
    int getWordCount() const { return _callStacks->getCount(); }

    int _capacity = 0;
    int _hashCapacity = 0;
    kvUnsignedLongList* _callStacks = nullptr;
    kvIntListNoClean* _hashIndex = nullptr;
    KV_FIELD_HANDLES(_capacity, _hashCapacity, _callStacks, _hashIndex)

private:
    const uintptr_t* words() const { return reinterpret_cast<const uintptr_t*>(_callStacks->data()); }
};

// Captures call stacks (the list holds the last one) and resolves addresses
// through the global symbol table.
class kvCallStackTracer : public kvUnsignedLongList {
    KV_DECLARE_CLASS(kvCallStackTracer)

public:
    virtual const uintptr_t* traceCallStack(unsigned maxDepth, unsigned skip);
    virtual bool supportsSymbols() const;
    virtual int ConvertAddressToString(uintptr_t address, const char* format, char* out, int length);
    virtual int ConvertAddressToComponents(uintptr_t address, char* symbol, int symbolLength, int& offset,
                                           char* file, int fileLength, int& line);
    virtual int FormatLocationString(uintptr_t address, const char* symbol, int offset, const char* file,
                                     int line, const char* format, char* out, int length);
    virtual void preExitSetup() {}
    virtual void inExitSetup() {}

    static const char* getDefaultFormat();
    static void setDefaultFormat(const char* format);

    // The symbol table addresses are resolved through (the tracer holds a
    // reference); null when none is installed.
    static kvSymbolTable* getGlobalSymbolTable();
    static void setGlobalSymbolTable(kvSymbolTable* table);
};

class kvStackTrace : public kvObject {
    KV_DECLARE_CLASS(kvStackTrace)
};

// One printf conversion of a caller's format applied to one value. The
// format must hold exactly one conversion of the value's kind (flags, width
// and precision allowed); otherwise the fallback format is used. Integer
// values print at full width whatever length the format names.
enum class kvFormatKind { kSigned, kUnsigned, kChar, kString };
std::string kvFormatValue(const char* format, const char* fallback, kvFormatKind kind, long long number,
                          const char* text);
// Reads a format text between two delimiters starting at p (just past the
// opening one): \n, \r and \t are translated, a backslash with any other
// character drops both. Stops at the closing delimiter (skipped) or the
// end; keeps at most limit characters.
std::string kvReadQuotedFormat(const char*& p, char delimiter, size_t limit);

} // namespace Zuz::Core
