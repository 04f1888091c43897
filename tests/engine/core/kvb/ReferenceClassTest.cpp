// References a file makes must name objects of the classes their fields and
// lists ask for; structures a file makes may hold cycles.

#include <cstring>
#include <string>
#include <vector>

#include "KvbSupport.h"
#include "KvbTestClasses.h"
#include "engine/core/io/kvDirEntry.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/object/kvMetaField.h"

using namespace Zuz::Core;
using kvbtest::tstBigLeaf;
using kvbtest::tstCounted;
using kvbtest::tstLeaf;
using kvbtest::tstLeafHolder;

namespace {

uint32_t wordAt(const std::vector<unsigned char>& bytes, size_t at) {
    uint32_t v;
    std::memcpy(&v, &bytes[at], 4);
    return v;
}
void putWord(std::vector<unsigned char>& bytes, size_t at, uint32_t value) {
    std::memcpy(&bytes[at], &value, 4);
}

class ReferenceClassTest : public KvbTest {
protected:
    // holder { _leaf = leaf, _leaves = [leaf, bigLeaf], _other = counted, _weak = [leaf] }
    void SetUp() override {
        KvbTest::SetUp();
        tstLeafHolder* holder = tstLeafHolder::_instantiate();
        tstLeaf* leaf = tstLeaf::_instantiate();
        tstBigLeaf* big = tstBigLeaf::_instantiate();
        tstCounted* counted = tstCounted::_instantiate();
        leaf->_value = 1;
        big->_value = 2;
        kvSmartPointerAssign(holder->_leaf, leaf);
        holder->_leaves->append(leaf);
        holder->_leaves->append(big);
        holder->_weak->append(leaf);
        kvSmartPointerAssign(holder->_other, static_cast<kvObject*>(counted));
        kvKVBFile* out = kvKVBFile::_instantiate();
        out->addObject(holder, "root");
        const std::string file = path("holder.kvb");
        ASSERT_GT(out->writeFile(file.c_str()), 0);
        out->decrementRefCount();
        for (kvObject* o : std::initializer_list<kvObject*>{holder, leaf, big, counted})
            o->decrementRefCount();
        _good = readBytes(file);
        ASSERT_GE(_good.size(), 48u);
        locate();
    }

    // Slots of the objects, and where the holder's record and the list's block lie: the object
    // section and then the memory-block section end the file.
    void locate() {
        kvKVBFile* in = kvKVBFile::_instantiate();
        ASSERT_GT(in->readFromBuffer(_good.data(), _good.size(), "holder.kvb"), 0);
        const size_t memory = _good.size() - wordAt(_good, 24);
        size_t record = memory - wordAt(_good, 16);
        for (int i = 0; i < in->getCount(); ++i) {
            if (in->getEntry(i)->getReferentKind() != kvDirEntry::kReferentObject)
                continue;
            auto* object = static_cast<kvObject*>(in->getRef(i));
            if (object->isOfType(tstLeafHolder::getClassMetaSafe())) {
                _holder = i;
                _holderRecord = record;
            } else if (object->isOfType(tstCounted::getClassMetaSafe())) {
                _counted = i;
            } else if (object->isOfType(tstBigLeaf::getClassMetaSafe())) {
                _big = i;
            } else if (object->isOfType(tstLeaf::getClassMetaSafe())) {
                _leaf = i;
            }
            record += wordAt(_good, record + 4);
        }
        ASSERT_EQ(record, memory);
        // Blocks follow one another in slot order, each padded to a word.
        auto* holder = static_cast<tstLeafHolder*>(in->findObjectRefByEntryName("root"));
        size_t block = memory;
        for (int i = 0; i < in->getCount(); ++i) {
            if (in->getEntry(i)->getReferentKind() != kvDirEntry::kReferentMemory)
                continue;
            auto* entry = static_cast<kvMemoryDirEntry*>(in->getEntry(i));
            if (entry->getRef() == holder->_leaves->getData())
                _listBlock = block;
            if (entry->getRef() == holder->_weak->getData())
                _weakBlock = block;
            block += (size_t(entry->_memSize) + 3) & ~size_t(3);
        }
        ASSERT_EQ(block, _good.size());
        dropAllReferences(in);
        in->decrementRefCount();
        ASSERT_GE(_holder, 0);
        ASSERT_GE(_leaf, 0);
        ASSERT_GE(_big, 0);
        ASSERT_GE(_counted, 0);
        // The holder's record: class, size, then _leaf, _leaves, _other.
        ASSERT_EQ(wordAt(_good, _holderRecord + 8), uint32_t(_leaf));
        ASSERT_EQ(wordAt(_good, _listBlock), uint32_t(_leaf));
        ASSERT_EQ(wordAt(_good, _listBlock + 4), uint32_t(_big));
        ASSERT_EQ(wordAt(_good, _weakBlock), uint32_t(_leaf));
    }

