// Object directories: adding, finding, infos and the string table.

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "KvbSupport.h"
#include "KvbTestClasses.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvDirEntry.h"
#include "engine/core/io/kvDirectory.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/object/kvCoreHeap.h"

using namespace Zuz::Core;
using kvbtest::tstLeaf;
using kvbtest::tstNode;
using kvbtest::tstSceneInfo;

TEST_F(KvbTest, AddingWalksReferencesOnceAndRenamesExistingSlots) {
    kvDirectory* directory = kvDirectory::_instantiate();
    tstNode* a = tstNode::_instantiate();
    tstNode* b = tstNode::_instantiate();
    kvSmartPointerAssign(a->_child, b);
    kvSmartPointerAssign(b->_child, a);
    EXPECT_EQ(directory->addObject(nullptr), -1);
    const int slot = directory->addObject(a, "first");
    ASSERT_GE(slot, 0);
    EXPECT_TRUE(directory->contains(b));
    const int count = directory->getCount();
    EXPECT_EQ(directory->addObject(a, "renamed"), slot);
    EXPECT_EQ(directory->getCount(), count);
    EXPECT_EQ(directory->findObjectRefByEntryName("renamed"), a);
    EXPECT_EQ(directory->findObjectRefByEntryName("first"), nullptr);
    EXPECT_EQ(directory->findEntryByEntryRef(b)->getReferentKind(), kvDirEntry::kReferentObject);
    kvSmartPointerAssign(b->_child, static_cast<tstNode*>(nullptr));
    directory->decrementRefCount();
    b->decrementRefCount();
    a->decrementRefCount();
}

// The lookup of a slot by its referent follows every change of the slots: thousands of
// referents replaced in random slots (each replacement forgets the old referent, which moves
// others of a crowded index back into place) and entries removed (every later slot moves down).
TEST_F(KvbTest, SlotOfAReferentIsFoundAfterEveryReplacementAndRemoval) {
    kvDirectory* directory = kvDirectory::_instantiate();
    std::vector<tstLeaf*> made;
    auto leaf = [&made] {
        made.push_back(tstLeaf::_instantiate());
        return made.back();
    };
    constexpr int kSlots = 600;
    for (int i = 0; i < kSlots; ++i)
        ASSERT_EQ(directory->addObject(leaf()), i);
    std::vector<const void*> gone;
    std::mt19937 random(1234);
    auto expectEverySlotFound = [&](int round) {
        for (int i = 0; i < directory->getCount(); ++i) {
            const void* p = directory->getRef(i);
            if (p) {
                ASSERT_EQ(directory->fastFindRefEntry(p), i) << "slot " << i << " round " << round;
            }
        }
        for (const void* p : gone)
            ASSERT_EQ(directory->fastFindRefEntry(p), -1) << "round " << round;
    };
    for (int round = 0; round < 3000; ++round) {
        const int slot = int(random() % unsigned(directory->getCount()));
        const void* old = directory->getRef(slot);
        if (old && round % 97 == 0) {
            // Removing a slot.
            ASSERT_EQ(directory->removeEntry(old), slot);
        } else {
            // Replacing a referent, now and then with nothing.
            directory->setRef(slot, round % 13 == 0 ? nullptr : leaf());
        }
        if (old)
            gone.push_back(old);
        if (round % 250 == 0)
            expectEverySlotFound(round);
    }
    expectEverySlotFound(-1);
    directory->decrementRefCount();
    for (tstLeaf* p : made)
        p->decrementRefCount();
}

TEST_F(KvbTest, UnnamedInfosAreNumberedPerClass) {
    kvDirectory* directory = kvDirectory::_instantiate();
    tstSceneInfo* first = tstSceneInfo::_instantiate();
    tstSceneInfo* second = tstSceneInfo::_instantiate();
    directory->appendInfo(first);
    directory->appendInfo(second);
    EXPECT_STREQ(first->getName(), "tstSceneInfo0");
    EXPECT_STREQ(second->getName(), "tstSceneInfo1");
    EXPECT_EQ(directory->getInfo("tstSceneInfo1"), second);
    EXPECT_EQ(directory->getInfo(2), nullptr);
    EXPECT_EQ(first->resolve("__this_tstSceneInfo0", directory), first);
    EXPECT_EQ(first->resolve("_nothing", directory), nullptr);
    EXPECT_EQ(directory->removeInfo(first), 0);
    EXPECT_EQ(directory->getInfoCount(), 1);
    directory->decrementRefCount();
    first->decrementRefCount();
    second->decrementRefCount();
}

