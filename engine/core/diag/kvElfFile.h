#pragma once

// 32-bit ELF program files in either byte order.

#include <cstdint>

#include "engine/core/diag/kvProgramFile.h"

namespace Zuz::Core {

struct Elf32_Ehdr {
    unsigned char e_ident[16];
    uint16_t e_type;
    uint16_t e_machine;
    uint32_t e_version;
    uint32_t e_entry;
    uint32_t e_phoff;
    uint32_t e_shoff;
    uint32_t e_flags;
    uint16_t e_ehsize;
    uint16_t e_phentsize;
    uint16_t e_phnum;
    uint16_t e_shentsize;
    uint16_t e_shnum;
    uint16_t e_shstrndx;
};

struct Elf32_Shdr {
    uint32_t sh_name;
    uint32_t sh_type;
    uint32_t sh_flags;
    uint32_t sh_addr;
    uint32_t sh_offset;
    uint32_t sh_size;
    uint32_t sh_link;
    uint32_t sh_info;
    uint32_t sh_addralign;
    uint32_t sh_entsize;
};

struct Elf32_Sym {
    uint32_t st_name;
    uint32_t st_value;
    uint32_t st_size;
    unsigned char st_info;
    unsigned char st_other;
    uint16_t st_shndx;
};

class kvElfFile : public kvProgramFile {
    KV_DECLARE_CLASS(kvElfFile)

public:
    static constexpr int kHeaderSize = 52;
    static constexpr int kSectionHeaderSize = 40;
    static constexpr int kSymbolSize = 16;

    void userDestruct() override;
    void reset() override;
    int open(const char* name) override;
    int close() override;
    int loadSymbols() override;
    int loadSymbolTable(kvSymbolTable* table, bool functionsOnly) override;
    int demangle(const char* name, char* out, int outLength, int) override;
    void dumpHeader() override;
    void dumpSectionHeaders() override;
    void dumpSymbols() override;

    Elf32_Shdr* getSectionHeader(int index) const;
    int findSectionHeader(int type, int n) const;
    Elf32_Sym* getSymbol(int index) const;
    void dumpSectionHeader(int index, Elf32_Shdr* header);
    void dumpSymbol(int index, Elf32_Sym* symbol);

    const Elf32_Ehdr& getHeader() const { return _header; }
    int getSectionHeaderCount() const { return _sectionHeaderCount; }
    int getSymbolCount() const { return _symbolCount; }
    // Name texts, empty when the table or the offset is not there.
    const char* getSectionName(uint32_t offset) const;
    const char* getSymbolName(uint32_t offset) const;

    Elf32_Ehdr _header{};
    int _sectionHeaderStringTableSize = 0;
    char* _sectionHeaderStringTable = nullptr;
    int _sectionHeaderCount = 0;
    Elf32_Shdr* _sectionHeaders = nullptr;
    int _symbolStringTableSize = 0;
    char* _symbolStringTable = nullptr;
    int _symbolCount = 0;
    Elf32_Sym* _symbols = nullptr;

private:
    bool swapped() const;
    void freeBlocks();
};

} // namespace Zuz::Core
