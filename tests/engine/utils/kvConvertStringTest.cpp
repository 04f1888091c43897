#include "engine/utils/kvConvertString.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/utils/kvCreateMatrix.h"
#include "engine/utils/kvRegistryValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace Zuz::Utils;
using namespace Zuz::Math;
using Zuz::Core::kvRegistry;

TEST(ConvertString, VectorsWithAndWithoutAFormat) {
    kvVec3f v;
    EXPECT_TRUE(kvConvertString(" <  1 ,  2 ,  3  > ", v, Text::kVec3fIn));
    EXPECT_EQ(v, kvVec3f(1, 2, 3));
    v = kvVec3f();
    EXPECT_TRUE(kvConvertString("<1,2,3>", v, Text::kVec3fIn));
    EXPECT_EQ(v, kvVec3f(1, 2, 3));
    EXPECT_FALSE(kvConvertString("<4,5>", v, Text::kVec3fIn));
    EXPECT_EQ(v, kvVec3f(4, 5, 3)); // the components read before the mismatch are kept
    EXPECT_FALSE(kvConvertString("", v, Text::kVec3fIn));
    EXPECT_FALSE(kvConvertString(nullptr, v, Text::kVec3fIn));

    kvVec3d d;
    EXPECT_TRUE(kvConvertString("(0.1, 2, 3)", d, nullptr));
    EXPECT_EQ(d.x, 0.1);
    EXPECT_TRUE(kvConvertString("<0.25,2,3>", d, " < %lf , %lf , %lf > "));
    EXPECT_EQ(d.x, 0.25);

    kvVec4uc u;
    EXPECT_TRUE(kvConvertString("1 2 3 4", u, nullptr));
    EXPECT_EQ(u, kvVec4uc(1, 2, 3, 4));
    kvVec3uc c;
    EXPECT_TRUE(kvConvertString("9,8,7", c, "%hhu,%hhu,%hhu"));
    EXPECT_EQ(c, kvVec3uc(9, 8, 7));

    kvMatrix44f m;
    EXPECT_TRUE(kvConvertString("< <1,0,0,0>, <0,2,0,0>, <0,0,3,0>, <4,5,6,1> >", m, Text::kMatrixIn));
    EXPECT_EQ(m[5], 2);
    EXPECT_EQ(m[12], 4);
    EXPECT_EQ(m[15], 1);
}

TEST(ConvertString, TextOfVectors) {
    const double v[3] = {1, 2.5, -3};
    EXPECT_EQ(Text::format(Text::kVec3fOut, v, 3), "<1.000000,2.500000,-3.000000>");
    const unsigned char b[4] = {255, 0, 16, 1};
    EXPECT_EQ(Text::format("%d,%d,%d,%d", b, 4), "255,0,16,1");
}

namespace {
const kvStringCodeTable kTable[] = {{1, "A"}, {4, "B"}, {8, "LONGER_NAME"}, {0, nullptr}};
}

TEST(ConvertString, CodesAndFlags) {
    unsigned flags = 99;
    EXPECT_TRUE(kvConvertStringToFlags("A B", flags, kTable, "%s"));
    EXPECT_EQ(flags, 5u);
    EXPECT_FALSE(kvConvertStringToFlags("A Z", flags, kTable, "%s"));
    EXPECT_EQ(flags, 1u);
    EXPECT_TRUE(kvConvertStringToFlags("0x10", flags, kTable, "%s"));
    EXPECT_EQ(flags, 16u);
    EXPECT_TRUE(kvConvertStringToFlags("  12", flags, kTable, "%s"));
    EXPECT_EQ(flags, 12u);
    EXPECT_TRUE(kvConvertStringToFlags("", flags, kTable, "%s"));
    EXPECT_EQ(flags, 0u);

    unsigned code = 7;
    EXPECT_TRUE(kvConvertStringToCode("B", code, kTable, "%s"));
    EXPECT_EQ(code, 4u);
    EXPECT_TRUE(kvConvertStringToCode("LONGER_NAME trailing", code, kTable, "%s"));
    EXPECT_EQ(code, 8u);
    code = 7;
    EXPECT_FALSE(kvConvertStringToCode("b", code, kTable, "%s")); // names are case-sensitive
    EXPECT_FALSE(kvConvertStringToCode("0x", code, kTable, "%s"));
    EXPECT_EQ(code, 7u);

    // A prefix and a suffix around the value.
    EXPECT_TRUE(kvConvertStringToCode("mode(B)", code, kTable, "mode(%s)"));
    EXPECT_EQ(code, 4u);
    EXPECT_FALSE(kvConvertStringToCode("mode(B", code, kTable, "mode(%s)"));
    EXPECT_FALSE(kvConvertStringToFlags("mode(A", flags, kTable, "mode(%s)"));
    EXPECT_EQ(flags, 1u); // read to the end all the same

    EXPECT_EQ(Text::flagNames(5, kTable, "%s"), "A B");
    EXPECT_EQ(Text::codeName(4, kTable, "[%s]"), "[B]");
    EXPECT_EQ(Text::codeName(3, kTable, "[%s]"), "[]");
}

TEST(CreateMatrix, OriginAndNormalize) {
    const VolumeGeometry::Box box{{0, 0, 0}, {4, 2, 2}};
    kvMatrix44f m;
    EXPECT_EQ(kvCreateMatrix(m, &box, "origin normalize"), 2);
    kvMatrix44f expected;
    expected.makeTranslation(kvVec3f(-2, -1, -1));
    expected.postScale(kvVec3f(1, 0.5f, 0.5f));
    EXPECT_TRUE(kvAlmostEqualf(m, expected, 1e-6f));
}

