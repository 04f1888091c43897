// Any bytes as an ELF file: the reader refuses or reads them, never reading
// out of bounds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/ark/kvArkCore.h"
#include "engine/core/diag/kvElfFile.h"
#include "engine/core/diag/kvSymbolTable.h"
#include "engine/core/io/kvOutput.h"

using namespace Zuz::Core;

static std::string gPath;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kvRefKelvane(kKelvaneVersion);
    kvOutput::_PrintfForStdOut = false;
    gPath = "/tmp/fuzz_elf_" + std::to_string(getpid()) + ".bin";
    std::atexit([] { std::remove(gPath.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (FILE* f = std::fopen(gPath.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    kvElfFile* elf = kvElfFile::_instantiate();
    if (elf->open(gPath.c_str()) == Zuz::kSuccess) {
        elf->dumpHeader();
        elf->dumpSectionHeaders();
        kvSymbolTable* table = kvSymbolTable::_instantiate();
        if (elf->loadSymbolTable(table, size % 2 == 0) == Zuz::kSuccess) {
            elf->dumpSymbols();
            table->find(uintptr_t(size) * 4096);
        }
        table->release();
    }
    const std::string name(reinterpret_cast<const char*>(data), size);
    char out[64];
    elf->demangle(name.c_str(), out, sizeof out, 0);
    elf->release();
    return 0;
}
