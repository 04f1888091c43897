#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvMemoryFile.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/io/kvReportHandler.h"
#include "engine/core/object/kvStringObj.h"
#include "engine/core/object/kvStringRef.h"
#include "engine/core/object/kvStringRefList.h"

#include <gtest/gtest.h>

#include "SysEngine.h"
#include "tests/support/TempFolder.h"

#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Zuz::Core;
namespace fs = std::filesystem;

namespace {

class RegistryTest : public SysEngineTest {
protected:
    void SetUp() override {
        SysEngineTest::SetUp();
        _registry.adopt(kvRegistry::_instantiate());
        ASSERT_TRUE(_registry);
        _old = fs::current_path();
        fs::current_path(_dir);
        kvFile::setSearchPath(nullptr);
        unsetenv("KV_ROOT");
    }
    void TearDown() override {
        kvMemoryFile::removeAllMemoryFiles();
        fs::current_path(_old);
        _registry = nullptr;
        SysEngineTest::TearDown();
    }
    static void write(const fs::path& path, const std::string& text) {
        if (path.has_parent_path())
            fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // Parses text as the whole ini file.
    void parse(const std::string& text) {
        write("test.ini", text);
        ASSERT_TRUE(_registry->load("test.ini", nullptr));
    }
    std::string text(int section, const char* key) {
        std::string out;
        EXPECT_TRUE(_registry->getValue(section, key, out, "<absent>", false)) << key;
        return out;
    }
    bool has(int section, const char* key) { return _registry->findValue(section, key, false) != nullptr; }

    fs::path _old;
    zz::test::TempFolder _scratch{"kv_registry"};
    fs::path _dir = _scratch.path();
    kvSmartPointer<kvRegistry> _registry;
};

std::string textOf(kvRegistry* registry, int section, const char* key) {
    std::string out;
    registry->getValue(section, key, out, "<absent>", false);
    return out;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Stand-in for the object model's enumeration description.
struct TestEnum {
    struct Entry {
        const char* name;
        int value;
    };
    std::vector<Entry> entries;
    int getEnumValue(const char* name, int& value) const {
        for (const Entry& e : entries)
            if (std::string(e.name) == name) {
                value = e.value;
                return Zuz::kSuccess;
            }
        return Zuz::kFailure;
    }
    const char* getEnumName(int value) const {
        for (const Entry& e : entries)
            if (e.value == value)
                return e.name;
        return nullptr;
    }
    int getEnumCount() const { return int(entries.size()); }
    const char* getIndexedEnumName(int i) const { return entries[size_t(i)].name; }
    int getIndexedEnumValue(int i) const { return entries[size_t(i)].value; }
};

} // namespace

TEST_F(RegistryTest, SectionsCommentsAndContinuations) {
    parse("stray = dropped\n"
          "; a comment line\n"
          "[Core]\n"
          "  spaced   =   value with blanks   \n"
          "cut = before;after\n"
          "slashes = a/b//c\n"
          "long = first \\\n"
          "       second\n"
          "noequals\n"
          "= novalue\n"
          "empty =\n"
          "Key = upper\n"
          "key = lower\n"
          "[ core ] trailing text\n"
          "again = 1\n"
          "[CORE\n"
          "unclosed = 2\n"
          "[   ]\n"
          "#comment = 3\n"
          "[gfx]\r\n"
          "crlf = yes\r\n"
          "// a comment that goes on \\\n"
          "hidden = 1\n"
          "last = no newline   ");
    EXPECT_STREQ(_registry->getSectionName(kvRegistry::kCore), "Core");
    EXPECT_EQ(_registry->findSection("CORE", false), _registry->findSection("core", false));
    EXPECT_EQ(text(kvRegistry::kCore, "spaced"), "value with blanks");
    EXPECT_EQ(text(kvRegistry::kCore, "cut"), "before");
    EXPECT_EQ(text(kvRegistry::kCore, "slashes"), "a/b");
    EXPECT_EQ(text(kvRegistry::kCore, "long"), "first second");
    EXPECT_EQ(text(kvRegistry::kCore, "empty"), "");
    EXPECT_EQ(text(kvRegistry::kCore, "Key"), "upper");
    EXPECT_EQ(text(kvRegistry::kCore, "key"), "lower");
    EXPECT_EQ(text(kvRegistry::kCore, "again"), "1");
    EXPECT_EQ(text(kvRegistry::kCore, "unclosed"), "2");
    EXPECT_FALSE(has(kvRegistry::kCore, "noequals"));
    EXPECT_FALSE(has(kvRegistry::kCore, "#comment"));
    EXPECT_EQ(_registry->getKeyCount(kvRegistry::kCore), 9);
    EXPECT_EQ(text(kvRegistry::kGfx, "crlf"), "yes");
    EXPECT_EQ(text(kvRegistry::kGfx, "last"), "no newline   ");
    EXPECT_FALSE(has(kvRegistry::kGfx, "hidden"));
    EXPECT_EQ(_registry->findSection("stray", false), -1);
    // Two sections in the file, the rest not created.
    EXPECT_EQ(_registry->getSectionCount(), 2);
}

TEST_F(RegistryTest, RepeatedKeysAndCaseInsensitiveNames) {
    _registry->_valueNameCaseSensitive = false;
    parse("[CORE]\nName = a\nNAME = b\n[other]\nname = c\n[core]\nname = d\n");
    EXPECT_EQ(_registry->getKeyCount(kvRegistry::kCore), 1);
    EXPECT_EQ(text(kvRegistry::kCore, "nAmE"), "d");
    const int other = _registry->findSection("OTHER", false);
    ASSERT_GE(other, 10);
    EXPECT_EQ(text(other, "name"), "c");
    std::string key;
    EXPECT_TRUE(_registry->getKeyName(kvRegistry::kCore, 0, key));
    EXPECT_EQ(key, "Name");
    EXPECT_FALSE(_registry->getKeyName(kvRegistry::kCore, 1, key));
}

TEST_F(RegistryTest, DoubleByteTextStaysIntact) {
    // 0x83 0x5C is one character whose second byte looks like a backslash;
    // 0x81 0x3B hides a semicolon.
    parse("[APPS]\nname = \x83\x5C\nnext = \x81\x3B tail\n");
    EXPECT_EQ(text(kvRegistry::kApps, "name"), "\x83\x5C");
    EXPECT_EQ(text(kvRegistry::kApps, "next"), "\x81\x3B tail");
}

TEST_F(RegistryTest, OverlongLinesAreCutAndParsingGoesOn) {
    const std::string huge(10000, 'v');
    parse("[APPS]\nbig = " + huge + "\nafter = ok\n");
    EXPECT_EQ(text(kvRegistry::kApps, "big").size(), 4095u - 6u);
    EXPECT_EQ(text(kvRegistry::kApps, "after"), "ok");
}

TEST_F(RegistryTest, TypedGettersAndWriteBack) {
    parse("[TESTS]\noctal = 010\nhex = 0x1F\nsuffix = 12abc\nword = yes\nblank = \nf = 2.5\nt = True\n"
          "list = a , b,, c ,\n");
    struct IntCase {
        const char* key;
        bool found;
        int value;
    } ints[] = {{"octal", true, 8}, {"hex", true, 31}, {"suffix", true, 12}, {"word", false, -4}};
    for (const IntCase& c : ints) {
        int out = 0;
        EXPECT_EQ(_registry->getValue(kvRegistry::kTests, c.key, out, -4, false), c.found) << c.key;
        EXPECT_EQ(out, c.value) << c.key;
    }
    int out = 0;
    EXPECT_FALSE(_registry->getValue(kvRegistry::kTests, "word", out, 9, true));
    EXPECT_EQ(text(kvRegistry::kTests, "word"), "9");
    EXPECT_FALSE(_registry->getValue(kvRegistry::kTests, "absent", out, 3, true));
    EXPECT_EQ(text(kvRegistry::kTests, "absent"), "3");

    bool flag = false;
    EXPECT_TRUE(_registry->getValue(kvRegistry::kTests, "t", flag, false, false));
    EXPECT_TRUE(flag);
    _registry->setValue(kvRegistry::kTests, "lead", " true");
    EXPECT_FALSE(_registry->getValue(kvRegistry::kTests, "lead", flag, false, false));
    EXPECT_FALSE(flag);
    EXPECT_FALSE(_registry->getValue(kvRegistry::kTests, "blank", flag, true, true));
    EXPECT_EQ(text(kvRegistry::kTests, "blank"), "true");

    float f = 0;
    EXPECT_TRUE(_registry->getValue(kvRegistry::kTests, "f", f, 1.0f, false));
    EXPECT_FLOAT_EQ(f, 2.5f);
    EXPECT_FALSE(_registry->getValue(kvRegistry::kTests, "nofloat", f, 0.25f, true));
    EXPECT_EQ(text(kvRegistry::kTests, "nofloat"), "0.250000");

    std::vector<std::string> list{"kept"};
    EXPECT_TRUE(_registry->getValue(kvRegistry::kTests, "list", &list, false));
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b", "", "c"}));
    list = {"x", "y"};
    EXPECT_FALSE(_registry->getValue(kvRegistry::kTests, "nolist", &list, true));
    EXPECT_EQ(list, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(text(kvRegistry::kTests, "nolist"), "x,y");
    _registry->setValue(kvRegistry::kTests, "emptylist", "");
    EXPECT_TRUE(_registry->getValue(kvRegistry::kTests, "emptylist", &list, false));
    EXPECT_TRUE(list.empty());
}

TEST_F(RegistryTest, SectionNumbersAndHandles) {
    EXPECT_EQ(_registry->findSection("NEW", false), -1);
    EXPECT_EQ(_registry->findSection("first", true), 10);
    EXPECT_EQ(_registry->findSection("second", true), 11);
    EXPECT_TRUE(_registry->setValue(kvRegistry::kCore, "k", 5)); // creates CORE as handle 12
    EXPECT_EQ(_registry->findSection("core", false), 12);
    EXPECT_FALSE(_registry->setValue(-1, "k", 1));
    EXPECT_FALSE(_registry->setValue(99, "k", 1));
    EXPECT_EQ(_registry->getSectionName(99), nullptr);
    EXPECT_EQ(_registry->getKeyCount(-1), 0);
    std::string name;
    EXPECT_FALSE(_registry->getKeyName(-1, 0, name));
    int out = 0;
    EXPECT_FALSE(_registry->getValue(-1, "k", out, 4, true));
    EXPECT_EQ(out, 4);
    EXPECT_EQ(_registry->getRawValueCount(), 1);
    EXPECT_STREQ(_registry->getRawValue(0)->getValueName(), "k");
    EXPECT_EQ(_registry->getRawValue(0)->_section, 12);
    kvStringObjList* additional = _registry->getAdditionalSectionNames();
    ASSERT_NE(additional, nullptr);
    EXPECT_EQ(additional->getCount(), 0);
}

TEST_F(RegistryTest, LoadSearchOrderAndFailureKeepsContent) {
    _registry->setValue(kvRegistry::kApps, "kept", 1);
    EXPECT_FALSE(_registry->load("nowhere.ini", nullptr));
    EXPECT_TRUE(has(kvRegistry::kApps, "kept"));

    write("root/kelvane.ini", "[APPS]\nfrom = root\n");
    setenv("KV_ROOT", (_dir / "root").c_str(), 1);
    ASSERT_TRUE(_registry->load("", ""));
    EXPECT_EQ(text(kvRegistry::kApps, "from"), "root");
    EXPECT_FALSE(has(kvRegistry::kApps, "kept"));

    write("given/kelvane.ini", "[APPS]\nfrom = given\n");
    ASSERT_TRUE(_registry->load(nullptr, (_dir / "given").c_str()));
    EXPECT_EQ(text(kvRegistry::kApps, "from"), "given");

    write("kelvane.ini", "[APPS]\nfrom = here\n");
    ASSERT_TRUE(_registry->load("", (_dir / "given").c_str()));
    EXPECT_EQ(text(kvRegistry::kApps, "from"), "here");
}

TEST_F(RegistryTest, MemoryFileStandsInForTheIniFile) {
    static const char ini[] = "[CORE]\nsearchFilePath = a,b\n";
    kvMemoryFile::setMemoryFile("kelvane.ini", ini, sizeof ini - 1);
    _registry->setRegistryFile(adopt(kvMemoryFile::_instantiate()));
    ASSERT_TRUE(_registry->load("", ""));
    EXPECT_EQ(text(kvRegistry::kCore, "searchFilePath"), "a,b");

    kvRegistry* engineRegistry = kvRegistry::getMainRegistry();
    kvRegistry::setMainRegistry(_registry.get());
    kvFile::setSearchPathFromRegistry();
    EXPECT_STREQ(kvFile::getSearchPath(), "a,b");
    kvRegistry::setMainRegistry(engineRegistry);
    kvFile::setSearchPath(nullptr);
}

TEST_F(RegistryTest, IncludesMergeAndNestAtMostTwelveDeep) {
    write("conf/main.ini", "[APPS]\na = main\nb = main\n#include \"part.ini\"\nb = after\n"
                           "#  include <missing.ini>\n#include \"bad.ini>\n");
    write("conf/part.ini", "[APPS]\na = part\nb = part\n[EXTRA]\nc = part\n");
    ASSERT_TRUE(_registry->load("conf/main.ini", nullptr));
    EXPECT_EQ(text(kvRegistry::kApps, "a"), "part");
    EXPECT_EQ(text(kvRegistry::kApps, "b"), "after");
    EXPECT_EQ(text(_registry->findSection("extra", false), "c"), "part");

    // Each level of a self-including file adds one to the counter.
    write("self.ini", "[APPS]\n#include \"self.ini\"\nn = 1\n");
    ASSERT_TRUE(_registry->load("self.ini", nullptr));
    EXPECT_EQ(text(kvRegistry::kApps, "n"), "1");

    // Many self-includes per file stay bounded instead of multiplying endlessly.
    std::string many = "[APPS]\n";
    for (int i = 0; i < 10; ++i)
        many += "#include \"many.ini\"\n";
    write("many.ini", many + "m = 2\n");
    ASSERT_TRUE(_registry->load("many.ini", nullptr));
    EXPECT_EQ(text(kvRegistry::kApps, "m"), "2");

    // An include naming a device is skipped rather than read for ever.
    write("device.ini", "[APPS]\n#include \"/dev/zero\"\nd = 3\n");
    ASSERT_TRUE(_registry->load("device.ini", nullptr));
    EXPECT_EQ(text(kvRegistry::kApps, "d"), "3");
    EXPECT_FALSE(_registry->load("/dev/zero", nullptr));
}

TEST_F(RegistryTest, SaveWritesSectionsWithValuesOnly) {
    _registry->setValue(kvRegistry::kCore, "key", "value");
    _registry->findSection("EMPTY", true);
    ASSERT_EQ(_registry->save("out.ini"), Zuz::kSuccess);
    EXPECT_EQ(readAll("out.ini"), "\n[CORE]\nkey = value\n");
    EXPECT_EQ(_registry->save(""), Zuz::kFailure);
    EXPECT_EQ(_registry->save("no/such/folder/x.ini"), Zuz::kFailure);

    auto copy = adopt(kvRegistry::_instantiate());
    ASSERT_TRUE(copy->load("out.ini", nullptr));
    EXPECT_EQ(copy->getKeyCount(kvRegistry::kCore), 1);
}

// A store replaces the whole file: a shorter one leaves nothing of the old
// tail, keeps the file's permissions, and a store that fails on the way
// (here: the file size limit) leaves the old file as it was and no temporary.
TEST_F(RegistryTest, SaveReplacesTheFileAsAWhole) {
    const std::string old = "[CORE]\n" + std::string(400, ';') + "\nold = a long old value\n";
    write("kept.ini", old);
    ASSERT_EQ(::chmod("kept.ini", 0640), 0);
    _registry->setValue(kvRegistry::kCore, "k", "v");
    ASSERT_EQ(_registry->save("kept.ini"), Zuz::kSuccess);
    EXPECT_EQ(readAll("kept.ini"), "\n[CORE]\nk = v\n");
    EXPECT_EQ(fs::status("kept.ini").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    write("kept.ini", old);
    _registry->setValue(kvRegistry::kCore, "long", std::string(4096, 'x').c_str());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(_registry->save("kept.ini") == Zuz::kFailure ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a store that could not be written is reported";
    EXPECT_EQ(readAll("kept.ini"), old);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator("."))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"kept.ini"});
}

TEST_F(RegistryTest, MergeRegistries) {
    auto other = adopt(kvRegistry::_instantiate());
    other->setValue(kvRegistry::kGfx, "a", "new");
    other->findSection("VOID", true);
    _registry->setValue(kvRegistry::kGfx, "a", "old");
    _registry->merge(other.get(), false);
    EXPECT_EQ(text(kvRegistry::kGfx, "a"), "old");
    _registry->merge(other.get(), true);
    EXPECT_EQ(text(kvRegistry::kGfx, "a"), "new");
    EXPECT_EQ(_registry->findSection("VOID", false), -1);
    EXPECT_FALSE(_registry->merge("missing.ini", true));
}

TEST_F(RegistryTest, EnumerationsAndFlags) {
    TestEnum meta{{{"kOne", 1}, {"kTwo", 2}, {"kFour", 4}, {"kNone", 0}}};
    int code = -1;
    EXPECT_TRUE(convertStringToCode("  kFour", code, &meta, "%s"));
    EXPECT_EQ(code, 4);
    EXPECT_TRUE(convertStringToCode("17", code, &meta, "%s"));
    EXPECT_EQ(code, 17);
    EXPECT_TRUE(convertStringToCode("0x10", code, &meta, "%s"));
    EXPECT_EQ(code, 16);
    EXPECT_FALSE(convertStringToCode("", code, &meta, "%s"));
    EXPECT_FALSE(convertStringToCode("kSix", code, &meta, "%s"));
    EXPECT_TRUE(convertStringToCode("<kTwo>", code, &meta, "<%s>"));
    EXPECT_EQ(code, 2);
    EXPECT_FALSE(convertStringToCode("<kTwo", code, &meta, "<%s>"));

    unsigned flags = 99;
    EXPECT_TRUE(convertStringToFlags("kOne kFour", flags, &meta, "%s"));
    EXPECT_EQ(flags, 5u);
    EXPECT_FALSE(convertStringToFlags("kOne kSix", flags, &meta, "%s"));
    EXPECT_EQ(flags, 1u);
    EXPECT_TRUE(convertStringToFlags("0x30", flags, &meta, "%s"));
    EXPECT_EQ(flags, 0x30u);

    EXPECT_STREQ(convertCodeToString(2, &meta, "[%s]").c_str(), "[kTwo]");
    EXPECT_STREQ(convertFlagsToString(7u, &meta, "%s").c_str(), "kOne kTwo kFour");

    _registry->setValue(kvRegistry::kSg, "mode", "kSix");
    code = 3;
    EXPECT_TRUE(_registry->getEnumValue(kvRegistry::kSg, "mode", &meta, code, 1, false));
    EXPECT_EQ(code, 3);
    EXPECT_FALSE(_registry->getEnumValue(kvRegistry::kSg, "absent", &meta, code, 2, true));
    EXPECT_EQ(code, 2);
    EXPECT_EQ(text(kvRegistry::kSg, "absent"), "2");
    _registry->setFlagsValue(kvRegistry::kSg, "bits", &meta, 5u);
    EXPECT_TRUE(_registry->getFlagsValue(kvRegistry::kSg, "bits", &meta, flags, 0u, false));
    EXPECT_EQ(flags, 5u);
}

TEST_F(RegistryTest, ObjectModelStringTypes) {
    {
        auto registry = adopt(kvRegistry::_instantiate());
        registry->setValue(kvRegistry::kUtils, "name", "text");
        registry->setValue(kvRegistry::kUtils, "items", " a ,b,");
        kvStringObj* object = kvStringObj::_instantiate();
        EXPECT_TRUE(registry->getValue(kvRegistry::kUtils, "name", *object, "d", false));
        EXPECT_STREQ(object->get(), "text");
        EXPECT_FALSE(registry->getValue(kvRegistry::kUtils, "none", *object, "d", true));
        EXPECT_STREQ(object->get(), "d");
        EXPECT_TRUE(registry->getKeyName(kvRegistry::kUtils, 0, *object));
        EXPECT_STREQ(object->get(), "name");
        object->release();

        kvStringRef ref;
        EXPECT_TRUE(registry->getValue(kvRegistry::kUtils, "name", ref, "d", false));
        EXPECT_STREQ(ref.c_str(), "text");

        kvStringRefList* list = kvStringRefList::_instantiate();
        list->append("old");
        list->append("older");
        EXPECT_TRUE(registry->getValue(kvRegistry::kUtils, "items", list, false));
        ASSERT_EQ(list->getCount(), 2);
        EXPECT_STREQ(list->get(0).c_str(), "a");
        EXPECT_STREQ(list->get(1).c_str(), "b");
        EXPECT_FALSE(registry->getValue(kvRegistry::kUtils, "nolist", list, true));
        EXPECT_EQ(textOf(registry, kvRegistry::kUtils, "nolist"), "a,b");
        list->release();
    }
}

TEST_F(RegistryTest, CountedPointerGetterSharesTheStoredValue) {
    _registry->setValue(kvRegistry::kGfx, "mode", "fast");
    kvSmartPointer<kvStringObj> value;
    EXPECT_TRUE(_registry->getValue(kvRegistry::kGfx, "mode", value, "slow", false));
    ASSERT_TRUE(value);
    EXPECT_STREQ(value->get(), "fast");
    _registry->setValue(kvRegistry::kGfx, "mode", "safe");
    EXPECT_STREQ(value->get(), "safe") << "later changes show through";

    kvSmartPointer<kvStringObj> absent;
    EXPECT_FALSE(_registry->getValue(kvRegistry::kGfx, "none", absent, "slow", true));
    ASSERT_TRUE(absent);
    EXPECT_STREQ(absent->get(), "slow");
    EXPECT_EQ(text(kvRegistry::kGfx, "none"), "slow");

    kvSmartPointer<kvStringObj> key;
    EXPECT_TRUE(_registry->getKeyName(kvRegistry::kGfx, 1, key));
    ASSERT_TRUE(key);
    EXPECT_STREQ(key->get(), "none");
    EXPECT_FALSE(_registry->getKeyName(kvRegistry::kGfx, 2, key));
}

// What a registry read from a scene file holds: values numbered by the ten
// fixed sections and then the additional names. The numbers come from the
// file; one that names no section is dropped.
TEST_F(RegistryTest, StoredRegistryIsRebuiltAfterAFileRead) {
    auto table = adopt(kvRegistryValueList::_instantiate());
    auto names = adopt(kvStringObjList::_instantiate());
    const auto addValue = [&](int section, const char* key, const char* text) {
        auto value = adopt(kvRegistryValue::_instantiate());
        value->_section = section;
        value->_valueName->set(key);
        value->_value->set(text);
        table->append(value.get());
    };
    addValue(kvRegistry::kCore, "searchFilePath", "a,b");
    addValue(10, "size", "12");
    addValue(11, "speed", "3.5");
    addValue(12, "lost", "x");
    addValue(-1, "lost", "y");
    for (const char* name : {"EXTRA", "Second"}) {
        auto text = adopt(kvStringObj::_instantiate());
        text->set(name);
        names->append(text.get());
    }
    kvSmartPointerAssign(_registry->_valueTable, table.get());
    kvSmartPointerAssign(_registry->_additionalSectionNames, names.get());

    _registry->postFileRead();
    EXPECT_EQ(_registry->_valueTable, nullptr);
    EXPECT_EQ(_registry->_additionalSectionNames, nullptr);
    EXPECT_EQ(table->getRefCount(), 1u) << "the registry let go of the stored table";
    EXPECT_EQ(_registry->getSectionCount(), 12);
    EXPECT_EQ(_registry->findSection("APPS", false), 10);
    EXPECT_EQ(_registry->findSection("extra", false), 20);
    EXPECT_EQ(text(kvRegistry::kCore, "searchFilePath"), "a,b");
    int size = 0;
    EXPECT_TRUE(_registry->getValue(20, "size", size, 0, false));
    EXPECT_EQ(size, 12);
    EXPECT_EQ(text(21, "speed"), "3.5");
    EXPECT_EQ(_registry->getRawValueCount(), 3);

    // Nothing stored: nothing to rebuild.
    auto plain = adopt(kvRegistry::_instantiate());
    plain->postFileRead();
    EXPECT_EQ(plain->getSectionCount(), 0);
}

namespace {

std::vector<std::string> gWarnings;
int collectWarnings(int type, const char* text) {
    if (type == kvReportHandler::kWarning)
        gWarnings.push_back(text);
    return 0;
}

// Collects what the registry tells instead of printing it.
class RegistryReportTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        gWarnings.clear();
        kvReportHandler::_Handler = &collectWarnings;
    }
    void TearDown() override {
        kvReportHandler::_Handler = &kvReportHandler::defaultReportHandler;
        RegistryTest::TearDown();
    }
    std::string warnings() const {
        std::string all;
        for (const std::string& w : gWarnings)
            all += w + "\n";
        return all;
    }
};

} // namespace

