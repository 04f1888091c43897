// Scene files larger than the reader's buffer: every section streams through it in pieces, with
// records, strings and memory blocks lying across the buffer's refills, and a file cut anywhere
// (at a refill or at a section's end) is refused.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "KvbSupport.h"
#include "KvbTestClasses.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvDependencyList.h"

using namespace Zuz::Core;
using kvbtest::tstNode;

namespace {

constexpr int kChildren = 1500;
constexpr int kInts = 3001; // an odd count: the block ends off a 4-byte word of the buffer

uint32_t word(const std::vector<unsigned char>& bytes, size_t at, bool swap) {
    uint32_t v;
    std::memcpy(&v, &bytes[at], 4);
    return swap ? __builtin_bswap32(v) : v;
}

// A root whose block of ints and block of references are each larger than a 4096-byte buffer,
// and children whose names make a string table several buffers long.
tstNode* makeScene() {
    tstNode* root = tstNode::_instantiate();
    root->_i = -1;
    root->_name.set("root");
    auto* ints = static_cast<int32_t*>(kvCoreHeap::allocate(nullptr, kInts * sizeof(int32_t)));
    for (int i = 0; i < kInts; ++i)
        ints[i] = i * 7919 - 123456;
    root->_block = ints;
    auto* objects = static_cast<kvObject**>(kvCoreHeap::allocateZeroed(nullptr, kChildren * sizeof(void*)));
    for (int i = 0; i < kChildren; ++i) {
        tstNode* child = tstNode::_instantiate();
        child->_i = i;
        child->_l = -int64_t(i) * 1000003;
        // Names of every length from 1 to 53 bytes, all different.
        child->_name.set((std::to_string(i) + std::string(size_t(i % 53), char('a' + i % 26))).c_str());
        objects[i] = child;
    }
    root->_objects = objects;
    return root;
}

// The ends of the sections of a file of the newest layout, from its header and the sections' own
// size words: string table, meta-fields, alignments, meta-objects, [pool names], entries, [index],
// objects, memory blocks.
std::vector<size_t> sectionEnds(const std::vector<unsigned char>& bytes) {
    const bool swap = word(bytes, 40, false) != 0xFADA;
    const uint32_t flags = word(bytes, 44, swap);
    std::vector<size_t> ends;
    size_t at = 48;
    auto fixed = [&](size_t n) { ends.push_back(at += n); };
    auto sized = [&]() { fixed(word(bytes, at, swap)); };
    sized();                      // strings
    fixed(word(bytes, 32, swap)); // meta-fields
    sized();                      // alignments
    fixed(word(bytes, 8, swap));  // meta-objects
    if (flags & (1u << 28))       // pool names
        sized();
    fixed(word(bytes, 0, swap)); // entries
    if (flags & (1u << 29))      // index of shared entries
        sized();
    fixed(word(bytes, 16, swap)); // objects
    fixed(word(bytes, 24, swap)); // memory blocks
    return ends;
}

class ChunkReadTest : public KvbTest {
protected:
    std::vector<unsigned char> write(const std::string& file, bool sharing, bool swap) {
        tstNode* root = makeScene();
        _written = root;
        kvKVBFile* out = kvKVBFile::_instantiate();
        out->_sharingState = sharing;
        out->_endianSwap = swap;
        out->addObject(root, "root");
        EXPECT_GT(out->writeFile(file.c_str()), 0);
        out->decrementRefCount();
        return readBytes(file);
    }
    void TearDown() override {
        if (_written)
            _written->decrementRefCount();
        KvbTest::TearDown();
    }
    tstNode* _written = nullptr;
};

} // namespace

