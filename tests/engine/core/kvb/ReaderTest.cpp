// Files of the older layouts, and files the reader must refuse.

#include <cstring>
#include <filesystem>
#include <string>

#include "KvbSupport.h"
#include "KvbTestClasses.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/object/kvMetaObject.h"

using namespace Zuz::Core;
using kvbtest::tstLeaf;
using kvbtest::tstNode;

namespace {

int rootFieldCount() {
    return kvObject::getClassMetaSafe()->getMetaFieldCount();
}

// The checker writes every older layout once per test.
std::string oldFile(const std::string& folder, int version) {
    const std::string file = folder + "/v" + std::to_string(version) + ".kvb";
    if (readBytes(file).empty()) {
        const RunResult made = runProgram(
            {zz::test::python3(), checkerPath(), "write", std::to_string(rootFieldCount()), folder});
        EXPECT_EQ(made.status, 0) << made.output;
    }
    return file;
}

// A damaged file may still be a valid one whose objects refer to each other
// in a cycle; those references are dropped before the file goes.
int readBytesAsFile(const std::vector<unsigned char>& bytes) {
    kvKVBFile* in = kvKVBFile::_instantiate();
    const int slots = in->readFromBuffer(bytes.data(), bytes.size(), "patched.kvb");
    EXPECT_EQ(in->_validState, slots >= 0);
    if (slots < 0)
        EXPECT_EQ(in->getCount(), 0);
    else
        dropAllReferences(in);
    in->decrementRefCount();
    return slots;
}

void putWord(std::vector<unsigned char>& bytes, size_t at, uint32_t value) {
    std::memcpy(&bytes[at], &value, 4);
}

} // namespace

// Classes the tests register only after a first file has been read.
namespace kvbtest {
class tstLateLeaf : public tstLeaf {
    KV_DECLARE_CLASS(tstLateLeaf)
};
KV_IMPLEMENT_CLASS(tstLateLeaf, tstLeaf)
KV_NO_FIELDS(tstLateLeaf)

class tstLateDirectory : public kvDirectory {
    KV_DECLARE_CLASS(tstLateDirectory)
};
KV_IMPLEMENT_CLASS(tstLateDirectory, kvDirectory)
KV_NO_FIELDS(tstLateDirectory)

class tstLateDirectoryChild : public tstLateDirectory {
    KV_DECLARE_CLASS(tstLateDirectoryChild)
};
KV_IMPLEMENT_CLASS(tstLateDirectoryChild, tstLateDirectory)
KV_NO_FIELDS(tstLateDirectoryChild)
} // namespace kvbtest

TEST_F(KvbTest, OlderLayoutsReadAsTheirVersionSays) {
    for (int version = 0; version <= 7; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        const std::string file = oldFile(_folder, version);
        kvKVBFile* in = kvKVBFile::_instantiate();
        ASSERT_EQ(in->readFile(file.c_str()), 1);
        EXPECT_EQ(in->_magicVersion, version);
        EXPECT_EQ(in->_hasVersion1Cruft, version == 1);
        auto* leaf = dynamic_cast<tstLeaf*>(in->findObjectRefByEntryName("root"));
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->_value, 42);
        EXPECT_STREQ(leaf->_label.c_str(), "hello");
        in->decrementRefCount();
    }
}

TEST_F(KvbTest, RefusesBadVersionMagicAndTruncation) {
    const std::vector<unsigned char> good = readBytes(oldFile(_folder, 7));
    ASSERT_EQ(readBytesAsFile(good), 1);

    std::vector<unsigned char> patched = good;
    putWord(patched, 44, 9);
    EXPECT_EQ(readBytesAsFile(patched), -1);
    putWord(patched, 44, 0x80000009u);
    EXPECT_EQ(readBytesAsFile(patched), -1);

    patched = good;
    putWord(patched, 40, 0xFADB);
    EXPECT_EQ(readBytesAsFile(patched), -1);

    for (size_t length = 0; length < good.size(); ++length) {
        const std::vector<unsigned char> cut(good.begin(), good.begin() + long(length));
        ASSERT_EQ(readBytesAsFile(cut), -1) << length << " bytes";
    }

    // Old layouts cannot carry references to other files.
    patched = readBytes(oldFile(_folder, 4));
    putWord(patched, 44, 4u | kvKVBFile::kHasExternalBit);
    EXPECT_EQ(readBytesAsFile(patched), -1);
}