// An ini file written the usual ways reads without a single warning.
TEST_F(RegistryReportTest, UsualIniFileReadsWithoutWarnings) {
    parse("; engine settings\n"
          "[CORE]\n"
          "searchFilePath = data,data/scenes   ; where scene files live\n"
          "memoryDictionarySize = 0x4000\n"
          "systemPoolPreSize = 010\n"
          "userStatisticCapacity = -12\n"
          "defaultReportLevel = kInfo // the usual level\n"
          "# a comment line\n"
          "\n"
          "[GFX]\n"
          "maxTexStages=4\n"
          "vertexArrayRangeAllocationSize = 1.5\n"
          "[core]\n"
          "showLeaksOnExit = \\\n"
          "    true\n"
          "key.with/odd:chars-_ = x\n");
    EXPECT_EQ(warnings(), "");
    int number = 0;
    const struct {
        int section;
        const char* key;
        int value;
    } numbers[] = {{kvRegistry::kCore, "memoryDictionarySize", 16384},
                   {kvRegistry::kCore, "systemPoolPreSize", 8},
                   {kvRegistry::kCore, "userStatisticCapacity", -12},
                   {kvRegistry::kGfx, "maxTexStages", 4}};
    for (const auto& c : numbers) {
        EXPECT_TRUE(_registry->getValue(c.section, c.key, number, 0, false)) << c.key;
        EXPECT_EQ(number, c.value) << c.key;
    }
    float size = 0;
    EXPECT_TRUE(_registry->getValue(kvRegistry::kGfx, "vertexArrayRangeAllocationSize", size, 0.0f, false));
    EXPECT_FLOAT_EQ(size, 1.5f);
    bool leaks = false;
    EXPECT_TRUE(_registry->getValue(kvRegistry::kCore, "showLeaksOnExit", leaks, false, false));
    EXPECT_TRUE(leaks);
    EXPECT_EQ(text(kvRegistry::kCore, "searchFilePath"), "data,data/scenes");
    EXPECT_EQ(text(kvRegistry::kCore, "defaultReportLevel"), "kInfo");
    EXPECT_EQ(text(kvRegistry::kCore, "key.with/odd:chars-_"), "x");
    EXPECT_EQ(_registry->getKeyCount(kvRegistry::kCore), 7);
    EXPECT_EQ(warnings(), "") << "reading good values warns of nothing";
}

