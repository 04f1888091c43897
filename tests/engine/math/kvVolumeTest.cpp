#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/math/kvAABox.h"
#include "engine/math/kvMathLibrary.h"
#include "engine/math/kvMathLists.h"
#include "engine/math/kvPlane.h"
#include "engine/math/kvRay.h"
#include "engine/math/kvSphere.h"
#include "engine/math/kvVolumeLists.h"

#include "tests/engine/core/object/EngineFixture.h"

using namespace Zuz::Math;
using namespace Zuz::Core;

using Volumes = EngineTest;

namespace {

// A fourth direct volume class, registered after the three of the library.
class kvTestVolume : public kvVolume {
    KV_DECLARE_CLASS(kvTestVolume)
};
KV_IMPLEMENT_CLASS(kvTestVolume, kvVolume)
KV_NO_FIELDS(kvTestVolume)

template <class T> T* make() {
    T* object = T::_instantiate();
    EXPECT_NE(object, nullptr);
    return object;
}

} // namespace

TEST_F(Volumes, PairIndicesGrowByBlocks) {
    const int expected[][3] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 2}, {0, 1, 3}, {2, 0, 4}, {2, 1, 5},
                               {2, 2, 6}, {1, 2, 7}, {0, 2, 8}, {3, 0, 9}, {0, 3, 15}};
    for (const auto& e : expected)
        EXPECT_EQ(kvVolume::pairIndex(e[0], e[1]), e[2]) << e[0] << "," << e[1];
}

TEST_F(Volumes, ClassesGetIndicesAndTablesGrow) {
    kvAABox::arkRegister();
    kvSphere::arkRegister();
    kvPlane::arkRegister();
    const int box = kvAABox::getClassMeta()->_id, sphere = kvSphere::getClassMeta()->_id,
              plane = kvPlane::getClassMeta()->_id;
    EXPECT_EQ(std::min({box, sphere, plane}), 0);
    EXPECT_EQ(std::max({box, sphere, plane}), 2);
    ASSERT_NE(kvVolume::_intersectionFunctions, nullptr);
    EXPECT_EQ(kvVolume::_intersectionFunctions->getCount(), 9);
    EXPECT_EQ(kvVolume::_emptyFunctions->getCount(), 3);
    kvIntersectionFunction before[9];
    for (int i = 0; i < 9; ++i)
        before[i] = (*kvVolume::_intersectionFunctions)[i];

    kvTestVolume::arkRegister();
    EXPECT_EQ(kvTestVolume::getClassMeta()->_id, 3);
    EXPECT_EQ(kvVolume::_intersectionFunctions->getCount(), 16);
    EXPECT_EQ(kvVolume::_emptyFunctions->getCount(), 4);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ((*kvVolume::_intersectionFunctions)[i], before[i]);
    for (int i = 9; i < 16; ++i)
        EXPECT_EQ((*kvVolume::_intersectionFunctions)[i], &kvVolume::kvVolumeIntersectVolume);

    kvTestVolume* t = make<kvTestVolume>();
    kvAABox* b = make<kvAABox>();
    EXPECT_FALSE(t->intersect(b));
    EXPECT_TRUE(t->isEmpty());
    EXPECT_EQ(kvVolume::_Meta->createInstance(), nullptr); // abstract
    t->release();
    b->release();
}

