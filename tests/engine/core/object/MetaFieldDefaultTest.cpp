// Default values of field descriptors made directly, and blocks of object
// references: what they hold goes with them.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "TestClasses.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvFixedSizeMemoryPool.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringMetaField.h"

#include <cstddef>
#include <cstring>

// Engine classes are not standard-layout; the tests find fields by offset as class registration does.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

using namespace Zuz::Core;

TEST_F(EngineTest, DirectlyMadeDescriptorsGiveBackTheirDefaults) {
    const long before = kvCoreHeap::liveBlockCount();
    {
        kvIntMetaField* field = kvMetaField::make<kvIntMetaField>();
        field->setDefault(5);
        field->release();
    }
    EXPECT_EQ(kvCoreHeap::liveBlockCount(), before) << "int";
    {
        kvStringMetaField* field = kvMetaField::make<kvStringMetaField>();
        field->setDefault("text");
        field->release();
    }
    EXPECT_EQ(kvCoreHeap::liveBlockCount(), before) << "string";
    {
        kvMemoryRefMetaField* field = kvMetaField::make<kvMemoryRefMetaField>();
        field->_memType = kvIntMetaField::getMetaField();
        void* block = kvCoreHeap::allocateZeroed(nullptr, 16);
        field->setDefault(block);
        field->release();
    }
    EXPECT_EQ(kvCoreHeap::liveBlockCount(), before) << "memory";
}

TEST_F(EngineTest, CopiedBlockOfReferencesHoldsNothingBeyondTheSource) {
    // A pool of wide fixed blocks whose memory is not clean: a copied block is
    // larger than its source there.
    alignas(16) static unsigned char raw[16 * 1024];
    std::memset(raw, 0xAB, sizeof raw);
    auto* pool = new kvFixedSizeMemoryPool;
    pool->setName("wide");
    pool->setAlignment(16);
    pool->setElementSize(1024);
    pool->setRawMemoryForPool(raw, sizeof raw, false);
    ASSERT_EQ(pool->activate(), 0);

    tst::tstEveryKind* src = tst::tstEveryKind::_instantiate();
    tst::tstEveryKind* dst = tst::tstEveryKind::_instantiate(pool);
    ASSERT_NE(dst, nullptr);
    kvMemoryRefMetaField* refs = kvMetaField::make<kvMemoryRefMetaField>();
    refs->setBasicProperties("_refs", nullptr, int(offsetof(tst::tstEveryKind, _raw)), nullptr);
    refs->_memType = kvObjectRefMetaField::getMetaField();
    refs->validate();
    void* srcBefore = src->_raw;
    void* dstBefore = dst->_raw;
    src->_raw = dst->_raw = nullptr;
    ASSERT_EQ(refs->allocateFieldMemory(src, 2, nullptr), 0);
    kvObject* held = tst::tstEveryKind::_instantiate();
    static_cast<kvObject**>(src->_raw)[0] = held;
    held->incrementRefCount();

    refs->copyByValueShallow(dst, src);
    ASSERT_NE(dst->_raw, nullptr);
    const size_t slots = kvCoreHeap::sizeOf(dst->_raw) / sizeof(void*);
    ASSERT_GT(slots, 2u);
    EXPECT_EQ(static_cast<kvObject**>(dst->_raw)[0], held);
    for (size_t i = 1; i < slots; ++i)
        EXPECT_EQ(static_cast<void**>(dst->_raw)[i], nullptr) << i;
    EXPECT_EQ(held->getRefCount(), 3u);

    refs->releaseObjects(dst);
    refs->releaseObjects(src);
    EXPECT_EQ(held->getRefCount(), 1u);
    kvCoreHeap::release(dst->_raw);
    kvCoreHeap::release(src->_raw);
    src->_raw = srcBefore;
    dst->_raw = dstBefore;
    held->release();
    refs->release();
    src->release();
    dst->release();
    pool->unref();
}
