// The pool each object of a scene file is made in, as the object records it, for every pool kind
// the reader makes objects and entries in, and for a class whose objects sit behind a run-time
// prefix in their block.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KvbSupport.h"
#include "KvbTestClasses.h"
#include "engine/core/io/kvDirectory.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/object/kvAliasMemoryPool.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvMemoryPoolFactory.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvScalarMetaField.h"

using namespace Zuz::Core;
using kvbtest::tstLeaf;
using kvbtest::tstNode;

namespace {

class ReadPoolTest : public KvbTest {
protected:
    void TearDown() override {
        releasePools();
        KvbTest::TearDown();
    }
    void releasePools() {
        for (kvMemoryPool* p : _pools)
            if (auto* alias = dynamic_cast<kvAliasMemoryPool*>(p))
                alias->setAliasedMemoryPool(nullptr);
        for (auto it = _pools.rbegin(); it != _pools.rend(); ++it)
            (*it)->unref();
        _pools.clear();
    }

    kvMemoryPool* pool(const char* className, const char* name) {
        kvMemoryPool* p = kvCreateMemoryPoolOfClass(className);
        EXPECT_NE(p, nullptr) << className;
        if (!p)
            return nullptr;
        p->setName(name);
        EXPECT_EQ(p->activate(), kSuccess) << className;
        _pools.push_back(p);
        return p;
    }

    std::string writeScene(int leaves) {
        tstNode* root = tstNode::_instantiate();
        for (int i = 0; i < leaves; ++i) {
            tstLeaf* leaf = tstLeaf::_instantiate();
            leaf->_value = i;
            root->_children->append(leaf);
            leaf->decrementRefCount();
        }
        const std::string file = path("pools.kvb");
        kvKVBFile* out = kvKVBFile::_instantiate();
        out->addObject(root, "root");
        EXPECT_GT(out->writeFile(file.c_str()), 0);
        out->decrementRefCount();
        root->decrementRefCount();
        return file;
    }

    void readInPoolsOfEachKind(const std::string& file, int leafCount, bool prefix);

    std::vector<kvMemoryPool*> _pools;
};

// What an object records must name the pool a search of all pools finds for its block.
void expectRecordedPool(const kvObject* object, kvMemoryPool* expected, const char* what, int slot) {
    ASSERT_NE(object, nullptr) << what << " " << slot;
    EXPECT_EQ(object->getMemoryPool(), expected) << what << " " << slot;
    EXPECT_EQ(kvCoreHeap::containingPool(object->getClassStorage()), expected) << what << " " << slot;
    EXPECT_EQ(object->getMemoryPoolIndexBits(), unsigned(expected->getMemoryPoolIndex()))
        << what << " " << slot;
}

TEST_F(ReadPoolTest, ReadObjectsAndEntriesRecordThePoolOfEachKindTheyWereMadeIn) {
    constexpr int kLeaves = 40;
    // First the leaves as declared, then with a run-time field: each leaf then sits 8 bytes into
    // its block, and its pool is the one holding the block, not whatever the prefix's bytes say.
    for (bool prefix : {false, true}) {
        SCOPED_TRACE(prefix ? "leaves behind a run-time prefix" : "leaves at their block's start");
        if (prefix) {
            kvIntMetaField* extra = kvMetaField::make<kvIntMetaField>();
            extra->setBasicProperties("_runTime", nullptr, 0, nullptr);
            tstLeaf::getClassMetaSafe()->appendRunTimeFieldAndValidate(extra);
            extra->release();
            ASSERT_EQ(tstLeaf::getClassMetaSafe()->_runTimeSize, 8);
        }
        readInPoolsOfEachKind(writeScene(kLeaves), kLeaves, prefix);
    }
}

void ReadPoolTest::readInPoolsOfEachKind(const std::string& file, int leafCount, bool prefix) {

    struct Kind {
        const char* name;
        const char* className;
        const char* aliased; // the class an alias pool stands for, else null
    };
    const Kind kinds[] = {
        {"arena", "kvArenaMemoryPool", nullptr},
        {"malloc", "kvMallocMemoryPool", nullptr},
        {"page", "kvPageMemoryPool", nullptr},
        {"alias of an arena", "kvAliasMemoryPool", "kvArenaMemoryPool"},
        {"alias of a malloc pool", "kvAliasMemoryPool", "kvMallocMemoryPool"},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Objects and entries in pools of their own, with other pools registered around them, so
        // that a lookup has others to turn away.
        kvMemoryPool* objects = nullptr;
        kvMemoryPool* entries =
            pool(kind.className == std::string("kvAliasMemoryPool") ? "kvArenaMemoryPool" : kind.className,
                 "Entries");
        if (kind.aliased) {
            kvMemoryPool* target = pool(kind.aliased, "Target");
            auto* alias = static_cast<kvAliasMemoryPool*>(pool(kind.className, "Objects"));
            ASSERT_NE(alias, nullptr);
            alias->setAliasedMemoryPool(target);
            objects = alias;
        } else {
            objects = pool(kind.className, "Objects");
        }
        pool("kvArenaMemoryPool", "Other");
        ASSERT_NE(objects, nullptr);
        ASSERT_NE(entries, nullptr);

        for (bool fast : {false, true}) {
            SCOPED_TRACE(fast ? "fast read" : "regular read");
            kvKVBFile* in = kvKVBFile::_instantiate();
            in->_cacheMetaInfo = fast;
            in->_objectMemoryPool = objects;
            in->_temporaryMemoryPool = entries;
            ASSERT_GT(in->readFile(file.c_str()), 0);
            int leaves = 0;
            for (int i = 0; i < in->getCount(); ++i) {
                kvDirEntry* entry = in->getShared(i);
                expectRecordedPool(entry, entries, "entry", i);
                if (entry->getReferentKind() != kvDirEntry::kReferentObject)
                    continue;
                auto* object = static_cast<kvObject*>(in->getRef(i));
                expectRecordedPool(object, objects, "object", i);
                leaves += object->isOfType(tstLeaf::getClassMetaSafe()) ? 1 : 0;
            }
            EXPECT_EQ(leaves, leafCount);
            in->decrementRefCount();
        }
        // A leaf made directly in the pool records it too.
        kvObject* made = tstLeaf::getClassMetaSafe()->createInstance(objects);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getClassStorage(), reinterpret_cast<char*>(made) - (prefix ? 8 : 0));
        expectRecordedPool(made, objects, "made", -1);
        made->decrementRefCount();
    }
}

} // namespace
