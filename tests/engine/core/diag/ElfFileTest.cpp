#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "DiagFixture.h"
#include "engine/core/diag/kvElfFile.h"
#include "engine/core/diag/kvSymbolTable.h"
#include "tests/support/Programs.h"
#include "tests/support/TempFolder.h"

using namespace Zuz;
using namespace Zuz::Core;

namespace {

const char* const kSampleSource = "int counter;\n"
                                  "static int twice(int v) { return v * 2; }\n"
                                  "int add_one(int v) { counter += v; return twice(v) + 1; }\n"
                                  "void _start(void) { add_one(3); for (;;) {} }\n";

std::vector<unsigned char> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

uint32_t get32(const std::vector<unsigned char>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
uint16_t get16(const std::vector<unsigned char>& b, size_t at) {
    return uint16_t(b[at] | (b[at + 1] << 8));
}
void flip(std::vector<unsigned char>& b, size_t at, int n) {
    for (int i = 0; i < n / 2; ++i)
        std::swap(b[at + i], b[at + n - 1 - i]);
}

// The same little-endian 32-bit file in big-endian order.
std::vector<unsigned char> bigEndianTwin(std::vector<unsigned char> b) {
    const uint32_t shoff = get32(b, 32);
    const uint16_t shentsize = get16(b, 46), shnum = get16(b, 48);
    for (size_t i = 0; i < shnum; ++i) {
        const size_t h = shoff + i * shentsize;
        if (get32(b, h + 4) == 2) { // the symbol table's own fields
            const uint32_t off = get32(b, h + 16), size = get32(b, h + 20);
            for (size_t s = off; s + 16 <= size_t(off) + size; s += 16) {
                flip(b, s, 4);
                flip(b, s + 4, 4);
                flip(b, s + 8, 4);
                flip(b, s + 14, 2);
            }
        }
    }
    for (size_t i = 0; i < shnum; ++i)
        for (int w = 0; w < 10; ++w)
            flip(b, shoff + i * shentsize + 4 * w, 4);
    const int sizes[] = {2, 2, 4, 4, 4, 4, 4, 2, 2, 2, 2, 2, 2};
    size_t at = 16;
    for (int s : sizes) {
        flip(b, at, s);
        at += size_t(s);
    }
    b[5] = 2;
    return b;
}

class ElfFileTest : public DiagEngineTest {
protected:
    static void SetUpTestSuite() {
        _scratch.emplace("diag-elf");
        _folder = _scratch->path();
        const std::string source = _folder + "/sample.c";
        std::ofstream(source) << kSampleSource;
        _object = _folder + "/sample.o";
        _program = _folder + "/sample";
        _built =
            zz::test::runProgram({"gcc", "-m32", "-O0", "-fno-pic", "-fno-asynchronous-unwind-tables", "-c",
                                  source, "-o", _object})
                    .status == 0 &&
            zz::test::runProgram({"ld", "-m", "elf_i386", "-e", "_start", _object, "-o", _program}).status ==
                0;
    }
    void SetUp() override {
        DiagEngineTest::SetUp();
        if (!_built)
            GTEST_SKIP() << "no 32-bit compiler and linker on this machine";
        _elf = kvElfFile::_instantiate();
        ASSERT_NE(_elf, nullptr);
    }
    void TearDown() override {
        if (_elf)
            _elf->release();
        DiagEngineTest::TearDown();
    }
    // nm's view of the program: name -> (address, type letter).
    static std::map<std::string, std::pair<uint32_t, char>> nmSymbols(const std::string& path) {
        std::map<std::string, std::pair<uint32_t, char>> out;
        std::istringstream lines(zz::test::runProgram({"nm", path}).output);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string address, type, name;
            if (words >> address >> type >> name)
                out[name] = {uint32_t(std::stoul(address, nullptr, 16)), type[0]};
        }
        return out;
    }

    static void TearDownTestSuite() { _scratch.reset(); }
    static inline std::optional<zz::test::TempFolder> _scratch;
    static inline std::string _folder, _object, _program;
    static inline bool _built = false;
    kvElfFile* _elf = nullptr;
};

TEST_F(ElfFileTest, ReadsHeaderAndSectionsOfAProgram) {
    ASSERT_EQ(_elf->open(_program.c_str()), kSuccess);
    const Elf32_Ehdr& h = _elf->getHeader();
    EXPECT_EQ(h.e_type, 2);    // executable
    EXPECT_EQ(h.e_machine, 3); // 386
    const std::vector<unsigned char> bytes = readAll(_program);
    EXPECT_EQ(h.e_shnum, get16(bytes, 48));
    EXPECT_EQ(h.e_entry, nmSymbols(_program)["_start"].first);
    const int text = [&] {
        for (int i = 0; i < _elf->getSectionHeaderCount(); ++i)
            if (std::string(_elf->getSectionName(_elf->getSectionHeader(i)->sh_name)) == ".text")
                return i;
        return -1;
    }();
    ASSERT_GE(text, 0);
    EXPECT_EQ(_elf->getSectionHeader(text)->sh_flags & 6u, 6u);
    EXPECT_EQ(_elf->getSectionHeader(_elf->getSectionHeaderCount()), nullptr);
    EXPECT_EQ(_elf->getSectionHeader(-1), nullptr);
    EXPECT_EQ(_elf->findSectionHeader(2, 0), _elf->findSectionHeader(2, 0));
    EXPECT_EQ(_elf->findSectionHeader(2, 1), -1);

    ::testing::internal::CaptureStdout();
    _elf->dumpSectionHeader(text, _elf->getSectionHeader(text));
    const std::string dump = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(dump.find("sh_flags:        0x00000006 (SHF_ALLOC, SHF_EXECINSTR)\n"), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("\".text\""), std::string::npos);
    ::testing::internal::CaptureStdout();
    _elf->dumpHeader();
    const std::string header = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(header.find("            EI_CLASS:   ELFCLASS32\n"), std::string::npos) << header;
    EXPECT_NE(header.find("        e_type:\t        ET_EXEC\n"), std::string::npos);
    EXPECT_NE(header.find("        e_machine:      EM_386\n"), std::string::npos);
    EXPECT_EQ(_elf->close(), kSuccess);
    EXPECT_FALSE(_elf->isOpen());
}

TEST_F(ElfFileTest, FunctionSymbolsFillASymbolTable) {
    ASSERT_EQ(_elf->open(_program.c_str()), kSuccess);
    kvSymbolTable* table = kvSymbolTable::_instantiate();
    ASSERT_EQ(_elf->loadSymbolTable(table, true), kSuccess);
    const auto nm = nmSymbols(_program);
    uint32_t low = ~0u, high = 0;
    int functions = 0;
    for (const auto& [name, at] : nm) {
        if (at.second != 'T' && at.second != 't')
            continue;
        ++functions;
        low = std::min(low, at.first);
        high = std::max(high, at.first);
        char found[64];
        uintptr_t start = 0;
        int size = 0, line = 0;
        ASSERT_EQ(table->find(at.first + 1, found, sizeof found, start, size, nullptr, 0, line), kSuccess)
            << name;
        EXPECT_EQ(std::string(found), name);
        EXPECT_EQ(start, at.first);
    }
    EXPECT_EQ(functions, 3);
    EXPECT_EQ(table->getCount(), 3); // the variable and the file and section symbols are left out
    EXPECT_EQ(table->getLowAddress(), low & ~1023u);
    EXPECT_EQ(table->getHighAddress(), (high & ~1023u) + 1024);
    EXPECT_EQ(table->find(nm.at("counter").first), -1);
    table->release();

    table = kvSymbolTable::_instantiate();
    ASSERT_EQ(_elf->loadSymbolTable(table, false), kSuccess);
    EXPECT_EQ(table->getCount(), _elf->getSymbolCount());
    table->release();
}

TEST_F(ElfFileTest, BigEndianTwinReadsTheSame) {
    const std::string twinPath = _folder + "/sample.be";
    writeAll(twinPath, bigEndianTwin(readAll(_program)));
    kvElfFile* twin = kvElfFile::_instantiate();
    ASSERT_EQ(_elf->open(_program.c_str()), kSuccess);
    ASSERT_EQ(twin->open(twinPath.c_str()), kSuccess);
    const Elf32_Ehdr& a = _elf->getHeader();
    const Elf32_Ehdr& b = twin->getHeader();
    EXPECT_EQ(a.e_entry, b.e_entry);
    EXPECT_EQ(a.e_shoff, b.e_shoff);
    EXPECT_EQ(a.e_shnum, b.e_shnum);
    EXPECT_EQ(a.e_shstrndx, b.e_shstrndx);
    EXPECT_EQ(a.e_machine, b.e_machine);
    for (int i = 0; i < _elf->getSectionHeaderCount(); ++i)
        EXPECT_EQ(std::memcmp(_elf->getSectionHeader(i), twin->getSectionHeader(i), sizeof(Elf32_Shdr)), 0)
            << i;
    ASSERT_EQ(_elf->loadSymbols(), kSuccess);
    ASSERT_EQ(twin->loadSymbols(), kSuccess);
    ASSERT_EQ(_elf->getSymbolCount(), twin->getSymbolCount());
    for (int i = 0; i < _elf->getSymbolCount(); ++i) {
        EXPECT_EQ(std::memcmp(_elf->getSymbol(i), twin->getSymbol(i), sizeof(Elf32_Sym)), 0) << i;
        EXPECT_STREQ(_elf->getSymbolName(_elf->getSymbol(i)->st_name),
                     twin->getSymbolName(twin->getSymbol(i)->st_name));
    }
    twin->release();
}

TEST_F(ElfFileTest, RefusedFilesSayWhyAndClose) {
    const std::string text = _folder + "/notelf";
    std::ofstream(text) << "This is plainly not a program file at all, but it is long enough.\n";
    const std::string stripped = _folder + "/stripped";
    ASSERT_EQ(zz::test::runProgram({"objcopy", "--strip-all", _program, stripped}).status, 0);
    std::vector<unsigned char> cut = readAll(_program);
    cut.resize(get32(cut, 32) + 20); // the section headers run past the end
    const std::string truncated = _folder + "/truncated";
    writeAll(truncated, cut);

    const struct {
        std::string path;
        bool opens;
        std::string message;
    } cases[] = {
        {text, false, "Invalid file signature: " + text + "\n"},
        {"/bin/true", false, "Not a 32-bit ELF file: /bin/true\n"},
        {_folder + "/absent", false, "Unable to open: " + _folder + "/absent\n"},
        {truncated, false, "Error reading: " + truncated + "\n"},
        {stripped, true, "No symbol section in: " + stripped + "\n"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStdout();
        const int opened = _elf->open(c.path.c_str());
        const int loaded = opened == kSuccess ? _elf->loadSymbols() : kFailure;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(opened == kSuccess, c.opens) << c.path;
        EXPECT_EQ(loaded, kFailure);
        EXPECT_FALSE(_elf->isOpen()) << c.path;
        EXPECT_EQ(_elf->getSectionHeader(0), nullptr);
    }
    // The object can be opened again after a failure.
    EXPECT_EQ(_elf->open(_object.c_str()), kSuccess);
    EXPECT_EQ(_elf->loadSymbols(), kSuccess);
}

TEST_F(ElfFileTest, Demangles) {
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"__ct__Q23Foo3Bar", "Foo::Bar::Bar"},
        {"__dt__Q23Foo3Bar", "Foo::Bar::~Bar"},
        {"get__Q23Foo3BarFv", "Foo::Bar::get"},
        {"get__3FooFv", "get"},
        {"__eq__Q23Foo3BarFRC3Bar", "Foo::Bar::operator=="},
        {"__ls__Q13OutFi", "Out::operator<<"},
        {"plain_name", "plain_name"},
        {"_leading", "_leading"},
        {"size__Q29Container12Box<PQ21A1B>Fv", "Container::Box<A::B*>::size"},
        {"f__Q53a", "f"}, // qualifier lengths past the end stop the list
        {"f__Q299999999999a", "f"},
    };
    for (const auto& c : cases) {
        char out[64];
        ASSERT_EQ(_elf->demangle(c.name, out, sizeof out, 0), kSuccess) << c.name;
        EXPECT_STREQ(out, c.expected) << c.name;
    }
    char small[6];
    ASSERT_EQ(_elf->demangle("get__Q23Foo3BarFv", small, sizeof small, 0), kSuccess);
    EXPECT_STREQ(small, "Foo::");
}

TEST_F(ElfFileTest, ProgramFileBaseReadsNoFormat) {
    kvProgramFile* file = kvProgramFile::_instantiate();
    ASSERT_EQ(file->open(_program.c_str()), kSuccess);
    void* block = nullptr;
    ASSERT_EQ(file->readBlock(1, 3, &block), kSuccess);
    EXPECT_EQ(std::memcmp(block, "ELF", 3), 0);
    file->free(block);
    EXPECT_EQ(file->loadSymbols(), kFailure);
    char out[8];
    EXPECT_EQ(file->demangle("a__b", out, sizeof out, 0), kFailure);
    ::testing::internal::CaptureStdout();
    block = nullptr;
    EXPECT_EQ(file->readBlock(0x7FFFFFF0u, 64, &block), kFailure);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error reading: " + _program + "\n");
    EXPECT_FALSE(file->isOpen());
    file->release();
}

} // namespace