// Every line the parse skips is told, with the file and line it came from.
TEST_F(RegistryReportTest, SkippedLinesAreTold) {
    const struct {
        const char* text;
        const char* warning;
    } cases[] = {
        {"stray = 1\n[A]\n", "test.ini line 1: \"stray = 1\" comes before any section; it is ignored"},
        {"[A]\nnoequals\n",
         "test.ini line 2: \"noequals\" is not a section, a key = value line or a comment"},
        {"[A]\n= value\n", "test.ini line 2: \"= value\" is not a section"},
        {"[A]\nbad key = 1\n", "test.ini line 2: \"bad key = 1\" is not a section"},
        {"[A]\n[   ]\n", "test.ini line 2: \"[   ]\" is not a section"},
        {"[A]\nk = 1 \\\n  2\nbroken\n", "test.ini line 4: \"broken\""},
        {"[A]\n#include nothing\n", "test.ini line 2: \"#include nothing\" is not an include line"},
        {"[A]\n# include \"half.ini>\n", "is not an include line"},
        {"[A]\n#include \"absent.ini\"\n", "test.ini line 2: included file \"absent.ini\" not found"},
    };
    for (const auto& c : cases) {
        gWarnings.clear();
        parse(c.text);
        ASSERT_EQ(gWarnings.size(), 1u) << c.text << warnings();
        EXPECT_NE(gWarnings[0].find(c.warning), std::string::npos) << gWarnings[0];
    }
    // Comments, blank lines and other "#" lines are not skipped input.
    gWarnings.clear();
    parse("# notes\n#pragma once\n\n   \n; semi\n// slashes\n[A]\nk = v\n");
    EXPECT_EQ(warnings(), "");
}

