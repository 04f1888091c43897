// Scene files the engine writes, decoded here from the file layout alone (header, string table,
// meta-field, alignment and meta-object tables, pool names, entries, index, info word, objects,
// memory blocks) in every combination of the writer's options.

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "KvbSupport.h"
#include "KvbTestClasses.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/io/kvKVBMetaInfo.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMetaObject.h"

using namespace Zuz::Core;
using kvbtest::tstLeaf;
using kvbtest::tstNode;
using kvbtest::tstSceneInfo;

namespace {

// Everything of one file, as its bytes say.
struct Decoded {
    struct Class {
        std::string name;
        uint32_t w[6];
        std::vector<std::array<uint16_t, 3>> descriptors; // type, internal index, size
    };
    struct Record {
        uint32_t cls;
        std::vector<uint32_t> words; // the values after the two leading words
    };
    uint32_t h[12];
    std::vector<std::optional<std::string>> strings; // nullopt: a length-0 (null) entry
    std::vector<std::string> kinds;
    std::vector<Class> classes;
    std::vector<std::string> poolNames;
    std::vector<Record> entries;
    std::vector<int16_t> index;
    int32_t infoPlace = -1;
    std::vector<Record> objects;
    std::vector<uint8_t> memory;

    int classIndex(const std::string& name) const {
        for (size_t i = 0; i < classes.size(); ++i)
            if (classes[i].name == name)
                return int(i);
        return -1;
    }
    const Record& entryOfSlot(size_t slot) const {
        return entries[index.empty() ? slot : size_t(index[slot])];
    }
    size_t slotCount() const { return index.empty() ? entries.size() : index.size(); }
};

class Bytes {
public:
    Bytes(const std::vector<unsigned char>& d, bool swap) : _d(d), _swap(swap) {}
    uint32_t word() {
        need(4);
        uint32_t v;
        std::memcpy(&v, &_d[_at], 4);
        _at += 4;
        return _swap ? __builtin_bswap32(v) : v;
    }
    uint16_t half() {
        need(2);
        uint16_t v;
        std::memcpy(&v, &_d[_at], 2);
        _at += 2;
        return _swap ? __builtin_bswap16(v) : v;
    }
    std::string text(size_t n) {
        need(n);
        std::string s(reinterpret_cast<const char*>(&_d[_at]), n);
        _at += n;
        return s.substr(0, s.find('\0'));
    }
    std::string cstring() {
        std::string s;
        for (need(1); _d[_at]; need(1))
            s += char(_d[_at++]);
        ++_at;
        return s;
    }
    size_t at() const { return _at; }
    bool ok() const { return _ok; }

private:
    void need(size_t n) {
        if (_at + n > _d.size()) {
            _ok = false;
            throw std::out_of_range("past the end");
        }
    }
    const std::vector<unsigned char>& _d;
    bool _swap;
    size_t _at = 0;
    bool _ok = true;
};

// Decodes a version-8 file; every section must take exactly the bytes its size says and the
// sections must end with the file.
std::string decode(const std::vector<unsigned char>& d, Decoded& out) {
    if (d.size() < 48)
        return "short";
    uint32_t magic;
    std::memcpy(&magic, &d[40], 4);
    const bool swap = magic != 0xFADA;
    Bytes b(d, swap);
    try {
        for (auto& w : out.h)
            w = b.word();
        if (out.h[10] != 0xFADA || (out.h[11] & 0xFFFF) != 8)
            return "magic or version";
        auto expectSize = [&](size_t start, size_t size, const char* what) {
            if (b.at() - start != size)
                throw std::runtime_error(std::string(what) + " size");
        };
        // String table.
        size_t start = b.at();
        const uint32_t stringSize = b.word(), stringCount = b.word();
        for (uint32_t i = 0; i < stringCount; ++i) {
            const uint32_t n = b.word();
            if (n == 0)
                out.strings.emplace_back(std::nullopt);
            else
                out.strings.emplace_back(b.text(n));
        }
        expectSize(start, stringSize, "string table");
        // Meta-field table.
        start = b.at();
        std::vector<uint32_t> lengths;
        for (uint32_t i = 0; i < out.h[9]; ++i) {
            lengths.push_back(b.word());
            b.word();
            b.word();
        }
        for (uint32_t n : lengths)
            out.kinds.push_back(b.text(n));
        expectSize(start, out.h[8], "meta-field table");
        // Alignment table.
        start = b.at();
        const uint32_t alignmentSize = b.word();
        b.word();
        lengths.assign(b.word(), 0);
        for (auto& n : lengths)
            n = b.word();
        for (uint32_t n : lengths)
            b.text(n);
        expectSize(start, alignmentSize, "alignment table");
        // Meta-object table.
        start = b.at();
        out.classes.resize(out.h[3]);
        for (auto& c : out.classes)
            for (auto& w : c.w)
                w = b.word();
        for (auto& c : out.classes) {
            c.name = b.text(c.w[0]);
            for (uint32_t k = 0; k < c.w[3]; ++k) {
                std::array<uint16_t, 3> desc;
                for (auto& s : desc)
                    s = b.half();
                c.descriptors.push_back(desc);
            }
        }
        expectSize(start, out.h[2], "meta-object table");
        if (out.h[11] & (1u << 30))
            return "unexpected external table";
        if (out.h[11] & (1u << 28)) {
            start = b.at();
            const uint32_t size = b.word(), count = b.word();
            for (uint32_t i = 0; i < count; ++i)
                out.poolNames.push_back(b.cstring());
            expectSize(start, size, "pool name table");
        }
        auto record = [&](Decoded::Record& r) {
            const size_t begin = b.at();
            r.cls = b.word();
            const uint32_t size = b.word();
            if (size < 8 || size % 4)
                throw std::runtime_error("record size");
            for (uint32_t k = 8; k < size; k += 4)
                r.words.push_back(b.word());
            expectSize(begin, size, "record");
        };
        start = b.at();
        out.entries.resize(out.h[1]);
        for (auto& r : out.entries)
            record(r);
        expectSize(start, out.h[0], "entry section");
        if (out.h[11] & (1u << 29)) {
            start = b.at();
            const uint32_t size = b.word(), count = b.word();
            for (uint32_t i = 0; i < count; ++i)
                out.index.push_back(int16_t(b.half()));
            expectSize(start, size, "index section");
        }
        if (out.h[11] & (1u << 31))
            out.infoPlace = int32_t(b.word());
        start = b.at();
        out.objects.resize(out.h[5]);
        for (auto& r : out.objects)
            record(r);
        expectSize(start, out.h[4], "object section");
        out.memory.assign(d.begin() + long(b.at()), d.end());
        if (out.memory.size() != out.h[6])
            return "memory-block section is " + std::to_string(out.memory.size()) + " bytes, header says " +
                   std::to_string(out.h[6]);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

size_t pad4(size_t n) {
    return (n + 3) & ~size_t(3);
}

int32_t asInt(uint32_t w) {
    return int32_t(w);
}

struct Options {
    bool sharing, swap, pools;
};

class FormatTest : public KvbTest {
protected:
    // root: every field kind, null strings among them; two children of one class; one leaf made
    // in a pool of its own; an info naming the root.
    void build() {
        kvMemoryPoolContext* context = kvMemoryPoolContext::getCurrentMemoryPoolContext();
        ASSERT_NE(context, nullptr);
        kvMemoryPool* fallback = context->getMemoryPool(kvDirectory::kDefaultPoolHandle);
        for (int h = 0; h < 73 && !_pool; ++h) {
            kvMemoryPool* pool = context->getMemoryPool(h);
            if (h != kvDirectory::kDefaultPoolHandle && h != kvDirectory::kCurrentPoolHandle && pool &&
                pool != fallback && pool != context->getMemoryPool(kvDirectory::kCurrentPoolHandle) &&
                context->getMemoryPoolHandle(pool) == h) {
                _pool = pool;
                _poolHandle = h;
            }
        }
        ASSERT_NE(_pool, nullptr);

        _info = tstSceneInfo::_instantiate();
        _info->setName("scene");
        _root = tstNode::_instantiate();
        tstNode* a = tstNode::_instantiate();
        tstNode* b = tstNode::_instantiate();
        tstLeaf* leaf = tstLeaf::_instantiate(_pool);
        ASSERT_EQ(leaf->getMemoryPool(), _pool);
        _root->_name.set(nullptr);
        a->_name.set("a");
        b->_name.set("b");
        leaf->_label.set(nullptr);
        kvStringRef first("first");
        kvStringRef::addRef(first.get());
        _root->_names[0] = first.get();
        _root->_children->append(a);
        _root->_children->append(b);
        _root->_children->append(leaf);
        kvSmartPointerAssign(_root->_child, a);
        kvSmartPointerAssign(_root->_pair[1], b);
        auto* texts = static_cast<const char**>(kvCoreHeap::allocateZeroed(nullptr, 2 * sizeof(void*)));
        kvStringRef x("x");
        kvStringRef::addRef(x.get());
        texts[1] = x.get();
        _root->_texts = texts;
        kvSmartPointerAssign(_info->_root, static_cast<kvObject*>(_root));
        a->decrementRefCount();
        b->decrementRefCount();
        leaf->decrementRefCount();
        _root->decrementRefCount();
    }
    void TearDown() override {
        if (_info)
            _info->decrementRefCount();
        KvbTest::TearDown();
    }

    std::vector<unsigned char> write(const Options& o) {
        kvKVBFile* out = kvKVBFile::_instantiate();
        out->_sharingState = o.sharing;
        out->_endianSwap = o.swap;
        out->_useMemoryPoolAssignmentsState = o.pools;
        out->appendInfo(_info);
        out->addObject(_root, "root");
        const std::string file = path("format.kvb");
        EXPECT_GT(out->writeFile(file.c_str()), 0);
        out->decrementRefCount();
        return readBytes(file);
    }

    tstSceneInfo* _info = nullptr;
    tstNode* _root = nullptr;
    kvMemoryPool* _pool = nullptr;
    int _poolHandle = -1;
};

} // namespace

TEST_F(FormatTest, FilesFollowTheLayoutInEveryWriterOption) {
    build();
    ASSERT_NE(_pool, nullptr);
    // tstNode's stored fields in order, with the bytes each takes in a record: references and
    // strings are one 4-byte word per element.
    const std::vector<uint16_t> nodeSizes{1, 1, 2, 4, 4, 8, 4, 8, 12, 4, 8, 4, 4, 8, 4, 4, 4, 4, 4, 4};
    const std::map<std::string, size_t> entrySizes{
        {"kvDirEntry", 12}, {"kvObjectDirEntry", 20}, {"kvMemoryDirEntry", 32}};

    for (int bits = 0; bits < 8; ++bits) {
        const Options o{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
        SCOPED_TRACE(std::string("sharing ") + (o.sharing ? "on" : "off") + ", swap " +
                     (o.swap ? "on" : "off") + ", pools " + (o.pools ? "on" : "off"));
        const std::vector<unsigned char> bytes = write(o);
        Decoded f;
        ASSERT_EQ(decode(bytes, f), "");
        EXPECT_EQ((f.h[11] >> 29) & 1, o.sharing ? 1u : 0u);
        EXPECT_EQ((f.h[11] >> 28) & 1, o.pools ? 1u : 0u);
        EXPECT_EQ(f.poolNames.size(), o.pools ? 73u : 0u);

        // Classes: the table starts with the root class and the entry classes' ancestors; every
        // parent precedes its child; entries and infos are named objects.
        ASSERT_GE(f.classes.size(), 3u);
        EXPECT_EQ(f.classes[0].name, "kvObject");
        EXPECT_EQ(f.classes[1].name, "kvNamedObject");
        EXPECT_EQ(f.classes[2].name, "kvDirEntry");
        for (size_t i = 0; i < f.classes.size(); ++i) {
            const auto& c = f.classes[i];
            EXPECT_EQ(c.w[0] % 2, 0u) << c.name;
            EXPECT_EQ(c.w[0], (c.name.size() + 2) & ~size_t(1)) << c.name;
            EXPECT_LT(asInt(c.w[4]), int(i)) << c.name;
        }
        auto parentOf = [&](const std::string& name) {
            const int i = f.classIndex(name);
            return i < 0 || asInt(f.classes[size_t(i)].w[4]) < 0 ? std::string("-")
                                                                 : f.classes[f.classes[size_t(i)].w[4]].name;
        };
        EXPECT_EQ(parentOf("kvObject"), "-");
        EXPECT_EQ(parentOf("kvNamedObject"), "kvObject");
        EXPECT_EQ(parentOf("kvDirEntry"), "kvNamedObject");
        EXPECT_EQ(parentOf("kvInfo"), "kvNamedObject");
        EXPECT_EQ(parentOf("tstSceneInfo"), "kvInfo");
        const int node = f.classIndex("tstNode");
        ASSERT_GE(node, 0);
        std::vector<uint16_t> sizes;
        for (const auto& d : f.classes[size_t(node)].descriptors)
            sizes.push_back(d[2]);
        EXPECT_EQ(sizes, nodeSizes);

        // Every record is 8 bytes and its class's descriptor sizes, each padded to a word.
        auto recordSize = [&](uint32_t cls) {
            size_t n = 8;
            for (const auto& d : f.classes.at(cls).descriptors)
                n += pad4(d[2]);
            return n;
        };
        for (const auto* list : {&f.entries, &f.objects})
            for (const auto& r : *list) {
                ASSERT_LT(r.cls, f.classes.size());
                EXPECT_EQ(8 + 4 * r.words.size(), recordSize(r.cls)) << f.classes[r.cls].name;
            }
        for (const auto& r : f.entries) {
            const auto& name = f.classes[r.cls].name;
            if (entrySizes.count(name)) {
                EXPECT_EQ(8 + 4 * r.words.size(), entrySizes.at(name)) << name;
            }
        }

        // Strings: every entry's name is an index into the table, the null name a length-0 entry.
        int nullStrings = 0;
        for (const auto& s : f.strings)
            nullStrings += !s.has_value();
        EXPECT_EQ(nullStrings, 1);
        bool someUnnamed = false;
        for (const auto& r : f.entries) {
            const int32_t name = asInt(r.words.at(0));
            ASSERT_GE(name, 0);
            ASSERT_LT(size_t(name), f.strings.size());
            someUnnamed |= !f.strings[size_t(name)].has_value();
        }
        EXPECT_TRUE(someUnnamed);

        // Object entries: name, class index, pool handle. The leaf made in a pool of its own records
        // that pool's handle when pool assignments are on; everything else -1.
        std::vector<std::pair<uint32_t, int32_t>> objectSlots; // class in file, handle
        for (size_t slot = 0; slot < f.slotCount(); ++slot) {
            const auto& e = f.entryOfSlot(slot);
            if (f.classes[e.cls].name != "kvObjectDirEntry")
                continue;
            const uint32_t cls = e.words.at(1);
            const int32_t handle = asInt(e.words.at(2));
            ASSERT_LT(cls, f.classes.size());
            const bool inOwnPool = f.classes[cls].name == "tstLeaf";
            EXPECT_EQ(handle, inOwnPool && o.pools ? _poolHandle : -1) << f.classes[cls].name;
            objectSlots.emplace_back(cls, handle);
        }

        // Shared entries: one record per class and pool whatever the names; slots of equal class
        // and pool give equal shorts, and no two unique records differ only in their name word.
        if (o.sharing) {
            ASSERT_EQ(f.index.size(), f.slotCount());
            for (size_t i = 0; i < f.entries.size(); ++i)
                for (size_t j = i + 1; j < f.entries.size(); ++j) {
                    const auto& x = f.entries[i];
                    const auto& y = f.entries[j];
                    const bool sameButName =
                        x.cls == y.cls && x.words.size() == y.words.size() &&
                        std::equal(x.words.begin() + 1, x.words.end(), y.words.begin() + 1);
                    EXPECT_FALSE(sameButName) << "entries " << i << " and " << j;
                }
            std::map<std::pair<uint32_t, int32_t>, int> shortOf;
            int k = 0;
            for (size_t slot = 0; slot < f.slotCount(); ++slot) {
                const auto& e = f.entryOfSlot(slot);
                if (f.classes[e.cls].name != "kvObjectDirEntry")
                    continue;
                const auto key = objectSlots[size_t(k++)];
                auto [it, fresh] = shortOf.emplace(key, f.index[slot]);
                if (!fresh) {
                    EXPECT_EQ(it->second, f.index[slot]);
                }
            }
        } else {
            EXPECT_TRUE(f.index.empty());
        }

        // Memory blocks: each padded to a word; the block of strings holds the null entry's index
        // for its null element.
        size_t blocks = 0;
        int stringBlocks = 0;
        for (size_t slot = 0; slot < f.slotCount(); ++slot) {
            const auto& e = f.entryOfSlot(slot);
            if (f.classes[e.cls].name != "kvMemoryDirEntry")
                continue;
            const uint32_t size = e.words.at(1);
            const uint32_t kind = e.words.at(2);
            ASSERT_LT(kind, f.kinds.size());
            if (f.kinds[kind] == "kvStringMetaField") {
                ASSERT_EQ(size, 8u);
                ASSERT_LE(blocks + 8, f.memory.size());
                uint32_t element[2];
                std::memcpy(element, &f.memory[blocks], 8);
                for (auto& w : element)
                    w = o.swap ? __builtin_bswap32(w) : w;
                ASSERT_LT(element[0], f.strings.size());
                ASSERT_LT(element[1], f.strings.size());
                EXPECT_FALSE(f.strings[element[0]].has_value());
                EXPECT_EQ(f.strings[element[1]], std::optional<std::string>("x"));
                ++stringBlocks;
            }
            blocks += pad4(size);
        }
        EXPECT_EQ(stringBlocks, 1);
        EXPECT_EQ(blocks, f.memory.size());

        // The info word names the slot of the info list.
        EXPECT_GE(f.infoPlace, 0);
        EXPECT_LT(size_t(f.infoPlace), f.slotCount());
    }
}

// A read counts the file's sections as its header and tables give them; a failed read counts
// only the attempt.
TEST_F(FormatTest, ReadStatisticsCountWhatTheyName) {
    build();
    ASSERT_NE(_pool, nullptr);
    const std::vector<unsigned char> bytes = write({true, false, true});
    Decoded f;
    ASSERT_EQ(decode(bytes, f), "");
    int64_t* const counters[] = {&kvKVBFile::gStatKvbCount,
                                 &kvKVBFile::gStatKvbSize,
                                 &gStatKvbEntryCount,
                                 &gStatKvbEntrySize,
                                 &gStatKvbMetaObjectCount,
                                 &gStatKvbMetaObjectSize,
                                 &kvKVBFile::gStatKvbObjectCount,
                                 &gStatKvbObjectSize,
                                 &gStatKvbMetaFieldCount,
                                 &gStatKvbMetaFieldSize,
                                 &gStatKvbMemoryRefCount,
                                 &gStatKvbMemoryRefSize,
                                 &gStatKvbStringSize,
                                 &gStatKvbIndexSize};
    constexpr size_t n = sizeof counters / sizeof counters[0];
    auto snapshot = [&] {
        std::array<int64_t, n> values;
        for (size_t i = 0; i < n; ++i)
            values[i] = *counters[i];
        return values;
    };
    uint32_t stringSize, indexSize;
    std::memcpy(&stringSize, &bytes[48], 4);
    indexSize = uint32_t(8 + 2 * f.index.size());
    const std::array<int64_t, n> expected{
        1,          int64_t(f.h[0]) + f.h[2] + f.h[4] + f.h[6] + f.h[8] + indexSize + stringSize + 48,
        f.h[1],     f.h[0],
        f.h[3],     f.h[2],
        f.h[5],     f.h[4],
        f.h[9],     f.h[8],
        f.h[7],     f.h[6],
        stringSize, indexSize};

    const std::array<int64_t, n> before = snapshot();
    kvKVBFile* in = kvKVBFile::_instantiate();
    ASSERT_GT(in->readFromBuffer(bytes.data(), bytes.size(), "stats.kvb"), 0);
    dropAllReferences(in);
    in->decrementRefCount();
    const std::array<int64_t, n> after = snapshot();
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(after[i] - before[i], expected[i]) << "counter " << i;

    std::vector<unsigned char> truncated(bytes.begin(), bytes.end() - 4);
    in = kvKVBFile::_instantiate();
    EXPECT_LT(in->readFromBuffer(truncated.data(), truncated.size(), "cut.kvb"), 0);
    in->decrementRefCount();
    const std::array<int64_t, n> failed = snapshot();
    EXPECT_EQ(failed[0] - after[0], 1);
    for (size_t i = 1; i < n; ++i)
        EXPECT_EQ(failed[i], after[i]) << "counter " << i;
}

// The fast object read through the cached per-class field lists gives the objects the regular
// read gives, in every writer option.
TEST_F(FormatTest, FastReadAndRegularReadGiveAlikeDirectories) {
    build();
    ASSERT_NE(_pool, nullptr);
    const int first = kvObject::getClassMetaSafe()->getMetaFieldCount();
    for (int bits = 0; bits < 8; ++bits) {
        const Options o{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
        SCOPED_TRACE(bits);
        const std::vector<unsigned char> bytes = write(o);
        kvKVBFile* regular = kvKVBFile::_instantiate();
        kvKVBFile* fast = kvKVBFile::_instantiate();
        fast->_cacheMetaInfo = true;
        ASSERT_GT(regular->readFromBuffer(bytes.data(), bytes.size(), "regular.kvb"), 0);
        ASSERT_EQ(fast->readFromBuffer(bytes.data(), bytes.size(), "fast.kvb"), regular->getCount());
        EXPECT_EQ(regular->_metaObjectInfoList, nullptr);
        ASSERT_NE(fast->_metaObjectInfoList, nullptr);
        EXPECT_EQ(fast->_metaObjectInfoList->getCount(), fast->_metaObjectCount);
        // The node class: its stored fields first, then its constructing references, then the rest.
        Decoded f;
        ASSERT_EQ(decode(bytes, f), "");
        const int node = f.classIndex("tstNode");
        ASSERT_GE(node, 0);
        const kvKVBMetaInfoStruct& info = fast->_metaObjectInfoList->data()[node];
        EXPECT_EQ(info._persistentCount, 20);
        EXPECT_EQ(info._constructCount, 0); // _list and _children construct theirs but are stored
        EXPECT_EQ(info._persistentCount + info._constructCount + info._resetCount,
                  tstNode::getClassMetaSafe()->getMetaFieldCount() - first);
        ASSERT_NE(info._mfList, nullptr);
        EXPECT_STREQ(info._mfList->get(0)->getFieldName(), "_flag");
        EXPECT_STREQ(info._mfList->get(info._persistentCount - 1)->getFieldName(), "_children");

        for (int slot = 0; slot < regular->getCount(); ++slot) {
            if (regular->getEntry(slot)->getReferentKind() != kvDirEntry::kReferentObject)
                continue;
            auto* a = static_cast<kvObject*>(regular->getRef(slot));
            auto* b = static_cast<kvObject*>(fast->getRef(slot));
            EXPECT_EQ(compareGraphs(a, b), "") << "slot " << slot;
        }
        dropAllReferences(regular);
        dropAllReferences(fast);
        regular->decrementRefCount();
        fast->decrementRefCount();
    }
}
