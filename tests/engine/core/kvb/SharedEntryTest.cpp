// Slots that share one entry object (files written with shared entries), fields a record does not
// hold, and references inside compound values of object records.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "KvbSupport.h"
#include "KvbTestClasses.h"
#include "engine/core/io/kvDirectory.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/io/kvKVBMetaInfo.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"

using namespace Zuz::Core;
using kvbtest::tstLeaf;
using kvbtest::tstNode;

namespace kvbshared {

// Keeps a list it makes itself and never stores.
class tstCacheHolder : public kvObject {
    KV_DECLARE_CLASS(tstCacheHolder)

public:
    int32_t _value;
    kvIntList* _cache;
    KV_FIELD_HANDLES(_value, _cache)
};

KV_IMPLEMENT_CLASS(tstCacheHolder, kvObject)
KV_FIELDS(tstCacheHolder)
KV_FIELD(_value, kvIntMetaField);
{
    kvObjectRefMetaField* cache = KV_OBJECT_FIELD(_cache, kvIntList);
    cache->_construct = true;
    cache->_persistent = false;
}
KV_FIELDS_END

// A compound value with an object reference among its parts, beside a list of its own.
class tstInfoHolder : public kvObject {
    KV_DECLARE_CLASS(tstInfoHolder)

public:
    kvKVBMetaInfoStruct _info;
    kvIntList* _numbers;
    KV_FIELD_HANDLES(_info, _numbers)
};

KV_IMPLEMENT_CLASS(tstInfoHolder, kvObject)
KV_FIELDS(tstInfoHolder)
KV_FIELD(_info, kvKVBMetaInfoStructMetaField);
KV_OBJECT_FIELD(_numbers, kvIntList);
KV_FIELDS_END

} // namespace kvbshared

using kvbshared::tstCacheHolder;
using kvbshared::tstInfoHolder;

namespace {

// The object of slot i, null for slots of other kinds.
kvObject* objectAt(kvDirectory* directory, int i) {
    kvDirEntry* entry = directory->getShared(i);
    return entry && entry->getReferentKind() == kvDirEntry::kReferentObject
               ? static_cast<kvObject*>(directory->getRef(i))
               : nullptr;
}

bool isLeaf(kvObject* object) {
    return object && object->isOfType(tstLeaf::getClassMetaSafe());
}

class SharedEntryTest : public KvbTest {
protected:
    void SetUp() override {
        KvbTest::SetUp();
        tstCacheHolder::arkRegister();
        tstInfoHolder::arkRegister();
    }

    // A root holding leaves of one class: in a shared file every leaf slot names one entry record.
    tstNode* makeScene(int leaves) {
        tstNode* root = tstNode::_instantiate();
        for (int i = 0; i < leaves; ++i) {
            tstLeaf* leaf = tstLeaf::_instantiate();
            leaf->_value = 100 + i;
            leaf->_label.set(i % 2 ? "odd" : "even");
            root->_children->append(leaf);
            leaf->decrementRefCount();
        }
        return root;
    }

    std::string write(kvObject* root, const std::string& name, bool sharing) {
        const std::string file = path(name);
        kvKVBFile* out = kvKVBFile::_instantiate();
        out->_sharingState = sharing;
        out->addObject(root, "root");
        EXPECT_GT(out->writeFile(file.c_str()), 0);
        out->decrementRefCount();
        return file;
    }