TEST_F(ChunkReadTest, FilesLargerThanTheBufferReadWholeInEveryBufferSize) {
    for (const bool sharing : {false, true})
        for (const bool swap : {false, true}) {
            const std::string file = path("big" + std::to_string(sharing) + std::to_string(swap) + ".kvb");
            const std::vector<unsigned char> bytes = write(file, sharing, swap);
            ASSERT_GT(bytes.size(), 48u);
            const std::vector<size_t> ends = sectionEnds(bytes);
            ASSERT_EQ(ends.back(), bytes.size());
            EXPECT_EQ(word(bytes, 40, false) != 0xFADA, swap);
            // The string table, the object section and the memory blocks each span several
            // 4096-byte buffers.
            EXPECT_GT(word(bytes, 48, swap), 3u * 4096);
            EXPECT_GT(word(bytes, 16, swap), 3u * 4096);
            EXPECT_GT(word(bytes, 24, swap), 3u * 4096);

            for (const int chunk : {16, 4096, 4098, 65536, -1})
                for (const bool fromMemory : {false, true}) {
                    SCOPED_TRACE("sharing " + std::to_string(sharing) + " swap " + std::to_string(swap) +
                                 " chunk " + std::to_string(chunk) + (fromMemory ? " memory" : " file"));
                    kvKVBFile* in = kvKVBFile::_instantiate();
                    in->_forceChunkSize = chunk;
                    const int slots = fromMemory ? in->readFromBuffer(bytes.data(), bytes.size(), "big.kvb")
                                                 : in->readFile(file.c_str());
                    ASSERT_GT(slots, kChildren);
                    EXPECT_TRUE(in->_validState);
                    EXPECT_EQ(in->_endianSwap, swap);
                    auto* root = dynamic_cast<tstNode*>(in->findObjectRefByEntryName("root"));
                    ASSERT_NE(root, nullptr);
                    EXPECT_EQ(compareGraphs(_written, root), "");
                    // The buffer serves one read only, and stays far below the file's size: at most
                    // the forced size, or what the largest table or block piece needs.
                    EXPECT_EQ(in->_chunk, nullptr);
                    if (chunk > 0 && chunk <= 4098) {
                        EXPECT_LE(in->_chunkSize, 8192);
                        EXPECT_LT(in->_chunkSize, int(bytes.size()) / 4);
                    } else {
                        // Never more than the file itself.
                        EXPECT_LE(in->_chunkSize,
                                  chunk > 0 ? std::min(chunk, int(bytes.size()) + 3) : int(bytes.size()) + 3);
                    }
                    in->decrementRefCount();
                }
            _written->decrementRefCount();
            _written = nullptr;
        }
}

TEST_F(ChunkReadTest, FilesCutAtARefillOrASectionEndAreRefused) {
    const std::string file = path("whole.kvb");
    const std::vector<unsigned char> bytes = write(file, false, false);
    std::vector<size_t> cuts = sectionEnds(bytes);
    cuts.pop_back(); // the end of the last section is the whole file
    for (size_t at = 4096; at < bytes.size(); at += 4096)
        cuts.push_back(at);
    for (size_t at : {size_t(0), size_t(47), size_t(48), bytes.size() - 1, bytes.size() - 4})
        cuts.push_back(at);
    for (const size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(bytes.size()));
        const std::vector<unsigned char> part(bytes.begin(), bytes.begin() + long(cut));
        const std::string cutFile = path("cut.kvb");
        writeBytes(cutFile, part);
        for (const bool fromMemory : {false, true}) {
            kvKVBFile* in = kvKVBFile::_instantiate();
            in->_forceChunkSize = 4096;
            const int slots = fromMemory ? in->readFromBuffer(part.data(), part.size(), "cut.kvb")
                                         : in->readFile(cutFile.c_str());
            EXPECT_EQ(slots, -1);
            EXPECT_FALSE(in->_validState);
            EXPECT_EQ(in->getCount(), 0);
            EXPECT_EQ(in->_chunk, nullptr);
            in->decrementRefCount();
        }
    }
    // The whole file still reads.
    kvKVBFile* in = kvKVBFile::_instantiate();
    in->_forceChunkSize = 4096;
    EXPECT_GT(in->readFile(file.c_str()), kChildren);
    in->decrementRefCount();
}

// Blocks of compound elements are copied as they are stored; a raw pointer inside one is an address
// of the writing program and must not come back as a pointer.
TEST_F(KvbTest, PointersInsideCompoundBlocksDoNotComeBackFromAFile) {
    kvDependencyOrderedList* ordered = kvDependencyOrderedList::_instantiate();
    ordered->_dependencies->append(kvDependency{ordered, ordered});
    ordered->_dependencies->append(kvDependency{nullptr, ordered});
    const std::string file = path("dependencies.kvb");
    kvKVBFile* out = kvKVBFile::_instantiate();
    out->addObject(ordered, "ordered");
    ASSERT_GT(out->writeFile(file.c_str()), 0);
    out->decrementRefCount();

    kvKVBFile* in = kvKVBFile::_instantiate();
    ASSERT_GT(in->readFile(file.c_str()), 0);
    auto* back = dynamic_cast<kvDependencyOrderedList*>(in->findObjectRefByEntryName("ordered"));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->_dependencies, nullptr);
    ASSERT_EQ(back->_dependencies->getCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(back->_dependencies->get(i)._before, nullptr);
        EXPECT_EQ(back->_dependencies->get(i)._after, nullptr);
    }
    in->decrementRefCount();
    ordered->decrementRefCount();
}