// A class record's field count (word 5) out of the range a field index can take is refused: a
// count near INT32_MIN once overflowed the reader's field offset arithmetic.
TEST_F(KvbTest, ClassFieldCountOutOfRangeIsRefused) {
    const std::vector<unsigned char> good = readBytes(oldFile(_folder, 7));
    ASSERT_EQ(readBytesAsFile(good), 1);
    uint32_t header[12];
    std::memcpy(header, good.data(), sizeof header);
    // Version 7: header, meta-field table (word 8 bytes), a 12-byte alignment table, then the
    // meta-object table's records of six words; the checker's classes are kvObject (without
    // stored fields), kvDirEntry, kvObjectDirEntry and tstLeaf.
    const size_t records = 48 + header[8] + 12;
    ASSERT_EQ(header[3], 4u);
    for (uint32_t record = 0; record < header[3]; ++record) {
        uint32_t fieldCount;
        std::memcpy(&fieldCount, &good[records + 24 * record + 20], 4);
        ASSERT_EQ(fieldCount, record == 0 ? uint32_t(rootFieldCount()) : fieldCount) << "record " << record;
        for (uint32_t value : {0x80000002u, 0xFFFFFFFFu, 0x10001u, 0x7FFFFFFFu}) {
            SCOPED_TRACE("record " + std::to_string(record) + " field count " +
                         std::to_string(int32_t(value)));
            std::vector<unsigned char> bad = good;
            putWord(bad, records + 24 * record + 20, value);
            EXPECT_EQ(readBytesAsFile(bad), -1);
        }
    }
}

// The writer makes only the newest layout: a directory labelled with another version (set, or
// taken from an older file it read) is refused before any file is made, and the old file stays.
TEST_F(KvbTest, WriterRefusesVersionsItCannotProduce) {
    auto writeAs = [&](kvKVBFile* out, const std::string& file) {
        auto* leaf = tstLeaf::_instantiate();
        leaf->_value = 7;
        out->addObject(leaf, "root");
        const int slots = out->writeFile(file.c_str());
        leaf->decrementRefCount();
        return slots;
    };
    for (int version : {0, 3, 4, 5, 7, 9, -1, 0x10008}) {
        SCOPED_TRACE("version " + std::to_string(version));
        const std::string file = path("v" + std::to_string(version) + ".kvb");
        kvKVBFile* out = kvKVBFile::_instantiate();
        out->_magicVersion = version;
        EXPECT_EQ(writeAs(out, file), 0);
        out->decrementRefCount();
        EXPECT_TRUE(readBytes(file).empty());
        EXPECT_FALSE(std::filesystem::exists(file));
    }

    // An existing file is left as it was.
    const std::string kept = path("kept.kvb");
    kvKVBFile* first = kvKVBFile::_instantiate();
    ASSERT_GT(writeAs(first, kept), 0);
    first->decrementRefCount();
    const std::vector<unsigned char> before = readBytes(kept);
    ASSERT_EQ(before[44], kvKVBFile::kNewestVersion);
    kvKVBFile* older = kvKVBFile::_instantiate();
    ASSERT_EQ(older->readFile(oldFile(_folder, 6).c_str()), 1);
    ASSERT_EQ(older->_magicVersion, 6);
    dropAllReferences(older);
    EXPECT_EQ(older->writeFile(kept.c_str()), 0);
    older->decrementRefCount();
    EXPECT_EQ(readBytes(kept), before);
    for (const auto& e : std::filesystem::directory_iterator(_folder))
        EXPECT_EQ(e.path().filename().string().find("kept.kvb."), std::string::npos) << e.path();
}