    kvKVBFile* read(const std::string& file, bool fast = false) {
        kvKVBFile* in = kvKVBFile::_instantiate();
        in->_cacheMetaInfo = fast;
        EXPECT_GT(in->readFile(file.c_str()), 0) << file;
        return in;
    }
};

TEST_F(SharedEntryTest, LeafSlotsOfASharedFileShareOneEntryAimedAtEachSlotInTurn) {
    constexpr int kLeaves = 200;
    tstNode* root = makeScene(kLeaves);
    const std::string file = write(root, "shared.kvb", true);
    root->decrementRefCount();

    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast read" : "regular read");
        kvKVBFile* in = read(file, fast);
        ASSERT_TRUE(in->_sharedEntries);
        ASSERT_NE(in->_refList, nullptr);
        ASSERT_EQ(in->_refList->getCount(), in->getCount());
        std::set<const kvDirEntry*> leafEntries;
        std::vector<int> leafSlots;
        for (int i = 0; i < in->getCount(); ++i) {
            kvDirEntry* entry = in->getShared(i);
            ASSERT_NE(entry, nullptr);
            // Aimed at the slot asked for: its referent and its index.
            EXPECT_EQ(entry->getRef(), in->getRef(i)) << i;
            EXPECT_EQ(entry->_index, i);
            if (isLeaf(objectAt(in, i))) {
                leafEntries.insert(entry);
                leafSlots.push_back(i);
            }
        }
        ASSERT_EQ(leafSlots.size(), size_t(kLeaves));
        EXPECT_EQ(leafEntries.size(), 1u);
        // Every unique record gives at most one entry object; slots of other kinds have their own.
        EXPECT_LE(int(leafEntries.size()), in->_entryCount);

        // One entry answers for two slots, re-aimed at each.
        const int a = leafSlots.front(), b = leafSlots.back();
        kvDirEntry* first = in->getShared(a);
        EXPECT_EQ(first->getRef(), in->getRef(a));
        kvDirEntry* second = in->getShared(b);
        EXPECT_EQ(second, first);
        EXPECT_EQ(second->getRef(), in->getRef(b));
        EXPECT_EQ(second->_index, b);
        EXPECT_NE(in->getRef(a), in->getRef(b));

        // Lookups by referent and by name see every slot's own referent.
        EXPECT_EQ(in->fastFindRefEntry(in->getRef(b)), b);
        EXPECT_EQ(in->findEntryByEntryRef(in->getRef(a))->getRef(), in->getRef(a));
        EXPECT_NE(in->findObjectRefByEntryName("root"), nullptr);
        in->decrementRefCount();
    }
}

// What a read holds it gives back exactly once: every leaf ends with only the reference the test took.
TEST_F(SharedEntryTest, ReleasingASharedDirectoryDropsEachSlotsHoldOnce) {
    tstNode* root = makeScene(50);
    const std::string file = write(root, "release.kvb", true);
    root->decrementRefCount();

    kvKVBFile* in = read(file);
    std::vector<kvObject*> kept;
    for (int i = 0; i < in->getCount(); ++i)
        if (kvObject* object = objectAt(in, i); isLeaf(object)) {
            object->incrementRefCount();
            kept.push_back(object);
        }
    ASSERT_EQ(kept.size(), 50u);
    in->decrementRefCount();
    for (kvObject* object : kept) {
        EXPECT_EQ(object->getRefCount(), 1u);
        object->decrementRefCount();
    }
}

// Right after a read each leaf is held by its slot and by the root's child list, nothing more: a
// shared entry is only aimed at the slots it serves and keeps no hold of its own on any of them.
TEST_F(SharedEntryTest, EachReadLeafIsHeldByItsSlotAndItsListOnly) {
    tstNode* root = makeScene(20);
    const std::string shared = write(root, "held-shared.kvb", true);
    const std::string plain = write(root, "held-plain.kvb", false);
    root->decrementRefCount();

    for (const std::string& file : {shared, plain})
        for (bool fast : {false, true}) {
            SCOPED_TRACE(file + (fast ? " fast read" : " regular read"));
            kvKVBFile* in = read(file, fast);
            int leaves = 0;
            // Neither get nor getRef aims a shared entry: the counts are the ones the read left.
            for (int i = 0; i < in->getCount(); ++i)
                if (kvDirEntry* entry = in->get(i); entry &&
                                                    entry->isOfType(kvObjectDirEntry::getClassMetaSafe()) &&
                                                    isLeaf(static_cast<kvObject*>(in->getRef(i)))) {
                    auto* object = static_cast<kvObject*>(in->getRef(i));
                    ++leaves;
                    EXPECT_EQ(object->getRefCount(), 2u) << "slot " << i;
                }
            EXPECT_EQ(leaves, 20);
            in->decrementRefCount();
        }
}

