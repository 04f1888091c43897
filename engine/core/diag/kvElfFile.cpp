#include "engine/core/diag/kvElfFile.h"

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <string>

#include "engine/core/diag/kvSymbolTable.h"
#include "engine/core/io/kvOutput.h"
#include "engine/core/object/kvFieldDeclarer.h"

namespace Zuz::Core {

KV_IMPLEMENT_CLASS(kvElfFile, kvProgramFile)
KV_NO_FIELDS(kvElfFile)

namespace {

constexpr int SHT_SYMTAB = 2;
constexpr int SHT_STRTAB = 3;
constexpr unsigned char kHostEncoding = 1; // little-endian

uint16_t swap16(uint16_t v) {
    return uint16_t((v >> 8) | (v << 8));
}
uint32_t swap32(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
uint16_t read16(const unsigned char* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t read32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    kvOutput::toStandardOutVaList(format, args);
    va_end(args);
    kvOutput::flushStandardOut();
}

struct Name {
    uint32_t value;
    const char* text;
};

template <size_t N> const char* nameOf(const Name (&table)[N], uint32_t value) {
    for (const Name& n : table)
        if (n.value == value)
            return n.text;
    return "";
}

const Name kClassNames[] = {{0, "ELFCLASSNONE"}, {1, "ELFCLASS32"}, {2, "ELFCLASS64"}};
const Name kDataNames[] = {{0, "ELFDATANONE"}, {1, "ELFDATA2LSB"}, {2, "ELFDATA2MSB"}};
const Name kTypeNames[] = {{0, "ET_NONE"}, {1, "ET_REL"},         {2, "ET_EXEC"},       {3, "ET_DYN"},
                           {4, "ET_CORE"}, {0xFF00, "ET_LOPROC"}, {0xFFFF, "ET_HIPROC"}};
const Name kMachineNames[] = {{0, "ET_NONE"}, {1, "EM_M32"},  {2, "EM_SPARC"},
                              {3, "EM_386"},  {4, "EM_68K"},  {5, "EM_88K"},
                              {7, "EM_860"},  {8, "EM_MIPS"}, {10, "EM_MIPS_RS4_BE"}};
const Name kSectionTypeNames[] = {{0, "SHT_NULL"},
                                  {1, "SHT_PROGBITS"},
                                  {2, "SHT_SYMTAB"},
                                  {3, "SHT_STRTAB"},
                                  {4, "SHT_RELA"},
                                  {5, "SHT_HASH"},
                                  {6, "SHT_DYNAMIC"},
                                  {7, "SHT_NOTE"},
                                  {8, "SHT_NOBITS"},
                                  {9, "SHT_REL"},
                                  {10, "SHT_SHLIB"},
                                  {11, "SHT_DYNSYM"},
                                  {0x70000000, "SHT_LOPROC"},
                                  {0x7FFFFFFF, "SHT_HIPROC"},
                                  {0x80000000, "SHT_LOUSER"},
                                  {0xFFFFFFFF, "SHT_HIUSER"}};
const Name kFlagNames[] = {{0x1, "SHF_WRITE"}, {0x2, "SHF_ALLOC"}, {0x4, "SHF_EXECINSTR"}};
const Name kBindNames[] = {
    {0, "STB_LOCAL"}, {1, "STB_GLOBAL"}, {2, "STB_WEAK"}, {13, "STB_LOPROC"}, {15, "STB_HIPROC"}};
const Name kSymbolTypeNames[] = {{0, "STT_NOTYPE"}, {1, "STT_OBJECT"},  {2, "STT_FUNC"},   {3, "STT_SECTION"},
                                 {4, "STT_FILE"},   {13, "STT_LOPROC"}, {15, "STT_HIPROC"}};

// Text at offset of a loaded string table, cut at its end.
const char* tableText(const char* table, int size, uint32_t offset, std::string& scratch) {
    if (!table || size <= 0 || offset >= uint32_t(size))
        return "";
    const char* start = table + offset;
    const size_t n = strnlen(start, size_t(size) - offset);
    if (n == size_t(size) - offset) {
        scratch.assign(start, n);
        return scratch.c_str();
    }
    return start;
}

// Writes into a bounded output; everything stops at its end.
struct Out {
    char* out;
    int limit;
    int used = 0;
    void put(const char* text, size_t length) {
        for (size_t i = 0; i < length && used < limit; ++i)
            out[used++] = text[i];
    }
    void put(const char* text) { put(text, std::strlen(text)); }
    void put(const std::string& text) { put(text.data(), text.size()); }
};

// Reads "<length><text>" at p (bounded by end); false when it does not read.
bool readCounted(const char*& p, const char* end, std::string& text) {
    if (p >= end || !std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    size_t n = 0;
    while (p < end && std::isdigit(static_cast<unsigned char>(*p))) {
        n = n * 10 + size_t(*p - '0');
        if (n > size_t(end - p))
            return false;
        ++p;
    }
    if (n == 0 || n > size_t(end - p))
        return false;
    text.assign(p, n);
    p += n;
    return true;
}

void writeQualifier(Out& out, const std::string& qualifier, int depth);

// Template arguments: P counts pointer levels; Qd brings d qualifiers joined
// by "::", then one "*" per pointer level; anything else is skipped.
void writeTemplateArguments(Out& out, const char* p, const char* end, int depth) {
    int pointers = 0;
    while (p < end) {
        const char c = *p;
        if (c == 'P') {
            ++pointers;
            ++p;
        } else if (c == 'Q' && p + 1 < end && p[1] >= '1' && p[1] <= '9') {
            const int count = p[1] - '0';
            p += 2;
            for (int i = 0; i < count; ++i) {
                std::string q;
                if (!readCounted(p, end, q))
                    break;
                if (i > 0)
                    out.put("::");
                writeQualifier(out, q, depth + 1);
            }
            for (; pointers > 0; --pointers)
                out.put("*");
        } else {
            ++p;
        }
    }
}

void writeQualifier(Out& out, const std::string& qualifier, int depth) {
    const size_t open = qualifier.find('<');
    if (open == std::string::npos || depth > 16) {
        out.put(qualifier);
        return;
    }
    out.put(qualifier.data(), open + 1);
    writeTemplateArguments(out, qualifier.data() + open + 1, qualifier.data() + qualifier.size(), depth);
    out.put(">");
}

} // namespace

void kvElfFile::userDestruct() {
    freeBlocks();
    kvProgramFile::userDestruct();
}

bool kvElfFile::swapped() const {
    return _header.e_ident[5] != kHostEncoding;
}

void kvElfFile::freeBlocks() {
    if (_sectionHeaderStringTable)
        free(_sectionHeaderStringTable);
    if (_sectionHeaders)
        free(_sectionHeaders);
    if (_symbolStringTable)
        free(_symbolStringTable);
    if (_symbols)
        free(_symbols);
    _sectionHeaderStringTable = nullptr;
    _sectionHeaders = nullptr;
    _symbolStringTable = nullptr;
    _symbols = nullptr;
}

void kvElfFile::reset() {
    kvProgramFile::reset();
    _header = Elf32_Ehdr{};
    _sectionHeaderStringTableSize = 0;
    _sectionHeaderCount = 0;
    _symbolStringTableSize = 0;
    _symbolCount = 0;
}

int kvElfFile::close() {
    freeBlocks();
    reset();
    return kSuccess;
}

int kvElfFile::open(const char* name) {
    close();
    if (kvProgramFile::open(name) != kSuccess)
        return kFailure;
    unsigned char raw[kHeaderSize];
    void* rawPointer = raw;
    if (readBlock(0, kHeaderSize, &rawPointer) != kSuccess)
        return kFailure;
    std::memcpy(_header.e_ident, raw, 16);
    _header.e_type = read16(raw + 16);
    _header.e_machine = read16(raw + 18);
    _header.e_version = read32(raw + 20);
    _header.e_entry = read32(raw + 24);
    _header.e_phoff = read32(raw + 28);
    _header.e_shoff = read32(raw + 32);
    _header.e_flags = read32(raw + 36);
    _header.e_ehsize = read16(raw + 40);
    _header.e_phentsize = read16(raw + 42);
    _header.e_phnum = read16(raw + 44);
    _header.e_shentsize = read16(raw + 46);
    _header.e_shnum = read16(raw + 48);
    _header.e_shstrndx = read16(raw + 50);
    const bool swap = swapped();
    if (swap) {
        _header.e_type = swap16(_header.e_type);
        _header.e_machine = swap16(_header.e_machine);
        _header.e_version = swap32(_header.e_version);
        _header.e_entry = swap32(_header.e_entry);
        _header.e_phoff = swap32(_header.e_phoff);
        _header.e_shoff = swap32(_header.e_shoff);
        _header.e_flags = swap32(_header.e_flags);
        _header.e_ehsize = swap16(_header.e_ehsize);
        _header.e_phentsize = swap16(_header.e_phentsize);
        _header.e_phnum = swap16(_header.e_phnum);
        _header.e_shentsize = swap16(_header.e_shentsize);
        _header.e_shnum = swap16(_header.e_shnum);
        _header.e_shstrndx = swap16(_header.e_shstrndx);
    }
    if (std::memcmp(_header.e_ident,
                    "\x7f"
                    "ELF",
                    4) != 0)
        return failWith("Invalid file signature: %s\n");
    // Only the 32-bit layout is read; other classes would be misread.
    if (_header.e_ident[4] != 1)
        return failWith("Not a 32-bit ELF file: %s\n");
    if (_header.e_shoff == 0)
        return failWith("No section headers in: %s\n");
    // Entries shorter than a section header would be read past their block.
    if (_header.e_shnum > 0 && _header.e_shentsize < kSectionHeaderSize)
        return failWith("Error reading: %s\n");

    const unsigned stride = _header.e_shentsize;
    const unsigned count = _header.e_shnum;
    void* block = nullptr;
    if (readBlock(_header.e_shoff, stride * count, &block) != kSuccess)
        return kFailure;
    auto* headers = static_cast<Elf32_Shdr*>(malloc(sizeof(Elf32_Shdr) * (count ? count : 1)));
    if (!headers) {
        free(block);
        return failWith("Error allocating buffer size 0x%x in: %s\n", unsigned(sizeof(Elf32_Shdr) * count));
    }
    for (unsigned i = 0; i < count; ++i) {
        const unsigned char* p = static_cast<const unsigned char*>(block) + size_t(i) * stride;
        uint32_t words[10];
        for (int w = 0; w < 10; ++w)
            words[w] = swap ? swap32(read32(p + 4 * w)) : read32(p + 4 * w);
        headers[i] = Elf32_Shdr{words[0], words[1], words[2], words[3], words[4],
                                words[5], words[6], words[7], words[8], words[9]};
    }
    free(block);
    _sectionHeaders = headers;
    _sectionHeaderCount = int(count);

    const Elf32_Shdr* names = _header.e_shstrndx ? getSectionHeader(_header.e_shstrndx) : nullptr;
    if (names && names->sh_type == SHT_STRTAB) {
        void* table = nullptr;
        if (readBlock(names->sh_offset, names->sh_size, &table) != kSuccess)
            return kFailure;
        _sectionHeaderStringTable = static_cast<char*>(table);
        _sectionHeaderStringTableSize = int(names->sh_size);
    }
    return kSuccess;
}

Elf32_Shdr* kvElfFile::getSectionHeader(int index) const {
    return _sectionHeaders && index >= 0 && index < _sectionHeaderCount ? _sectionHeaders + index : nullptr;
}

Elf32_Sym* kvElfFile::getSymbol(int index) const {
    return _symbols && index >= 0 && index < _symbolCount ? _symbols + index : nullptr;
}

int kvElfFile::findSectionHeader(int type, int n) const {
    for (int i = 0; i < _sectionHeaderCount; ++i)
        if (_sectionHeaders[i].sh_type == uint32_t(type) && n-- == 0)
            return i;
    return -1;
}

const char* kvElfFile::getSectionName(uint32_t offset) const {
    static thread_local std::string scratch;
    return tableText(_sectionHeaderStringTable, _sectionHeaderStringTableSize, offset, scratch);
}

const char* kvElfFile::getSymbolName(uint32_t offset) const {
    static thread_local std::string scratch;
    return tableText(_symbolStringTable, _symbolStringTableSize, offset, scratch);
}

int kvElfFile::loadSymbols() {
    if (!isOpen())
        return kFailure;
    const int symbolSection = findSectionHeader(SHT_SYMTAB, 0);
    if (symbolSection < 0)
        return failWith("No symbol section in: %s\n");
    const Elf32_Shdr* strings = nullptr;
    for (const int candidate : {symbolSection + 1, symbolSection - 1, symbolSection + 2}) {
        const Elf32_Shdr* h = getSectionHeader(candidate);
        if (h && h->sh_type == SHT_STRTAB && int(h->sh_size) != _sectionHeaderStringTableSize) {
            strings = h;
            break;
        }
    }
    if (!strings)
        return failWith("Can't find symbol string table in: %s\n");
    const Elf32_Shdr section = *getSectionHeader(symbolSection);
    void* table = nullptr;
    if (readBlock(strings->sh_offset, strings->sh_size, &table) != kSuccess)
        return kFailure;
    if (_symbolStringTable)
        free(_symbolStringTable);
    _symbolStringTable = static_cast<char*>(table);
    _symbolStringTableSize = int(strings->sh_size);

    const unsigned count = section.sh_size / kSymbolSize;
    void* block = nullptr;
    if (readBlock(section.sh_offset, count * kSymbolSize, &block) != kSuccess)
        return kFailure;
    auto* symbols = static_cast<Elf32_Sym*>(malloc(sizeof(Elf32_Sym) * (count ? count : 1)));
    if (!symbols) {
        free(block);
        return failWith("Error allocating buffer size 0x%x in: %s\n", unsigned(sizeof(Elf32_Sym) * count));
    }
    const bool swap = swapped();
    for (unsigned i = 0; i < count; ++i) {
        const unsigned char* p = static_cast<const unsigned char*>(block) + size_t(i) * kSymbolSize;
        Elf32_Sym& s = symbols[i];
        s.st_name = read32(p);
        s.st_value = read32(p + 4);
        s.st_size = read32(p + 8);
        s.st_info = p[12];
        s.st_other = p[13];
        s.st_shndx = read16(p + 14);
        if (swap) {
            s.st_name = swap32(s.st_name);
            s.st_value = swap32(s.st_value);
            s.st_size = swap32(s.st_size);
            s.st_shndx = swap16(s.st_shndx);
        }
    }
    free(block);
    if (_symbols)
        free(_symbols);
    _symbols = symbols;
    _symbolCount = int(count);
    return kSuccess;
}

int kvElfFile::loadSymbolTable(kvSymbolTable* table, bool functionsOnly) {
    if (!table)
        return kFailure;
    if (!_symbols && loadSymbols() != kSuccess)
        return kFailure;
    if (_symbolCount == 0) {
        print("No symbols in: %s", _fileName.c_str());
        return kFailure;
    }
    auto taken = [functionsOnly](const Elf32_Sym& s) {
        return !functionsOnly || (s.st_info < 48 && (s.st_info & 15) == 2);
    };
    auto valid = [](const Elf32_Sym& s) { return s.st_value != 0 && s.st_value != 0xFFFFFFFFu; };
    uint32_t low = 0xFFFFFFFFu, high = 0;
    int validCount = 0;
    for (int i = 0; i < _symbolCount; ++i) {
        const Elf32_Sym& s = _symbols[i];
        if (!taken(s) || !valid(s))
            continue;
        ++validCount;
        if (s.st_value < low)
            low = s.st_value;
        if (s.st_value > high)
            high = s.st_value;
    }
    if (validCount == 0)
        low = high = 0;
    const uintptr_t rangeLow = uintptr_t(low) & ~uintptr_t(1023);
    const uintptr_t rangeHigh = (uintptr_t(high) & ~uintptr_t(1023)) + 1024;
    const int n = functionsOnly ? validCount : _symbolCount;
    table->setCapacity(n);
    table->setHashCapacity(4 * n);
    table->setAddressRange(rangeLow, rangeHigh);
    table->activate();
    char name[256];
    for (int i = 0; i < _symbolCount; ++i) {
        const Elf32_Sym& s = _symbols[i];
        if (!taken(s))
            continue;
        demangle(getSymbolName(s.st_name), name, 255, 0);
        table->append(name, s.st_value, int(s.st_size), nullptr);
    }
    return kSuccess;
}

int kvElfFile::demangle(const char* name, char* out, int outLength, int) {
    if (!name || !out || outLength <= 0)
        return kFailure;
    Out w{out, outLength - 1};
    const char* split = name[0] ? std::strstr(name + 1, "__") : nullptr;
    if (!split) {
        w.put(name);
        out[w.used] = '\0';
        return kSuccess;
    }
    const std::string base(name, size_t(split - name));
    const char* rest = split + 2;
    const char* end = rest + std::strlen(rest);
    std::string last;
    if (rest[0] == 'Q' && rest[1] >= '1' && rest[1] <= '9') {
        const int count = rest[1] - '0';
        const char* p = rest + 2;
        for (int i = 0; i < count; ++i) {
            std::string q;
            if (!readCounted(p, end, q))
                break;
            writeQualifier(w, q, 0);
            w.put("::");
            last = q.substr(0, q.find('<'));
        }
    }
    std::string written = base;
    if (base.compare(0, 2, "__") == 0) {
        static const Name kOperators[] = {{0, "__as"}, {1, "__eq"}, {2, "__ne"}, {3, "__gt"},
                                          {4, "__ge"}, {5, "__lt"}, {6, "__le"}, {7, "__rf"},
                                          {8, "__pt"}, {9, "__ls"}, {10, "__rs"}};
        static const char* const kOperatorTexts[] = {"operator=",  "operator==", "operator!=", "operator>",
                                                     "operator>=", "operator<",  "operator<=", "operator&",
                                                     "operator*",  "operator<<", "operator>>"};
        if (base == "__ct") {
            written = last;
        } else if (base == "__dt") {
            written = "~" + last;
        } else {
            for (const Name& op : kOperators)
                if (base == op.text)
                    written = kOperatorTexts[op.value];
        }
    }
    w.put(written);
    out[w.used] = '\0';
    return kSuccess;
}

void kvElfFile::dumpHeader() {
    const Elf32_Ehdr& h = _header;
    print("    ELF header:\n");
    print("        e_ident[EI_NIDENT]:\n");
    print("            EI_MAG0:    0x%2x\n", h.e_ident[0]);
    print("            EI_MAG1:    '%c'\n", h.e_ident[1]);
    print("            EI_MAG2:    '%c'\n", h.e_ident[2]);
    print("            EI_MAG3:    '%c'\n", h.e_ident[3]);
    print("            EI_CLASS:   %s\n", nameOf(kClassNames, h.e_ident[4]));
    print("            EI_DATA:    %s\n", nameOf(kDataNames, h.e_ident[5]));
    print("            EI_VERSION: %d\n", h.e_ident[6]);
    print("            EI_PAD:\n");
    print("        e_type:\t        %s\n", nameOf(kTypeNames, h.e_type));
    print("        e_machine:      %s\n", nameOf(kMachineNames, h.e_machine));
    print("        e_version:      %d\n", int(h.e_version));
    print("        e_entry:        0x%08x\n", h.e_entry);
    print("        e_phoff:        0x%08x\n", h.e_phoff);
    print("        e_shoff:        0x%08x\n", h.e_shoff);
    print("        e_flags:        0x%08x\n", h.e_flags);
    print("        e_ehsize:       0x%08x\n", h.e_ehsize);
    print("        e_phentsize:    0x%08x\n", h.e_phentsize);
    print("        e_phnum:        0x%08x\n", h.e_phnum);
    print("        e_shentsize:    0x%08x\n", h.e_shentsize);
    print("        e_shnum:        0x%08x\n", h.e_shnum);
    print("        e_shstrndx:     0x%08x\n", h.e_shstrndx);
    print("\n");
}

void kvElfFile::dumpSectionHeaders() {
    print("    Section headers:  %d (0x%x)\n", _sectionHeaderCount, unsigned(_sectionHeaderCount));
    for (int i = 0; i < _sectionHeaderCount; ++i)
        dumpSectionHeader(i, getSectionHeader(i));
}

void kvElfFile::dumpSectionHeader(int index, Elf32_Shdr* h) {
    if (!h)
        return;
    std::string flags;
    for (const Name& f : kFlagNames) {
        if (h->sh_flags & f.value) {
            if (!flags.empty())
                flags += ", ";
            flags += f.text;
        }
    }
    print("    Section header [%d]:\n", index);
    print("        sh_name:\t     0x%x \"%s\"\n", h->sh_name, getSectionName(h->sh_name));
    print("        sh_type:\t     %s\n", nameOf(kSectionTypeNames, h->sh_type));
    print("        sh_flags:        0x%08x (%s)\n", h->sh_flags, flags.c_str());
    print("        sh_addr:         0x%08x\n", h->sh_addr);
    print("        sh_offset:       0x%08x\n", h->sh_offset);
    print("        sh_size:         0x%08x\n", h->sh_size);
    print("        sh_link:         0x%08x\n", h->sh_link);
    print("        sh_info:         0x%08x\n", h->sh_info);
    print("        sh_addralign:    0x%08x\n", h->sh_addralign);
    print("        sh_entsize:      0x%08x\n", h->sh_entsize);
    print("\n");
}

void kvElfFile::dumpSymbols() {
    print("    Symbols:  %d (0x%x)\n", _symbolCount, unsigned(_symbolCount));
    for (int i = 0; i < _symbolCount; ++i)
        dumpSymbol(i, getSymbol(i));
}

void kvElfFile::dumpSymbol(int index, Elf32_Sym* s) {
    if (!s)
        return;
    const Elf32_Shdr* section = getSectionHeader(s->st_shndx);
    print("    Symbol [%d]:\n", index);
    print("        st_name:\t     0x%x \"%s\"\n", s->st_name, getSymbolName(s->st_name));
    print("        st_value:        0x%08x\n", s->st_value);
    print("        st_size:         0x%08x\n", s->st_size);
    print("        st_info:         0x%08x\n", unsigned(s->st_info));
    print("            bind:            %s\n", nameOf(kBindNames, s->st_info >> 4));
    print("            type:            %s\n", nameOf(kSymbolTypeNames, s->st_info & 15));
    print("        st_other:        0x%08x\n", unsigned(s->st_other));
    print("        st_shndx:        0x%08x \"%s\"\n", unsigned(s->st_shndx),
          section ? getSectionName(section->sh_name) : "");
    print("\n");
}

} // namespace Zuz::Core
