#include "engine/utils/kvValueText.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/object/kvMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/math/kvMathLibrary.h"
#include "engine/utils/kvValueObjects.h"

#include "tests/engine/core/object/EngineFixture.h"

using namespace Zuz::Utils;
using namespace Zuz::Math;
using namespace Zuz::Core;

using ValueText = EngineTest;

TEST_F(ValueText, VectorsAndVolumesToText) {
    EXPECT_STREQ(kvConvertToString(kvVec3f(1, 2, 3), Text::kVec3fOut).c_str(),
                 "<1.000000,2.000000,3.000000>");
    EXPECT_STREQ(kvConvertToString(kvVec4uc(1, 2, 3, 4), "%d/%d/%d/%d").c_str(), "1/2/3/4");
    EXPECT_STREQ(kvConvertToString(kvVec2d(0.5, 2), "%g %g").c_str(), "0.5 2");

    kvAABox* box = kvAABox::_instantiate();
    box->_min = kvVec3f(-1, -2, -3);
    box->_max = kvVec3f(1, 2, 3);
    EXPECT_STREQ(kvConvertToString(box, Text::kTwoPointsOut).c_str(),
                 "< <-1.000000,-2.000000,-3.000000>, <1.000000,2.000000,3.000000> >");
    kvAABox* back = kvAABox::_instantiate();
    EXPECT_TRUE(
        kvConvertString(kvConvertToString(box, Text::kTwoPointsOut).c_str(), back, Text::kTwoPointsIn));
    EXPECT_EQ(back->_max, box->_max);
    EXPECT_FALSE(kvConvertString("< <1,2,3>, <4,5,6> >", back, nullptr)); // boxes need a format

    kvPlane* plane = kvPlane::_instantiate();
    plane->create(kvVec3f(0, 0, 2), 3.0f);
    const kvStringRef planeText = kvConvertToString(plane, Text::kTwoPointsOut);
    EXPECT_STREQ(planeText.c_str(), "< <0.000000,0.000000,3.000000>, <0.000000,0.000000,1.000000> >");
    kvPlane* plane2 = kvPlane::_instantiate();
    EXPECT_TRUE(kvConvertString(planeText.c_str(), plane2, Text::kTwoPointsIn));
    EXPECT_EQ(plane2->_offset, 3);
    EXPECT_FALSE(kvConvertString("< <1,2,3>, <4,5> >", plane2, Text::kTwoPointsIn));
    EXPECT_EQ(plane2->_offset, 3);

    kvRay* ray = kvRay::_instantiate();
    ray->make(kvVec3f(1, 1, 1), kvVec3f(1, 1, 5));
    const kvStringRef rayText = kvConvertToString(ray, Text::kTwoPointsOut);
    kvRay* ray2 = kvRay::_instantiate();
    EXPECT_TRUE(kvConvertString(rayText.c_str(), ray2, Text::kTwoPointsIn));
    EXPECT_EQ(ray2->_len, 4);

    kvSphere* sphere = kvSphere::_instantiate();
    EXPECT_TRUE(kvConvertString("< <1, 2, 3>, 4 >", sphere, Text::kSphereIn));
    EXPECT_EQ(sphere->_center, kvVec3f(1, 2, 3));
    EXPECT_EQ(sphere->_radius, 4);

    kvMatrix44f m;
    const VolumeGeometry::Box unit{{0, 0, 0}, {4, 2, 2}};
    box->setShape(unit);
    EXPECT_EQ(kvCreateMatrix(m, box, "origin normalize"), 2);
    EXPECT_FLOAT_EQ(m[12], -2);

    for (kvObject* o : std::initializer_list<kvObject*>{box, back, plane, plane2, ray, ray2, sphere})
        o->release();
}

TEST_F(ValueText, VolumeRegistryValues) {
    kvSmartPointer<kvRegistry> held;
    held.adopt(kvRegistry::_instantiate());
    ASSERT_TRUE(held);
    kvRegistry& registry = *held;
    const int section = registry.findSection("volumes", true);
    kvSphere* sphere = kvSphere::_instantiate();
    EXPECT_FALSE(kvGetRegistryValue(&registry, section, "bounds", sphere, nullptr, true));
    EXPECT_EQ(sphere->_radius, -1); // absent: unchanged
    std::string stored;
    ASSERT_TRUE(registry.getValue(section, "bounds", stored, "", false));
    EXPECT_EQ(stored, "< < 0.0, 0.0, 0.0 >, 1.0 >");
    EXPECT_TRUE(kvGetRegistryValue(&registry, section, "bounds", sphere, nullptr, false));
    EXPECT_EQ(sphere->_radius, 1);

    kvAABox* box = kvAABox::_instantiate();
    box->_min = kvVec3f(0, 1, 2);
    box->_max = kvVec3f(3, 4, 5);
    EXPECT_TRUE(kvSetRegistryValue(&registry, section, "box", box));
    kvAABox* read = kvAABox::_instantiate();
    EXPECT_TRUE(kvGetRegistryValue(&registry, section, "box", read, nullptr, false));
    EXPECT_EQ(read->_max, kvVec3f(3, 4, 5));

    kvRay* ray = kvRay::_instantiate();
    EXPECT_FALSE(kvGetRegistryValue(&registry, section, "pick", ray, nullptr, true));
    EXPECT_TRUE(kvGetRegistryValue(&registry, section, "pick", ray, nullptr, false));
    EXPECT_EQ(ray->_dir, kvVec3f(0, 0, -1));
    for (kvObject* o : std::initializer_list<kvObject*>{sphere, box, read, ray})
        o->release();
}

