#pragma once

// Readers of executable program files: blocks at offsets, symbols into a
// symbol table, a small demangler and printed dumps.

#include <cstdint>

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvObject.h"
#include "engine/core/object/kvStringRef.h"

namespace Zuz::Core {

class kvFile;
class kvSymbolTable;

// Reads no format of its own: its symbol operations fail and its dumps
// print nothing.
class kvProgramFile : public kvObject {
    KV_DECLARE_CLASS(kvProgramFile)

public:
    void userDestruct() override;

    virtual void reset();
    virtual int open(const char* name);
    virtual int close();
    virtual int readBlock(unsigned offset, unsigned length, void** buffer);
    virtual int loadSymbols() { return kFailure; }
    virtual int loadSymbolTable(kvSymbolTable*, bool) { return kFailure; }
    virtual int demangle(const char*, char*, int, int) { return kFailure; }
    virtual void dumpHeader() {}
    virtual void dumpSectionHeaders() {}
    virtual void dumpSymbols() {}

    const char* getFileName() const { return _fileName.c_str(); }
    bool isOpen() const { return _file != nullptr; }

    kvStringRef _fileName;
    kvFile* _file = nullptr;

protected:
    // Prints a message naming the file, closes it and answers failure.
    int failWith(const char* format, unsigned value = 0);
    long long fileSize();
};

} // namespace Zuz::Core