TEST_F(KvbTest, MissingFileFails) {
    kvKVBFile* in = kvKVBFile::_instantiate();
    EXPECT_EQ(in->readFile(path("none.kvb").c_str()), -1);
    EXPECT_FALSE(in->_validState);
    EXPECT_FALSE(in->_loadPendingState);
    EXPECT_EQ(in->readFile(nullptr), -1);
    in->decrementRefCount();
}

// Damage at every word of a real file: each read either succeeds or fails
// cleanly, and nothing is left behind either way.
TEST_F(KvbTest, EveryDamagedWordReadsOrFailsCleanly) {
    tstNode* node = tstNode::_instantiate();
    tstNode* child = tstNode::_instantiate();
    kvSmartPointerAssign(node->_child, child);
    node->_children->append(child);
    node->_list->append(3);
    node->_name.set("n");
    kvKVBFile* out = kvKVBFile::_instantiate();
    out->addObject(node, "root");
    const std::string file = path("small.kvb");
    ASSERT_GT(out->writeFile(file.c_str()), 0);
    out->decrementRefCount();
    child->decrementRefCount();
    node->decrementRefCount();

    const std::vector<unsigned char> good = readBytes(file);
    int refused = 0;
    for (size_t at = 0; at + 4 <= good.size(); at += 4)
        for (uint32_t value : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x00000001u, 0x00010000u}) {
            std::vector<unsigned char> bad = good;
            putWord(bad, at, value);
            if (readBytesAsFile(bad) < 0)
                ++refused;
        }
    EXPECT_GT(refused, 0);
}

// A file may not make objects of the classes that read it (directories, entries, meta objects,
// resources): whatever the reader met before, each class gets its own answer, classes registered
// after a read and classes derived from them included.
TEST_F(KvbTest, ObjectsOfTheReadingMachineryAreRefusedWhateverWasReadBefore) {
    struct Case {
        const char* name;
        kvMetaObject* (*meta)();
        bool readable;
    };
    const Case cases[] = {
        {"leaf", &tstLeaf::getClassMetaSafe, true},
        {"late leaf", &kvbtest::tstLateLeaf::getClassMetaSafe, true},
        {"late directory", &kvbtest::tstLateDirectory::getClassMetaSafe, false},
        {"late leaf again", &kvbtest::tstLateLeaf::getClassMetaSafe, true},
        {"child of the late directory", &kvbtest::tstLateDirectoryChild::getClassMetaSafe, false},
        {"leaf again", &tstLeaf::getClassMetaSafe, true},
        {"late directory again", &kvbtest::tstLateDirectory::getClassMetaSafe, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each class is registered by its first case, after the files before it were read.
        kvObject* object = c.meta()->createInstance(static_cast<kvMemoryPool*>(nullptr));
        ASSERT_NE(object, nullptr);
        const std::string file = path("machinery.kvb");
        kvKVBFile* out = kvKVBFile::_instantiate();
        out->addObject(object, "object");
        ASSERT_EQ(out->writeFile(file.c_str()), 1);
        out->decrementRefCount();
        object->decrementRefCount();

        kvKVBFile* in = kvKVBFile::_instantiate();
        const int slots = in->readFile(file.c_str());
        if (c.readable) {
            EXPECT_EQ(slots, 1);
            ASSERT_NE(in->getRef(0), nullptr);
            EXPECT_EQ(static_cast<kvObject*>(in->getRef(0))->getMeta(), c.meta());
        } else {
            EXPECT_EQ(slots, -1);
            EXPECT_TRUE(in->_hasCriticalFailure);
            EXPECT_EQ(in->getCount(), 0);
        }
        in->decrementRefCount();
    }
}