// A plain info resolves a reference to itself or to what one of its reference fields holds into an
// external info entry of the target directory, keyed by "__this_<name>" or by the field's name; the
// entry names the info and the position of the info's directory in the target's external table.
TEST_F(KvbTest, AnInfoResolvesItselfAndItsFieldsIntoExternalInfoEntries) {
    kvDirectory* home = kvDirectory::_instantiate();
    kvDirectory* target = kvDirectory::_instantiate();
    target->addExternalDependency(home);
    tstSceneInfo* info = tstSceneInfo::_instantiate();
    home->appendInfo(info);
    tstLeaf* root = tstLeaf::_instantiate();
    kvSmartPointerAssign(info->_root, static_cast<kvObject*>(root));
    tstLeaf* loose = tstLeaf::_instantiate();

    struct Case {
        void* referent;
        bool resolves;
        const char* key;
    };
    const std::string self = std::string("__this_") + info->getName();
    const Case cases[] = {
        {info, true, self.c_str()}, {root, true, "_root"},  {loose, false, nullptr},
        {nullptr, false, nullptr},  {root, false, nullptr}, // already in the target
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key ? c.key : "(none)");
        EXPECT_EQ(info->attemptResolve(target, c.referent), c.resolves);
        if (!c.resolves)
            continue;
        auto* entry = dynamic_cast<kvExternalInfoEntry*>(target->findEntryByEntryRef(c.referent));
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->_key.get(), c.key);
        EXPECT_STREQ(entry->_infoName.get(), info->getName());
        EXPECT_EQ(entry->_directoryIndex, 0);
    }
    EXPECT_FALSE(target->contains(loose));

    kvSmartPointerAssign(info->_root, static_cast<kvObject*>(nullptr));
    loose->decrementRefCount();
    root->decrementRefCount();
    info->decrementRefCount();
    target->decrementRefCount();
    home->decrementRefCount();
}

// A shared write compares entries without their names: slots of one class and pool give one
// entry record, whose name every such slot reads back with. A write without sharing keeps
// every slot's own name.
TEST_F(KvbTest, EntriesDifferingOnlyInNameShareOneRecord) {
    tstLeaf* leaves[3] = {tstLeaf::_instantiate(), tstLeaf::_instantiate(), tstLeaf::_instantiate()};
    for (int i = 0; i < 3; ++i)
        leaves[i]->_value = i + 1;
    const std::string file = path("named.kvb");
    for (bool sharing : {true, false}) {
        SCOPED_TRACE(sharing ? "shared" : "not shared");
        kvKVBFile* out = kvKVBFile::_instantiate();
        out->_sharingState = sharing;
        out->addObject(leaves[0], "one");
        out->addObject(leaves[1], "two");
        out->addObject(leaves[2]);
        ASSERT_EQ(out->writeFile(file.c_str()), 3);
        EXPECT_EQ(out->_entryCount, sharing ? 1 : 3);
        out->decrementRefCount();
        kvKVBFile* in = kvKVBFile::_instantiate();
        ASSERT_EQ(in->readFile(file.c_str()), 3);
        EXPECT_EQ(in->_entryCount, sharing ? 1 : 3);
        for (int i = 0; i < 3; ++i) {
            auto* leaf = static_cast<tstLeaf*>(in->getRef(i));
            ASSERT_NE(leaf, nullptr);
            EXPECT_EQ(leaf->_value, i + 1);
        }
        EXPECT_STREQ(in->getEntry(1)->getName(), sharing ? "one" : "two");
        EXPECT_EQ(in->getEntry(2)->getName() == nullptr, !sharing);
        auto* one = static_cast<tstLeaf*>(in->findObjectRefByEntryName("one"));
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(one->_value, 1);
        in->decrementRefCount();
    }
    for (tstLeaf* leaf : leaves)
        leaf->decrementRefCount();
}

TEST_F(KvbTest, PostReadHooksRunOnceWhenLeftForLater) {
    kvbtest::tstCounted* object = kvbtest::tstCounted::_instantiate();
    object->_value = 3;
    kvKVBFile* out = kvKVBFile::_instantiate();
    out->addObject(object, "root");
    const std::string file = path("counted.kvb");
    ASSERT_EQ(out->writeFile(file.c_str()), 1);
    out->decrementRefCount();
    object->decrementRefCount();

    kvbtest::tstCounted::postFileReads = 0;
    kvKVBFile* in = kvKVBFile::_instantiate();
    in->_autoReadFilePostProcessState = false;
    ASSERT_EQ(in->readFile(file.c_str()), 1);
    EXPECT_EQ(kvbtest::tstCounted::postFileReads, 0);
    EXPECT_EQ(in->readFilePostProcessRecursive(), Zuz::kSuccess);
    EXPECT_EQ(in->readFilePostProcess(), Zuz::kSuccess);
    EXPECT_EQ(kvbtest::tstCounted::postFileReads, 1);
    in->decrementRefCount();
}

TEST_F(KvbTest, ReferenceBlocksTakeFourBytesPerElementOnDisk) {
    tstNode* node = tstNode::_instantiate();
    tstNode* other = tstNode::_instantiate();
    auto* objects = static_cast<kvObject**>(kvCoreHeap::allocateZeroed(nullptr, 3 * sizeof(void*)));
    objects[1] = other;
    other->incrementRefCount();
    node->_objects = objects;
    auto* bytes = static_cast<char*>(kvCoreHeap::allocate(nullptr, 5));
    std::memcpy(bytes, "abcde", 5);
    kvDirectory* directory = kvDirectory::_instantiate();
    directory->addObject(node, "root");
    auto* entry = dynamic_cast<kvMemoryDirEntry*>(directory->findEntryByEntryRef(objects));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->_memSize, 12);
    EXPECT_TRUE(entry->_refCounted);
    EXPECT_EQ(entry->memoryBytes(), 3 * sizeof(void*));
    const int slot = directory->addMemoryRef(nullptr, bytes, nullptr, -1, "bytes", 0, true);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(static_cast<kvMemoryDirEntry*>(directory->getEntry(slot))->_memSize, 5);
    EXPECT_EQ(directory->addMemoryRef(nullptr, bytes, nullptr, -1, "again", 0, true), -1);
    directory->decrementRefCount();
    kvCoreHeap::release(bytes);
    other->decrementRefCount();
    node->decrementRefCount();
}