TEST_F(RegistryReportTest, CutLinesAndDeepIncludesAreTold) {
    parse("[APPS]\nbig = " + std::string(5000, 'v') + "\nafter = ok\n");
    ASSERT_EQ(gWarnings.size(), 1u) << warnings();
    EXPECT_NE(gWarnings[0].find("test.ini line 2: the line is longer than 4095 characters"),
              std::string::npos);
    EXPECT_EQ(text(kvRegistry::kApps, "after"), "ok");

    // Trailing blanks past the buffer lose nothing.
    gWarnings.clear();
    parse("[APPS]\nfull = " + std::string(4088, 'w') + std::string(20, ' ') + "\n");
    EXPECT_EQ(warnings(), "");

    gWarnings.clear();
    write("self.ini", "[APPS]\n#include \"self.ini\"\nn = 1\n");
    ASSERT_TRUE(_registry->load("self.ini", nullptr));
    ASSERT_EQ(gWarnings.size(), 1u) << warnings();
    EXPECT_NE(
        gWarnings[0].find("self.ini line 2: include of \"self.ini\" ignored: includes nest at most 12 deep"),
        std::string::npos)
        << gWarnings[0];
}

// A value present but unreadable as the asked type yields the default, and says so.
TEST_F(RegistryReportTest, UnreadableValuesAreToldAndYieldTheDefault) {
    parse("[TESTS]\nword = many\nnan = nan\ninf = -inf\nhuge = 1e99\nyes = yes\nhalf = 12abc\nfine = 2.5\n");
    const struct {
        const char* key;
        float value;
        bool found;
    } floats[] = {{"nan", 0.5f, false},  {"inf", 0.5f, false}, {"huge", 0.5f, false},
                  {"word", 0.5f, false}, {"fine", 2.5f, true}, {"half", 12.0f, true}};
    for (const auto& c : floats) {
        gWarnings.clear();
        float out = -1;
        EXPECT_EQ(_registry->getValue(kvRegistry::kTests, c.key, out, 0.5f, false), c.found) << c.key;
        EXPECT_EQ(out, c.value) << c.key;
        EXPECT_EQ(gWarnings.size(), c.found ? 0u : 1u) << c.key << warnings();
    }
    gWarnings.clear();
    float out = 0;
    _registry->getValue(kvRegistry::kTests, "huge", out, 0.5f, false);
    ASSERT_EQ(gWarnings.size(), 1u);
    EXPECT_EQ(gWarnings[0],
              "ini value [TESTS] huge = \"1e99\" is not a finite number; 0.500000 is used instead");

    gWarnings.clear();
    int number = 0;
    EXPECT_FALSE(_registry->getValue(kvRegistry::kTests, "word", number, 7, false));
    EXPECT_EQ(number, 7);
    EXPECT_TRUE(_registry->getValue(kvRegistry::kTests, "half", number, 7, false));
    EXPECT_EQ(number, 12);
    bool flag = true;
    EXPECT_FALSE(_registry->getValue(kvRegistry::kTests, "yes", flag, false, false));
    EXPECT_FALSE(flag);
    ASSERT_EQ(gWarnings.size(), 2u) << warnings();
    EXPECT_EQ(gWarnings[0], "ini value [TESTS] word = \"many\" is not a number; 7 is used instead");
    EXPECT_EQ(gWarnings[1], "ini value [TESTS] yes = \"yes\" is not true or false; false is used instead");

    // A number too large for the 32-bit value is kept at its limit, and told.
    _registry->setValue(kvRegistry::kTests, "big", "0x1FFFFFFFF");
    _registry->setValue(kvRegistry::kTests, "small", "-99999999999");
    gWarnings.clear();
    EXPECT_TRUE(_registry->getValue(kvRegistry::kTests, "big", number, 0, false));
    EXPECT_EQ(number, INT_MAX);
    EXPECT_TRUE(_registry->getValue(kvRegistry::kTests, "small", number, 0, false));
    EXPECT_EQ(number, INT_MIN);
    ASSERT_EQ(gWarnings.size(), 2u) << warnings();
    EXPECT_EQ(
        gWarnings[0],
        "ini value [TESTS] big = \"0x1FFFFFFFF\" does not fit a 32-bit number; 2147483647 is used instead");

    // An absent key is no fault.
    gWarnings.clear();
    EXPECT_FALSE(_registry->getValue(kvRegistry::kTests, "absent", number, 1, false));
    EXPECT_EQ(warnings(), "");
}