TEST(CreateMatrix, WordTable) {
    const VolumeGeometry::Box box{{0, 0, 0}, {4, 2, 2}};
    const struct {
        const char* script;
        bool withBox;
        int applied;
        kvVec3f point;
        kvVec3f moved;
    } table[] = {
        {"TXW0.5", true, 1, {0, 0, 0}, {2, 0, 0}},
        {"TXW0.5", false, 1, {0, 0, 0}, {0.5f, 0, 0}}, // no box: the dimension counts as 1
        {"SU2", false, 1, {2, 4, 6}, {1, 2, 3}},
        {"SX2", false, 1, {2, 4, 6}, {1, 0, 0}},
        {"RZ90", false, 1, {1, 0, 0}, {0, 1, 0}},
        {"r<0,0,5>90", false, 1, {1, 0, 0}, {0, 1, 0}},
        {"T<1,1,0>3", false, 1, {0, 0, 0}, {3, 3, 0}},
        {"SYH0.5 TY1", true, 2, {0, 2, 0}, {0, 3, 0}}, // H is 2, so y scales by 1; then +1
        {"bogus RQ3 S T<1,2>", false, 0, {1, 2, 3}, {1, 2, 3}},
        {"", false, 0, {1, 2, 3}, {1, 2, 3}},
    };
    for (const auto& c : table) {
        kvMatrix44f m;
        EXPECT_EQ(kvCreateMatrix(m, c.withBox ? &box : nullptr, c.script), c.applied) << c.script;
        kvVec3f p;
        p.transformPoint(c.point, m);
        EXPECT_NEAR(p.x, c.moved.x, 1e-5) << c.script;
        EXPECT_NEAR(p.y, c.moved.y, 1e-5) << c.script;
        EXPECT_NEAR(p.z, c.moved.z, 1e-5) << c.script;
    }
}

TEST(CreateMatrix, DimensionsFollowTheTransformedBox) {
    const VolumeGeometry::Box box{{0, 0, 0}, {4, 2, 2}};
    kvMatrix44f m;
    // After turning by 90 degrees about z the box is 2 wide: TXW1 then moves by 2.
    EXPECT_EQ(kvCreateMatrix(m, &box, "RZ90 TXW1"), 2);
    kvVec3f p;
    p.transformPoint(kvVec3f(0, 0, 0), m);
    EXPECT_NEAR(p.x, 2, 1e-5);
}

TEST(RegistryValues, VectorsWithDefaultsAndWriteBack) {
    // Registries are engine objects.
    ASSERT_EQ(Zuz::kvRefKelvane(Zuz::Core::kKelvaneVersion), Zuz::kSuccess);
    Zuz::Core::kvSmartPointer<kvRegistry> held;
    held.adopt(kvRegistry::_instantiate());
    ASSERT_TRUE(held);
    kvRegistry& registry = *held;
    const int section = registry.findSection("values", true);
    kvVec3f v(9, 9, 9);
    EXPECT_FALSE(kvGetRegistryValue(&registry, section, "position", v, kvVec3f(1, 2, 3), true));
    EXPECT_EQ(v, kvVec3f(9, 9, 9));
    std::string stored;
    ASSERT_TRUE(registry.getValue(section, "position", stored, "", false));
    EXPECT_EQ(stored, "<1.000000,2.000000,3.000000>");
    EXPECT_TRUE(kvGetRegistryValue(&registry, section, "position", v, kvVec3f(), false));
    EXPECT_EQ(v, kvVec3f(1, 2, 3));

    EXPECT_FALSE(kvGetRegistryValue(&registry, section, "absent", v, kvVec3f(), false));
    EXPECT_FALSE(registry.getValue(section, "absent", stored, "", false));

    kvMatrix44f m = kvMatrix44f::identityMatrix;
    m.setTranslation(kvVec3f(4, 5, 6));
    EXPECT_TRUE(kvSetRegistryValue(&registry, section, "transform", m));
    kvMatrix44f back;
    EXPECT_TRUE(kvGetRegistryValue(&registry, section, "transform", back, kvMatrix44f::zeroMatrix, false));
    EXPECT_EQ(std::memcmp(back.m, m.m, sizeof m.m), 0);

    registry.setValue(section, "broken", "<1, 2>");
    EXPECT_FALSE(kvGetRegistryValue(&registry, section, "broken", v, kvVec3f(), false));

    kvVec4f c;
    EXPECT_TRUE(kvSetRegistryValue(&registry, section, "colour", kvVec4f(0.5f, 0.25f, 1, 1)));
    EXPECT_TRUE(kvGetRegistryValue(&registry, section, "colour", c, kvVec4f(), false));
    EXPECT_EQ(c, kvVec4f(0.5f, 0.25f, 1, 1));
    kvVec2f t;
    EXPECT_TRUE(kvSetRegistryValue(&registry, section, "uv", kvVec2f(-1, 0.5f)));
    EXPECT_TRUE(kvGetRegistryValue(&registry, section, "uv", t, kvVec2f(), false));
    EXPECT_EQ(t, kvVec2f(-1, 0.5f));

    EXPECT_FALSE(kvGetRegistryValue(nullptr, section, "uv", t, kvVec2f(), true));
    held = nullptr;
    Zuz::kvReleaseKelvane();
}
