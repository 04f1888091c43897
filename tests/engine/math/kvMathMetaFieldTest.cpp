#include "engine/math/kvMathMetaField.h"
#include "engine/math/kvMathLibrary.h"
#include "engine/math/kvMathLists.h"

#include "engine/core/object/kvCoreHeap.h"
#include "tests/engine/core/object/EngineFixture.h"

#include <cmath>
#include <cstring>

using namespace Zuz::Math;
using namespace Zuz::Core;

using MathFieldKinds = EngineTest;

namespace {

template <class Kind> std::string textOf(const typename Kind::ValueType& value) {
    return Kind::getMetaField()->getStringFromMemory(&value, nullptr).c_str();
}

template <class Kind> int read(typename Kind::ValueType& value, const char* text) {
    return Kind::getMetaField()->setMemoryByString(&value, text, nullptr);
}

} // namespace

TEST_F(MathFieldKinds, TextFormsAndReadingBack) {
    const kvVec3f f(1, 2.5f, -3);
    EXPECT_EQ(textOf<kvVec3fMetaField>(f), "1.000000,2.500000,-3.000000");
    const kvVec3d d(1, 2.5, -3);
    EXPECT_EQ(textOf<kvVec3dMetaField>(d), "1,2.5,-3");
    kvVec3f f2;
    EXPECT_GT(read<kvVec3fMetaField>(f2, "1,2.5,-3"), 0);
    EXPECT_EQ(f2, f);
    kvVec3d d2;
    EXPECT_GT(read<kvVec3dMetaField>(d2, "1.000000,2.500000,-3.000000"), 0);
    EXPECT_EQ(d2, d);

    const kvVec4uc u(255, 0, 16, 1);
    EXPECT_EQ(textOf<kvVec4ucMetaField>(u), "255,0,16,1");
    kvVec4uc u2;
    EXPECT_EQ(read<kvVec4ucMetaField>(u2, "255,0,16,1"), 10);
    EXPECT_EQ(u2, u);

    EXPECT_EQ(textOf<kvMatrix44fMetaField>(kvMatrix44f::identityMatrix),
              "\n1.000000,0.000000,0.000000,0.000000,\n0.000000,1.000000,0.000000,0.000000,\n"
              "0.000000,0.000000,1.000000,0.000000,\n0.000000,0.000000,0.000000,1.000000\n");
    kvMatrix44f m;
    EXPECT_GT(
        read<kvMatrix44fMetaField>(m, textOf<kvMatrix44fMetaField>(kvMatrix44f::identityMatrix).c_str()), 0);
    EXPECT_EQ(std::memcmp(m.m, kvMatrix44f::identityMatrix.m, sizeof m.m), 0);
    EXPECT_EQ(textOf<kvVec2dMetaField>(kvVec2d(0.5, 1e20)), "0.5,1e+20");
}

TEST_F(MathFieldKinds, ShortAndNonFiniteTextsAreRefused) {
    kvVec4f v(9, 9, 9, 9);
    EXPECT_EQ(read<kvVec4fMetaField>(v, "1, 2"), 0);
    EXPECT_EQ(v, kvVec4f(1, 2, 9, 9));

    kvVec3f nan(NAN, 1, INFINITY);
    const std::string text = textOf<kvVec3fMetaField>(nan);
    EXPECT_EQ(text, "nan,1.000000,inf");
    kvVec3f back;
    EXPECT_EQ(read<kvVec3fMetaField>(back, text.c_str()), 0);
}

TEST_F(MathFieldKinds, SizesAlignmentsAndSwapping) {
    EXPECT_EQ(kvVec3fMetaField::getMetaField()->computeSize(), 12);
    EXPECT_EQ(kvVec3fMetaField::getMetaField()->computeRequiredAlignment(), 16);
    EXPECT_EQ(kvVec3dMetaField::getMetaField()->computeRequiredAlignment(), 4);
    EXPECT_EQ(kvVec3ucMetaField::getMetaField()->computeSize(), 3);
    EXPECT_EQ(kvVec3ucMetaField::getMetaField()->computeRequiredAlignment(), 1);
    EXPECT_EQ(kvMatrix44dMetaField::getMetaField()->computeSize(), 128);

    kvVec3f two[2] = {{1, 2, 3}, {4, 5, 6}};
    kvVec3f swapped[2];
    std::memcpy(swapped, two, sizeof two);
    kvVec3fMetaField::getMetaField()->endianSwapMemory(swapped, 2);
    const unsigned char* a = reinterpret_cast<const unsigned char*>(two);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(swapped);
    for (int f = 0; f < 6; ++f)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(b[4 * f + i], a[4 * f + 3 - i]);

    kvVec3uc bytes(1, 2, 3);
    kvVec3ucMetaField::getMetaField()->endianSwapMemory(&bytes, 1);
    EXPECT_EQ(bytes, kvVec3uc(1, 2, 3));

    kvVec2d d(1.5, -2);
    kvVec2d dd = d;
    kvVec2dMetaField::getMetaField()->endianSwapMemory(&dd, 1);
    EXPECT_NE(std::memcmp(&d, &dd, sizeof d), 0);
    kvVec2dMetaField::getMetaField()->endianSwapMemory(&dd, 1);
    EXPECT_EQ(dd, d);
}