TEST_F(SharedEntryTest, SharedAndUnsharedFilesReadToTheSameGraph) {
    tstNode* root = makeScene(30);
    root->_name.set("scene");
    const std::string shared = write(root, "shared.kvb", true);
    const std::string plain = write(root, "plain.kvb", false);
    root->decrementRefCount();

    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast read" : "regular read");
        kvKVBFile* a = read(shared, fast);
        kvKVBFile* b = read(plain, fast);
        EXPECT_TRUE(a->_sharedEntries);
        EXPECT_FALSE(b->_sharedEntries);
        EXPECT_EQ(b->_refList, nullptr);
        ASSERT_EQ(a->getCount(), b->getCount());
        EXPECT_LT(a->_entryCount, b->_entryCount);
        EXPECT_EQ(compareGraphs(a->findObjectRefByEntryName("root"), b->findObjectRefByEntryName("root")),
                  "");
        for (int i = 0; i < a->getCount(); ++i) {
            ASSERT_EQ(a->getRef(i) == nullptr, b->getRef(i) == nullptr) << i;
            kvObject* x = objectAt(a, i);
            kvObject* y = objectAt(b, i);
            ASSERT_EQ(x == nullptr, y == nullptr) << i;
            if (x) {
                EXPECT_EQ(x->getMeta(), y->getMeta()) << i;
            }
        }
        a->decrementRefCount();
        b->decrementRefCount();
    }
}

// Changing slots of a shared directory keeps each slot's referent and its hold in step.
TEST_F(SharedEntryTest, ReplacingAndRemovingSlotsOfASharedDirectory) {
    tstNode* root = makeScene(10);
    const std::string file = write(root, "change.kvb", true);
    root->decrementRefCount();

    kvKVBFile* in = read(file);
    std::vector<int> leaves;
    for (int i = 0; i < in->getCount(); ++i)
        if (isLeaf(objectAt(in, i)))
            leaves.push_back(i);
    ASSERT_GE(leaves.size(), 3u);

    auto* old = static_cast<kvObject*>(in->getRef(leaves[0]));
    old->incrementRefCount();
    in->getShared(leaves[2]); // the shared entry aims elsewhere now
    const uint32_t held = old->getRefCount();
    tstLeaf* fresh = tstLeaf::_instantiate();
    EXPECT_GE(in->replaceObjectInstance(old, fresh), 1);
    EXPECT_EQ(in->getRef(leaves[0]), fresh);
    EXPECT_EQ(in->getShared(leaves[0])->getRef(), fresh);
    EXPECT_EQ(in->fastFindRefEntry(fresh), leaves[0]);
    // The slot's hold went; the root's child list still holds the old leaf.
    EXPECT_EQ(old->getRefCount(), held - 1);
    old->decrementRefCount();

    // Removing a slot moves the later slots' referents down with their entries.
    std::vector<void*> after;
    for (int i = leaves[1] + 1; i < in->getCount(); ++i)
        after.push_back(in->getRef(i));
    void* removed = in->getRef(leaves[1]);
    EXPECT_EQ(in->removeEntry(removed), leaves[1]);
    EXPECT_EQ(in->_refList->getCount(), in->getCount());
    for (size_t k = 0; k < after.size(); ++k) {
        EXPECT_EQ(in->getRef(leaves[1] + int(k)), after[k]) << k;
        EXPECT_EQ(in->getShared(leaves[1] + int(k))->getRef(), after[k]) << k;
    }
    EXPECT_EQ(in->fastFindRefEntry(removed), -1);

    // A slot added afterwards joins the list of referents.
    tstLeaf* added = tstLeaf::_instantiate();
    const int slot = in->addObject(added, "added");
    ASSERT_GE(slot, 0);
    EXPECT_EQ(in->getRef(slot), added);
    EXPECT_EQ(in->_refList->getCount(), in->getCount());
    added->decrementRefCount();
    fresh->decrementRefCount();
    in->decrementRefCount();
}

