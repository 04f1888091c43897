// Course map blocks: block groups found in a loaded scene file, then shown and hidden for a moving
// camera by distance, clip region and the fixed view frustum; the file lists come from the course
// description.
#include "main/render/clMap.h"

#include "engine/math/kvAABox.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvSwitch.h"
#include "engine/sg/kvTransform.h"
#include "main/render/clClipPlaneManager.h"
#include "main/render/clModelObject.h"
#include "main/util/lua/clLuaObject.h"
#include "tests/main/render/RenderFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

using namespace Zuz;
using namespace Zuz::Core;
using namespace Zuz::Math;
using namespace Zuz::Sg;

namespace {

template <class T> kvSmartPointer<T> make(const char* name) {
    kvSmartPointer<T> node;
    node.adopt(static_cast<T*>(T::_instantiate()));
    node->setName(name);
    return node;
}

// A group with a box of 20 x 10 x 20 around (x, 5, z) and one child for the switch to take over.
kvSmartPointer<kvGroup> boxedGroup(const char* name, float x, float z) {
    kvSmartPointer<kvGroup> group = make<kvGroup>(name);
    kvSmartPointer<kvAABox> box;
    box.adopt(kvAABox::_instantiate());
    box->_min = kvVec3f(x - 10, 0, z - 10);
    box->_max = kvVec3f(x + 10, 10, z + 10);
    kvSmartPointerAssign(group->_bound, static_cast<kvVolume*>(box.get()));
    group->appendChild(make<kvGroup>("inside").get());
    return group;
}

kvMatrix44f viewFrom(float x, float z) {
    kvMatrix44f view = kvMatrix44f::identityMatrix;
    view.m[12] = -x;
    view.m[14] = -z;
    return view;
}

class MapTest : public render_test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        projection.makePerspectiveProjection(-1, 1, -0.75f, 0.75f, 1, 10000);
    }
    void TearDown() override {
        clMap::setClipPlaneManager(nullptr);
        RenderTest::TearDown();
    }

    // Two blocks 100 units ahead of x = 0 and of x = 500, beside groups that are not blocks.
    std::string writeCourse(const char* file) {
        kvSmartPointer<kvGroup> root = make<kvGroup>("course");
        root->appendChild(boxedGroup("BLOCK", 0, -100).get());
        root->appendChild(boxedGroup("BLOCK_east_001", 500, -100).get());
        root->appendChild(boxedGroup("block_low", 0, -100).get());
        root->appendChild(boxedGroup("BLOC", 0, -100).get());
        kvSmartPointer<kvTransform> transform = make<kvTransform>("BLOCK_moved");
        transform->appendChild(make<kvGroup>("inside").get());
        root->appendChild(transform.get());
        return writeGraph(file, root.get());
    }

    static bool maskOn(const clMap::clModel::stBlock* block) {
        return block->m_switch->_childMask && block->m_switch->_childMask->getBit(0);
    }

    kvMatrix44f projection;
};

TEST_F(MapTest, OnlyPlainGroupsNamedBlockAreBlocks) {
    std::vector<nsMap::stModelName> list(1);
    std::strcpy(list[0].m_name, writeCourse("course.kvb").c_str());
    clMap map(graphics->getRenderScene(), 0, list, false);
    ASSERT_EQ(map.getModels().size(), 1u);
    const auto& blocks = map.getModels()[0]->m_blocks;
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_STREQ(blocks[0]->m_name, "BLOCK");
    EXPECT_STREQ(blocks[1]->m_name, "BLOCK_east_001");
    EXPECT_FLOAT_EQ(blocks[1]->m_center.x, 500);
    EXPECT_FLOAT_EQ(blocks[1]->m_center.z, -100);
    EXPECT_FLOAT_EQ(blocks[1]->m_radius, 15); // sqrt(10^2 + 5^2 + 10^2)
    for (const auto* block : blocks) {
        EXPECT_TRUE(block->m_shown);
        EXPECT_EQ(block->m_switch->getChildCount(), 1);
        EXPECT_TRUE(maskOn(block));
    }
}

TEST_F(MapTest, AMovingCameraShowsTheBlocksItComesNear) {
    std::vector<nsMap::stModelName> list(1);
    std::strcpy(list[0].m_name, writeCourse("course.kvb").c_str());
    clMap map(graphics->getRenderScene(), 0, list, false);
    map.setRange(200);
    const auto& blocks = map.getModels()[0]->m_blocks;

    struct {
        float x, z;
        int newlyShown;
        bool west, east;
        const char* what;
    } const steps[] = {
        {0, 0, 0, true, false, "at the west block: the east one is out of range"},
        {0, 0, 0, true, false, "the same camera again changes nothing"},
        {500, 0, 1, false, true, "moved to the east block"},
        {500, 0, 0, false, true, "again"},
        {100, -20, 0, false, false, "the west block within range but outside the left side plane"},
        {0, -300, 1, true, false, "the west block behind the camera is shown"},
        {500, -300, 1, false, true, "and so is the east one from behind it"},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(map.exec(kvVec3f(s.x, 0, s.z), viewFrom(s.x, s.z), projection), s.newlyShown) << s.what;
        EXPECT_EQ(blocks[0]->m_shown, s.west) << s.what;
        EXPECT_EQ(blocks[1]->m_shown, s.east) << s.what;
        EXPECT_EQ(maskOn(blocks[0]), s.west) << s.what;
        EXPECT_EQ(maskOn(blocks[1]), s.east) << s.what;
    }
}