TEST_F(MathFieldKinds, ArrayKindsHoldNumValues) {
    kvVec3fArrayMetaField* field = kvMetaField::make<kvVec3fArrayMetaField>();
    ASSERT_NE(field, nullptr);
    field->_num = 4;
    EXPECT_EQ(field->computeSize(), 48);
    field->setDefault(2, kvVec3f(7, 8, 9));
    ASSERT_NE(field->_default, nullptr);
    const kvVec3f* block = static_cast<const kvVec3f*>(field->_default);
    EXPECT_EQ(block[0], kvVec3f());
    EXPECT_EQ(block[1], kvVec3f());
    EXPECT_EQ(block[2], kvVec3f(7, 8, 9));
    EXPECT_EQ(block[3], kvVec3f());
    field->setDefault(9, kvVec3f(1, 1, 1)); // beyond _num: ignored

    kvVec3f values[4] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 1, 1}};
    EXPECT_EQ(std::string(field->getStringFromMemory(values, nullptr).c_str()), "1.000000,2.000000,3.000000");
    kvVec3f swapped[4];
    std::memcpy(swapped, values, sizeof values);
    field->endianSwapMemory(swapped, 1);
    field->endianSwapMemory(swapped, 1);
    EXPECT_EQ(std::memcmp(swapped, values, sizeof values), 0);
    field->endianSwapMemory(swapped, 1);
    EXPECT_NE(std::memcmp(&swapped[3], &values[3], sizeof(kvVec3f)), 0); // all four values were swapped
    // The field was made outside a class, so its default block is ours to free.
    kvCoreHeap::release(field->_default);
    field->_default = nullptr;
    field->release();
}

TEST_F(MathFieldKinds, StartingTheLibraryFillsTheKernelSlots) {
    kvVec3fMetaField::getMetaField();
    EXPECT_NE(kvVectorBlending::getClassMeta(), nullptr);
    EXPECT_NE(kvVectorMorphing::getClassMeta(), nullptr);
    EXPECT_NE(kvVectorBlending::_vectorBlendingFunction, nullptr);
    EXPECT_NE(kvVectorBlending::_vectorBlendingOneWeightFunction, nullptr);
    EXPECT_EQ(kvVectorMorphing::_vectorMorphingFunction, kvVectorMorphing::_vectorMorphingAlignedFunction);
    _libKVMath_Init();
    EXPECT_EQ(getKV_MATH_COLORSPACE_FORMATMetaEnum(), getKV_MATH_COLORSPACE_FORMATMetaEnum());
    EXPECT_EQ(getKV_MATH_COLORSPACE_FORMATMetaEnum()->getEnumCount(), 7);
    EXPECT_STREQ(getKV_MATH_COLORSPACE_FORMATMetaEnum()->getIndexedEnumName(6).c_str(),
                 "KV_MATH_COLORSPACE_FORMAT_BGRA");
    EXPECT_EQ(getKV_MATH_COLORSPACE_FORMATMetaEnum()->getIndexedEnumValue(6), 6);
    EXPECT_EQ(getKV_MATH_MATRIX_DECOMPOSITIONMetaEnum()->getEnumCount(), 12);
}

TEST_F(MathFieldKinds, ListsCleanToTheirCount) {
    kvVec3fList* list = kvVec3fList::_instantiate();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getElementSize(), 12);
    list->setCapacity(8, 12);
    list->setCount(3);
    list->clean();
    EXPECT_EQ(list->getCapacity(), 3);
    list->setCount(3);
    list->clean();
    EXPECT_EQ(list->getCapacity(), 3);
    list->release();

    kvQuaternionfList* q = kvQuaternionfList::_instantiate();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->getElementSize(), 16);
    q->release();
    kvMatrix44fList* ml = kvMatrix44fList::_instantiate();
    EXPECT_EQ(ml->getElementSize(), 64);
    ml->release();
}