// A list the class makes for itself and never stores is there after a read, by either read.
TEST_F(SharedEntryTest, ConstructedUnstoredFieldsExistAfterARead) {
    tstCacheHolder* holder = tstCacheHolder::_instantiate();
    ASSERT_NE(holder->_cache, nullptr);
    holder->_value = 7;
    holder->_cache->append(99);
    const std::string file = write(holder, "cache.kvb", true);
    holder->decrementRefCount();

    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast read" : "regular read");
        kvKVBFile* in = read(file, fast);
        auto* back = dynamic_cast<tstCacheHolder*>(in->findObjectRefByEntryName("root"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->_value, 7);
        ASSERT_NE(back->_cache, nullptr);
        // Made new, not read: the file never held its contents.
        EXPECT_EQ(back->_cache->getCount(), 0);
        EXPECT_EQ(back->_cache->getRefCount(), 1u);
        in->decrementRefCount();
    }
}

std::vector<unsigned char>::iterator findWords(std::vector<unsigned char>& bytes,
                                               const std::vector<uint32_t>& words) {
    std::vector<unsigned char> pattern(words.size() * 4);
    std::memcpy(pattern.data(), words.data(), pattern.size());
    return std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
}

// A reference part of a compound value goes through the checks of a reference field: a file cannot
// make it name an object of another class, a memory block or a slot that does not exist.
TEST_F(SharedEntryTest, ReferencesInsideCompoundValuesOfRecordsAreChecked) {
    tstInfoHolder* holder = tstInfoHolder::_instantiate();
    holder->_info = {0x5EED0001, 0x5EED0002, 0x5EED0003, nullptr};
    holder->_numbers = kvIntList::_instantiate();
    holder->_numbers->append(1);
    holder->_numbers->append(2);
    const std::string file = write(holder, "compound.kvb", false);
    holder->_numbers->decrementRefCount();
    holder->_numbers = nullptr;
    holder->decrementRefCount();

    std::vector<unsigned char> bytes = readBytes(file);
    auto at = findWords(bytes, {0x5EED0001, 0x5EED0002, 0x5EED0003, 0xFFFFFFFFu});
    ASSERT_NE(at, bytes.end()) << "the compound value as the format stores it";
    const size_t reference = size_t(at - bytes.begin()) + 12;

    int slots = 0;
    {
        kvKVBFile* in = read(file);
        slots = in->getCount();
        auto* back = dynamic_cast<tstInfoHolder*>(in->findObjectRefByEntryName("root"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->_info._resetCount, int32_t(0x5EED0003));
        EXPECT_EQ(back->_info._mfList, nullptr);
        in->decrementRefCount();
    }
    // No slot of the file holds a field list: every index there is refused, as are indices beyond
    // the slots.
    ASSERT_GE(slots, 3);
    for (int32_t index : {0, 1, 2, slots - 1, slots, slots + 7, -2}) {
        SCOPED_TRACE(index);
        std::vector<unsigned char> planted = bytes;
        std::memcpy(planted.data() + reference, &index, 4);
        const std::string bad = path("planted.kvb");
        writeBytes(bad, planted);
        kvKVBFile* in = kvKVBFile::_instantiate();
        EXPECT_EQ(in->readFile(bad.c_str()), -1);
        EXPECT_FALSE(in->_validState);
        in->decrementRefCount();
    }
}

} // namespace