TEST_F(MapTest, ABlockBehindAClipEdgeStaysHidden) {
    std::vector<nsMap::stModelName> list(1);
    std::strcpy(list[0].m_name, writeCourse("course.kvb").c_str());
    clMap map(graphics->getRenderScene(), 0, list, false);
    map.setRange(200);
    const auto& blocks = map.getModels()[0]->m_blocks;
    EXPECT_EQ(map.exec(kvVec3f(0, 0, 0), viewFrom(0, 0), projection), 0);
    ASSERT_FALSE(blocks[1]->m_shown);

    // A wall across the ground between x = 480 and 520 at z = -50 hides the east block.
    clClipPlaneManager clip;
    std::istringstream text("param1 480 -50 0 0 param2 0 0 0 0 param3 40 0 param4 480 -50 520 -50 }");
    ASSERT_TRUE(clip.load(text));
    clip.setCameraPosition(500, 0);
    clMap::setClipPlaneManager(&clip);
    EXPECT_EQ(map.exec(kvVec3f(500, 0, 0), viewFrom(500, 0), projection), 0);
    EXPECT_FALSE(blocks[1]->m_shown);
    // Without the wall it shows.
    clMap::setClipPlaneManager(nullptr);
    EXPECT_EQ(map.exec(kvVec3f(500, 0, 0), viewFrom(500, 0), projection), 1);
}

TEST_F(MapTest, HiddenBlocksDrawNothing) {
    // The red square inside a block group, 5 units ahead of the camera.
    kvSmartPointer<kvTransform> placed = make<kvTransform>("placed");
    placed->_m = at(0, 0, 5);
    kvSmartPointer<kvGroup> block = make<kvGroup>("BLOCK_square");
    kvSmartPointer<kvAABox> box;
    box.adopt(kvAABox::_instantiate());
    box->_min = kvVec3f(-1, -1, 0);
    box->_max = kvVec3f(1, 1, 0);
    kvSmartPointerAssign(block->_bound, static_cast<kvVolume*>(box.get()));
    // The square of the fixture's file, read back and put under the block.
    clModelObject square(writeSquare("square.kvb", {230, 30, 30, 255}).c_str(), false);
    block->appendChild(square.getModelObject());
    placed->appendChild(block.get());
    std::vector<nsMap::stModelName> list(1);
    std::strcpy(list[0].m_name, writeGraph("placed.kvb", placed.get()).c_str());
    graphics->setClearColor(0, 0, 0, 1);

    clMap map(graphics->getRenderScene(), 0, list, false);
    ASSERT_EQ(map.getModels()[0]->m_blocks.size(), 1u);
    frame();
    EXPECT_TRUE(render_test::near(pixel(render_test::kSize / 2, render_test::kSize / 2), {230, 30, 30, 255}))
        << render_test::show(pixel(render_test::kSize / 2, render_test::kSize / 2));
    map.setRange(1); // the block (radius 1) is 5 away
    map.exec(kvVec3f(0, 0, 0), viewFrom(0, 0), projection);
    frame();
    EXPECT_TRUE(render_test::near(pixel(render_test::kSize / 2, render_test::kSize / 2), {0, 0, 0, 255}))
        << render_test::show(pixel(render_test::kSize / 2, render_test::kSize / 2));
}

TEST_F(MapTest, FileListsComeFromTheDescriptionAsData) {
    const std::string a = writeCourse("a.kvb");
    const std::string b = writeCourse("b.kvb");
    const std::string text = "GroundModelMemberGet = 2\nGroundModelGet = {'" + a + "', '" + b +
                             "'}\nFlareModelMemberGet = 3\nFlareModelGet = {'" + b + "', 7, '" + a + "'}\n";
    auto lua = clLuaObject::fromData(text);
    ASSERT_TRUE(lua && !lua->failed());

    std::vector<nsMap::stModelName> list(5);
    for (auto& record : list)
        std::strcpy(record.m_name, "kept");
    EXPECT_EQ(nsMap::MapModelListCreate(*lua, nsMap::FLARE, list), 3);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].m_name, b);
    EXPECT_STREQ(list[1].m_name, ""); // not a string
    EXPECT_EQ(list[2].m_name, a);
    EXPECT_STREQ(list[3].m_name, "kept");
    EXPECT_STREQ(list[4].m_name, "kept");

    std::vector<nsMap::stModelName> ground;
    EXPECT_EQ(nsMap::MapModelListCreate(*lua, nsMap::GROUND, ground), 2);
    ASSERT_EQ(ground.size(), 2u);
    EXPECT_EQ(nsMap::MapModelListMemberGet(*lua, nsMap::BACKMIRROR), 0); // not described
    EXPECT_EQ(nsMap::MapModelListMemberGet(*lua, 5), -1);
    EXPECT_EQ(nsMap::MapModelListCreate(*lua, 5, list), -1);
    EXPECT_STREQ(list[4].m_name, "kept");

    clMap map(graphics->getRenderScene(), 1, ground, false);
    ASSERT_EQ(map.getModels().size(), 2u);
    EXPECT_EQ(map.getModels()[1]->m_blocks.size(), 2u);
}

TEST_F(MapTest, FileListsFromTheProgramsOwnDescriptionScript) {
    const std::string path = scratch.path() + "/map.lua";
    std::ofstream(path) << "function GroundModelMemberGet() return 2 end\n"
                           "local names = {'data/a.kvb', 'data/b.kvb'}\n"
                           "function GroundModelGet(i) return names[i + 1] end\n";
    clLuaObject lua(path.c_str(), 0);
    std::vector<nsMap::stModelName> list;
    ASSERT_EQ(nsMap::MapModelListCreate(lua, nsMap::GROUND, list), 2);
    EXPECT_STREQ(list[1].m_name, "data/b.kvb");
}

} // namespace