TEST_F(ValueText, CodesThroughMetaEnums) {
    kvMetaEnum* regions = getKV_MATH_SPATIAL_REGIONMetaEnum();
    int code = -1;
    EXPECT_TRUE(kvConvertStringToCode("KV_MATH_SPATIAL_REGION_XN_YP_ZN", code, regions, "%s"));
    EXPECT_EQ(code, 5);
    EXPECT_FALSE(kvConvertStringToCode("NOPE", code, regions, "%s"));
    EXPECT_EQ(code, 5);
    EXPECT_STREQ(kvConvertCodeToString(3, regions, "<%s>").c_str(), "<KV_MATH_SPATIAL_REGION_XP_YN_ZN>");
    unsigned flags = 0;
    EXPECT_TRUE(kvConvertStringToFlags("KV_MATH_SPATIAL_REGION_XP_YP_ZN KV_MATH_SPATIAL_REGION_XN_YP_ZP",
                                       flags, regions, "%s"));
    EXPECT_EQ(flags, 5u);
    EXPECT_STREQ(kvConvertFlagsToString(5, regions, "[%s]").c_str(), "[]");

    const kvStringCodeTable table[] = {{1, "A"}, {4, "B"}, {0, nullptr}};
    EXPECT_STREQ(kvConvertFlagsToString(5, table, "%s").c_str(), "A B");
    EXPECT_STREQ(kvConvertCodeToString(2, table, "%s").c_str(), "");
}

TEST_F(ValueText, FuzzyFieldComparison) {
    kvVec3fObject* a = kvVec3fObject::_instantiate();
    kvVec3fObject* b = kvVec3fObject::_instantiate();
    a->_value = kvVec3f(1, 2, 3);
    b->_value = kvVec3f(1.001f, 2, 3);
    kvMetaField* field = kvVec3fObject::getClassMeta()->getMetaField("_value");
    ASSERT_NE(field, nullptr);

    kvFuzzyCompareContext loose{b, 0, 0.01f, 0.0, true};
    EXPECT_EQ(kvFuzzyCompareFields(a, field, &loose), 0);
    EXPECT_TRUE(loose.alike);
    kvFuzzyCompareContext strict{b, 0, 0.0001f, 0.0, true};
    EXPECT_EQ(kvFuzzyCompareFields(a, field, &strict), 0);
    EXPECT_FALSE(strict.alike);
    EXPECT_EQ(kvFuzzyCompareFields(a, field, &strict), 1); // no longer alike: nothing more is compared
    EXPECT_EQ(kvFuzzyCompareFields(a, nullptr, &loose), 1);

    b->_value.x = NAN;
    kvFuzzyCompareContext nan{b, 0, 1e30f, 0.0, true};
    kvFuzzyCompareFields(a, field, &nan);
    EXPECT_FALSE(nan.alike);

    kvMatrixObject* m1 = kvMatrixObject::_instantiate();
    kvMatrixObject* m2 = kvMatrixObject::_instantiate();
    m1->_m = kvMatrix44f::identityMatrix;
    m2->_m = kvMatrix44f::identityMatrix;
    m2->_m[13] = 0.005f;
    kvFuzzyCompareContext mc{m2, 0, 0.01f, 0.0, true};
    kvFuzzyCompareFields(m1, kvMatrixObject::getClassMeta()->getMetaField("_m"), &mc);
    EXPECT_TRUE(mc.alike);

    for (kvObject* o : std::initializer_list<kvObject*>{a, b, m1, m2})
        o->release();
}

TEST_F(ValueText, PooledStringRegistryValues) {
    kvSmartPointer<kvRegistry> held;
    held.adopt(kvRegistry::_instantiate());
    ASSERT_TRUE(held);
    kvRegistry& registry = *held;
    const int section = registry.findSection("text", true);
    registry.setValue(section, "names", "alpha, beta ,gamma");
    kvStringRefList* list = kvStringRefList::_instantiate();
    ASSERT_TRUE(kvGetRegistryValue(&registry, section, "names", list, false));
    ASSERT_EQ(list->getCount(), 3);
    EXPECT_STREQ((*list)[1].c_str(), "beta");
    kvStringRef one;
    EXPECT_FALSE(kvGetRegistryValue(&registry, section, "title", one, "fallback", false));
    EXPECT_STREQ(one.c_str(), "fallback");
    list->release();
}
