// Scene files written through write buffers of every size: the bytes do not depend on the buffer,
// the buffer (not the file) is what a write holds, and a write that fails part-way leaves the
// file it was to replace as it was.

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "KvbSupport.h"
#include "KvbTestClasses.h"
#include "engine/core/io/kvFile.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/object/kvCoreHeap.h"

using namespace Zuz::Core;
using kvbtest::tstLeaf;
using kvbtest::tstNode;

namespace {

constexpr int kChildren = 1200;
constexpr int kInts = 3001; // an odd count of words

uint32_t word(const std::vector<unsigned char>& bytes, size_t at, bool swap) {
    uint32_t v;
    std::memcpy(&v, &bytes[at], 4);
    return swap ? __builtin_bswap32(v) : v;
}

int32_t intAt(int i) {
    return i * 7919 - 123456;
}

// A root whose block of ints, block of references and children's names each take several
// 4096-byte buffers.
tstNode* makeScene() {
    tstNode* root = tstNode::_instantiate();
    root->_i = 77;
    root->_name.set("root");
    auto* ints = static_cast<int32_t*>(kvCoreHeap::allocate(nullptr, kInts * sizeof(int32_t)));
    for (int i = 0; i < kInts; ++i)
        ints[i] = intAt(i);
    root->_block = ints;
    auto* objects = static_cast<kvObject**>(kvCoreHeap::allocateZeroed(nullptr, kChildren * sizeof(void*)));
    for (int i = 0; i < kChildren; ++i) {
        tstNode* child = tstNode::_instantiate();
        child->_i = i;
        child->_d = i * 0.25;
        child->_name.set((std::to_string(i) + std::string(size_t(i % 37), char('a' + i % 26))).c_str());
        objects[i] = child;
    }
    root->_objects = objects;
    return root;
}

// What a file's bytes say of its layout: where the object-record and memory-block sections
// start, from the header words and the tables' own size words, and the longest record.
struct Layout {
    bool swap = false;
    std::vector<std::string> strings;
    size_t entriesAt = 0, objectsAt = 0, memoryAt = 0;
    uint32_t longestRecord = 0;
};

Layout decodeLayout(const std::vector<unsigned char>& bytes) {
    Layout l;
    l.swap = word(bytes, 40, false) != 0xFADA;
    const uint32_t flags = word(bytes, 44, l.swap);
    size_t at = 48;
    const uint32_t stringEnd = uint32_t(at) + word(bytes, at, l.swap);
    const uint32_t count = word(bytes, at + 4, l.swap);
    at += 8;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t n = word(bytes, at, l.swap);
        l.strings.emplace_back(n ? reinterpret_cast<const char*>(&bytes[at + 4]) : "");
        at += 4 + n;
    }
    EXPECT_EQ(at, stringEnd);
    at += word(bytes, 32, l.swap);    // meta-fields
    at += word(bytes, at, l.swap);    // alignments
    at += word(bytes, 8, l.swap);     // meta-objects
    EXPECT_FALSE(flags & (1u << 30)); // no external table here
    if (flags & (1u << 28))
        at += word(bytes, at, l.swap); // pool names
    l.entriesAt = at;
    auto records = [&](size_t from, uint32_t size, uint32_t n) {
        size_t p = from;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t length = word(bytes, p + 4, l.swap);
            EXPECT_TRUE(length >= 8 && length % 4 == 0) << "record at " << p;
            l.longestRecord = std::max(l.longestRecord, length);
            p += length;
        }
        EXPECT_EQ(p, from + size);
    };
    records(at, word(bytes, 0, l.swap), word(bytes, 4, l.swap));
    at += word(bytes, 0, l.swap);
    if (flags & (1u << 29))
        at += word(bytes, at, l.swap); // index
    if (flags & (1u << 31))
        at += 4; // info slot
    l.objectsAt = at;
    records(at, word(bytes, 16, l.swap), word(bytes, 20, l.swap));
    at += word(bytes, 16, l.swap);
    l.memoryAt = at;
    EXPECT_EQ(at + word(bytes, 24, l.swap), bytes.size());
    return l;
}

class ChunkWriteTest : public KvbTest {
protected:
    void TearDown() override {
        if (_scene)
            _scene->decrementRefCount();
        KvbTest::TearDown();
    }
    // Writes root to file; the slot count, and the largest size the write buffer had.
    int write(kvObject* root, const std::string& file, bool sharing, bool swap, int chunk,
              int* buffer = nullptr) {
        kvKVBFile* out = kvKVBFile::_instantiate();
        out->_sharingState = sharing;
        out->_endianSwap = swap;
        out->_forceChunkSize = chunk;
        out->addObject(root, "root");
        const int slots = out->writeFile(file.c_str());
        if (buffer)
            *buffer = out->_chunkSize;
        out->decrementRefCount();
        return slots;
    }
    tstNode* _scene = nullptr;
};

} // namespace