    std::vector<unsigned char> _good;
    int _holder = -1, _leaf = -1, _big = -1, _counted = -1;
    size_t _holderRecord = 0, _listBlock = 0, _weakBlock = 0;
};

// The read's result for a file; what it made is dropped.
int readPatched(const std::vector<unsigned char>& bytes, int* firstElementValue = nullptr) {
    kvKVBFile* in = kvKVBFile::_instantiate();
    const int slots = in->readFromBuffer(bytes.data(), bytes.size(), "patched.kvb");
    if (slots < 0) {
        EXPECT_EQ(in->getCount(), 0);
    } else if (firstElementValue) {
        auto* holder = static_cast<tstLeafHolder*>(in->findObjectRefByEntryName("root"));
        kvObject* first = holder->_leaves->get(0);
        *firstElementValue = first ? static_cast<tstLeaf*>(first)->_value : -1;
    }
    if (slots >= 0)
        dropAllReferences(in);
    in->decrementRefCount();
    return slots;
}

} // namespace

TEST_F(ReferenceClassTest, ReferencesToObjectsOfAnotherClassAreRefused) {
    enum Where { Field, ListElement, WeakListElement };
    struct Case {
        const char* what;
        Where where;
        int* target;
        bool reads;
    };
    const Case cases[] = {
        {"field to an unrelated class", Field, &_counted, false},
        {"field to the holder itself", Field, &_holder, false},
        {"field to a derived class", Field, &_big, true},
        {"list element of an unrelated class", ListElement, &_counted, false},
        {"list element that is the holder", ListElement, &_holder, false},
        {"list element of a derived class", ListElement, &_big, true},
        {"element of a list without references, of an unrelated class", WeakListElement, &_counted, false},
        {"element of a list without references, of a derived class", WeakListElement, &_big, true},
    };
    ASSERT_GT(readPatched(_good), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = _good;
        putWord(bytes,
                c.where == Field         ? _holderRecord + 8
                : c.where == ListElement ? _listBlock
                                         : _weakBlock,
                uint32_t(*c.target));
        int first = 0;
        const int slots = readPatched(bytes, &first);
        EXPECT_EQ(slots >= 0, c.reads);
        if (c.reads && c.where == ListElement) {
            EXPECT_EQ(first, 2);
        }
    }
    // A null element is no reference at all.
    std::vector<unsigned char> bytes = _good;
    putWord(bytes, _listBlock, 0xFFFFFFFFu);
    int first = 0;
    EXPECT_GT(readPatched(bytes, &first), 0);
    EXPECT_EQ(first, -1);
}

TEST_F(ReferenceClassTest, PrintAndTraversalOfACycleEnd) {
    // The untyped field may point back at the holder: a cycle the reader keeps.
    std::vector<unsigned char> bytes = _good;
    putWord(bytes, _holderRecord + 16, uint32_t(_holder));
    kvKVBFile* in = kvKVBFile::_instantiate();
    ASSERT_GT(in->readFromBuffer(bytes.data(), bytes.size(), "cycle.kvb"), 0);
    auto* holder = static_cast<tstLeafHolder*>(in->findObjectRefByEntryName("root"));
    ASSERT_EQ(holder->_other, holder);

    struct Visits {
        const kvObject* holder;
        int ofHolder = 0;
        int objects = 0;
    } visits{holder};
    holder->traverseFields(
        [](kvObject* o, kvMetaField* field, void* data) {
            auto* v = static_cast<Visits*>(data);
            if (!field) {
                ++v->objects;
                v->ofHolder += o == v->holder;
            }
            return 0;
        },
        &visits);
    EXPECT_EQ(visits.ofHolder, 1);
    // The holder, its leaf, its list with two leaves, its list without references with one.
    EXPECT_EQ(visits.objects, 7);
    holder->printFields(-1, "");

    dropAllReferences(in);
    in->decrementRefCount();
}