TEST_F(Volumes, DispatchThroughTheTables) {
    kvAABox* box = make<kvAABox>();
    kvSphere* sphere = make<kvSphere>();
    kvPlane* plane = make<kvPlane>();
    kvRay* ray = make<kvRay>();

    EXPECT_TRUE(box->isEmpty());
    EXPECT_TRUE(sphere->isEmpty());
    EXPECT_EQ(ray->_dir, kvVec3f(0, 0, 1));
    box->extendBy(kvVec3f(1, 2, 3));
    EXPECT_EQ(box->_min, kvVec3f(1, 2, 3));
    EXPECT_EQ(box->_max, kvVec3f(1, 2, 3));
    const kvVec3f more[2] = {{-1, 0, 0}, {4, 4, 4}};
    box->extendBy(more, 2);
    EXPECT_EQ(box->_min, kvVec3f(-1, 0, 0));
    EXPECT_EQ(box->_max, kvVec3f(4, 4, 4));

    sphere->extendBy(kvVec3f(0, 0, 0));
    EXPECT_EQ(sphere->_radius, 0);
    EXPECT_EQ(sphere->contains(kvVec3f(0, 0, 0)), KV_MATH_CONTAINMENT_RESULTS_ALL);
    sphere->_radius = 1;
    EXPECT_TRUE(box->intersect(sphere));
    EXPECT_TRUE(sphere->intersect(box));
    EXPECT_EQ(box->contains(sphere), KV_MATH_CONTAINMENT_RESULTS_PARTIAL);

    plane->create(kvVec3f(0, 0, 1), 5.0f);
    EXPECT_EQ(plane->contains(kvVec3f(0, 0, 5)), KV_MATH_CONTAINMENT_RESULTS_ALL);
    plane->extendBy(box);
    EXPECT_EQ(plane->_offset, 5); // the box reaches z = 4 only
    plane->extendBy(kvVec3f(0, 0, 7));
    EXPECT_EQ(plane->_offset, 7);

    // Extending a box or a sphere by a plane is the default entry: nothing changes.
    const kvVec3f minBefore = box->_min, maxBefore = box->_max;
    box->extendBy(plane);
    EXPECT_EQ(box->_min, minBefore);
    EXPECT_EQ(box->_max, maxBefore);
    const float radiusBefore = sphere->_radius;
    sphere->extendBy(plane);
    EXPECT_EQ(sphere->_radius, radiusBefore);

    EXPECT_TRUE(plane->intersect(box));
    EXPECT_EQ(plane->contains(box), KV_MATH_CONTAINMENT_RESULTS_ALL);
    EXPECT_EQ(box->contains(plane), KV_MATH_CONTAINMENT_RESULTS_PARTIAL);

    ray->make(kvVec3f(-5, 1, 1), kvVec3f(5, 1, 1));
    EXPECT_TRUE(box->intersect(ray));
    EXPECT_EQ(box->contains(ray), KV_MATH_CONTAINMENT_RESULTS_PARTIAL);
    kvVec3f hit, normal;
    EXPECT_FLOAT_EQ(kvIntersect::intersectRay(ray, kvVec3f(0, 0, 0), kvVec3f(0, 3, 0), kvVec3f(0, 0, 3), hit,
                                              normal, kvRay::BOTH_SIDES),
                    5);
    EXPECT_FLOAT_EQ(kvIntersect::intersectRay(ray, kvVec3f(0, 0, 0), kvVec3f(0, 3, 0), kvVec3f(0, 0, 3), hit,
                                              normal, kvRay::FRONT_SIDE),
                    -2);

    kvVec3f c;
    box->getCenter(c);
    EXPECT_EQ(c, kvVec3f(1.5f, 2, 2));
    box->empty();
    EXPECT_TRUE(box->isEmpty());

    kvMatrix44f shadow;
    plane->create(kvVec3f(0, 1, 0), 0.0f);
    shadow.makeShadowMatrix(plane, kvVec3f(0, 10, 0));
    kvVec3f p;
    p.transformPoint(kvVec3f(1, 5, 1), shadow);
    EXPECT_NEAR(p.y, 0, 1e-5);
    EXPECT_NEAR(p.x, 2, 1e-5);

    box->release();
    sphere->release();
    plane->release();
    ray->release();
}

TEST_F(Volumes, FieldsAndMetaEnums) {
    kvPlane::arkRegister();
    kvMetaField* octant = kvPlane::getClassMeta()->getMetaField("_octant");
    ASSERT_NE(octant, nullptr);
    kvPlane* plane = make<kvPlane>();
    plane->create(kvVec3f(-1, 2, -3), 1.0f);
    EXPECT_EQ(plane->_octant, KV_MATH_SPATIAL_REGION_XN_YP_ZN);
    EXPECT_STREQ(octant->getByString(plane, nullptr).c_str(), "KV_MATH_SPATIAL_REGION_XN_YP_ZN");
    kvMetaField* radius = kvSphere::getClassTypeSafe()->getMetaField("_radius");
    ASSERT_NE(radius, nullptr);
    EXPECT_EQ(kvRay::getISET_SIDESMetaEnum()->getEnumCount(), 3);
    plane->release();
}

TEST_F(Volumes, RegisteredVolumesCopyAndLibraryRegistration) {
    libKVMath_arkRegister();
    EXPECT_NE(kvMetaObject::findType("kvVec3fArrayMetaField"), nullptr);
    EXPECT_NE(kvMetaObject::findType("kvMatrix44fListList"), nullptr);
    EXPECT_NE(kvMetaObject::findType("kvNonRefCountedAABoxList"), nullptr);
    kvVolumeList* list = kvVolume::getRegisteredVolumesCopy(nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getCount(), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(list->get(i), nullptr);
        EXPECT_EQ(list->get(i)->getMeta()->_id, i);
    }
    EXPECT_EQ(list->getElementType(), kvVolume::getClassMeta());
    list->release();

    kvVec3fListList* lists = kvVec3fListList::_instantiate();
    EXPECT_EQ(lists->getElementType(), kvVec3fList::getClassMeta());
    lists->release();
}