TEST_F(ChunkWriteTest, FilesAreTheSameWhateverTheWriteBufferAndFollowTheLayout) {
    _scene = makeScene();
    std::vector<std::string> check{zz::test::python3(), checkerPath(), "check"};
    for (const bool sharing : {true, false})
        for (const bool swap : {false, true}) {
            SCOPED_TRACE(std::string(sharing ? "shared" : "unshared") + (swap ? ", swapped" : ""));
            const std::string reference = path(std::string("default-") + (sharing ? "shared" : "unshared") +
                                               (swap ? "-swapped" : "") + ".kvb");
            int defaultBuffer = 0;
            ASSERT_GT(write(_scene, reference, sharing, swap, -1, &defaultBuffer), kChildren);
            const std::vector<unsigned char> expected = readBytes(reference);
            // A small file takes no more buffer than its own size.
            EXPECT_LE(size_t(defaultBuffer), (expected.size() + 3) & ~size_t(3));
            check.push_back(reference);

            const Layout layout = decodeLayout(expected);
            EXPECT_EQ(layout.swap, swap);
            ASSERT_GT(expected.size(), size_t(8 * 4096));
            // The block of ints stands whole, in the file's byte order, at a word of the
            // memory-block section.
            std::vector<unsigned char> ints(kInts * 4);
            for (int i = 0; i < kInts; ++i) {
                const uint32_t v = swap ? __builtin_bswap32(uint32_t(intAt(i))) : uint32_t(intAt(i));
                std::memcpy(&ints[size_t(i) * 4], &v, 4);
            }
            auto found = std::search(expected.begin() + long(layout.memoryAt), expected.end(), ints.begin(),
                                     ints.end());
            ASSERT_NE(found, expected.end());
            EXPECT_EQ(size_t(found - expected.begin() - long(layout.memoryAt)) % 4, 0u);
            EXPECT_NE(std::find(layout.strings.begin(), layout.strings.end(), "1199" + std::string(15, 'd')),
                      layout.strings.end());

            // 16: smaller than any record; 4098: not a multiple of a word; 4096 and 65536.
            for (const int chunk : {16, 4096, 4098, 65536}) {
                SCOPED_TRACE("buffer " + std::to_string(chunk));
                const std::string file = path("chunk" + std::to_string(chunk) + ".kvb");
                int buffer = 0;
                ASSERT_GT(write(_scene, file, sharing, swap, chunk, &buffer), kChildren);
                EXPECT_TRUE(readBytes(file) == expected) << "bytes differ from the default buffer's";
                // The buffer grows only for a record longer than itself.
                EXPECT_LE(buffer, std::max((chunk + 3) & ~3, int(layout.longestRecord)));
                std::filesystem::remove(file);
            }
        }
    // The independent reader of the layout walks every section of each file to its end.
    const RunResult checked = runProgram(check);
    EXPECT_EQ(checked.status, 0) << checked.output;
}

TEST_F(ChunkWriteTest, AWriteThatFailsPartWayKeepsTheOldFileWhole) {
    tstLeaf* leaf = tstLeaf::_instantiate();
    leaf->_value = 5;
    leaf->_label.set("old");
    const std::string file = path("kept.kvb");
    ASSERT_GT(write(leaf, file, true, false, -1), 0);
    leaf->decrementRefCount();
    const std::vector<unsigned char> old = readBytes(file);
    _scene = makeScene();

    // The file system refuses bytes past 64 KiB: the write fails after several buffers went out.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
    struct rlimit limited = saved;
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const int slots = write(_scene, file, true, false, 4096);
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_EQ(slots, 0);
    EXPECT_TRUE(readBytes(file) == old);
    // No temporary file is left beside it.
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(_folder)) {
        ++files;
        EXPECT_EQ(item.path().filename(), "kept.kvb");
    }
    EXPECT_EQ(files, 1);
    // A folder that does not exist: nothing written, nothing made.
    EXPECT_EQ(write(_scene, path("missing/scene.kvb"), true, false, -1), 0);
    EXPECT_FALSE(std::filesystem::exists(path("missing")));
}

TEST_F(ChunkWriteTest, AFullDiskIsAFailedWriteWhateverTheFileSize) {
    _scene = makeScene();
    tstLeaf* leaf = tstLeaf::_instantiate();
    // The small file fits the stream's own buffer: only its flush meets the full disk.
    for (kvObject* root : {static_cast<kvObject*>(leaf), static_cast<kvObject*>(_scene)}) {
        kvStandardFile* full = kvStandardFile::_instantiate();
        ASSERT_NE(full->fopen("/dev/full", "wb"), nullptr);
        kvKVBFile* out = kvKVBFile::_instantiate();
        out->setFile(full);
        out->addObject(root, "root");
        EXPECT_EQ(out->writeFile(nullptr), 0);
        out->decrementRefCount();
        full->close();
        full->decrementRefCount();
    }
    leaf->decrementRefCount();
}

TEST_F(ChunkWriteTest, AStringChangedAfterTheObjectWasAddedIsWrittenAsItIsNow) {
    tstLeaf* leaf = tstLeaf::_instantiate();
    leaf->_value = 9;
    leaf->_label.set("before");
    kvKVBFile* out = kvKVBFile::_instantiate();
    out->_forceChunkSize = 16;
    out->addObject(leaf, "root");
    leaf->_label.set("changed after adding");
    const std::string file = path("changed.kvb");
    EXPECT_GT(out->writeFile(file.c_str()), 0);
    out->decrementRefCount();
    leaf->decrementRefCount();

    const std::vector<unsigned char> bytes = readBytes(file);
    const Layout layout = decodeLayout(bytes);
    // The leaf's record: class, size, _value, the string-table index of _label.
    ASSERT_EQ(word(bytes, 20, false), 1u);
    const uint32_t label = word(bytes, layout.objectsAt + 12, false);
    ASSERT_LT(label, layout.strings.size());
    EXPECT_EQ(layout.strings[label], "changed after adding");
    EXPECT_EQ(word(bytes, layout.objectsAt + 8, false), 9u);
}
