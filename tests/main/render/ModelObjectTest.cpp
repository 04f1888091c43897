// Models drawn through the render layer on Mesa (offscreen): a square loaded from a scene file made
// by the engine's writer, posed in front of the main scene's camera, read back pixel by pixel.
#include "main/render/clModelObject.h"

#include "engine/core/object/kvObject.h"
#include "engine/gfx/kvImage.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvSceneInfo.h"
#include "engine/sg/kvSwitch.h"
#include "engine/sg/kvTransform.h"
#include "main/render/clModelObjectClone.h"
#include "tests/main/render/RenderFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace Zuz;
using namespace Zuz::Core;
using namespace Zuz::Math;
using namespace Zuz::Sg;
using render_test::kSize;
using render_test::near;
using render_test::Rgba;
using render_test::show;

namespace {

const Rgba kRed = {230, 30, 30, 255};
const Rgba kGreen = {30, 200, 60, 255};
const Rgba kClear = {20, 40, 80, 255};

class ModelObjectTest : public render_test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        graphics->setClearColor(kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f, 1.0f);
    }
    // A model of the red square, linked into layer 0 of the main scene at depth 5.
    clModelObject* linkedSquare() {
        auto* model = new clModelObject(writeSquare("square.kvb", kRed).c_str(), false);
        model->setPostureMatrix(at(0, 0, 5));
        graphics->getRenderScene()->link(model, 0);
        return model;
    }
    Rgba centre() const { return pixel(kSize / 2, kSize / 2); }
    void expectCornersClear() const {
        for (auto [x, y] : {std::pair{0, 0}, {kSize - 1, 0}, {0, kSize - 1}, {kSize - 1, kSize - 1}})
            EXPECT_TRUE(near(pixel(x, y), kClear)) << x << "," << y << " " << show(pixel(x, y));
    }
};

TEST_F(ModelObjectTest, ALoadedModelShowsItsColourAtItsPlaceAndTheClearColourAround) {
    clModelObject* model = linkedSquare();
    ASSERT_NE(model->getSceneInfo(), nullptr);
    frame();
    EXPECT_TRUE(near(centre(), kRed)) << show(centre());
    expectCornersClear();

    // Moved aside, the centre shows the clear colour.
    model->setPostureMatrix(at(3, 0, 5));
    frame();
    EXPECT_TRUE(near(centre(), kClear)) << show(centre());
    graphics->getRenderScene()->unlink(model, 0);
    delete model;
}

TEST_F(ModelObjectTest, SwitchesInsertedAtANamedGroupHideAndShowItsParts) {
    clModelObject* model = linkedSquare();
    EXPECT_EQ(model->getSwitch("BODY"), nullptr); // a plain group is not a switch
    ASSERT_TRUE(model->insertSwitch("BODY", kvGroup::getClassMeta()));
    kvSwitch* sw = model->getSwitch("BODY");
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->getChildCount(), 1); // the group's former child moved under the switch
    EXPECT_FALSE(model->insertSwitch("NOWHERE", kvGroup::getClassMeta()));
    EXPECT_FALSE(model->changeVisible(false, "NOWHERE"));

    struct {
        bool on;
        const char* name;
        const Rgba& expected;
    } const steps[] = {
        {false, "BODY", kClear}, {true, "BODY", kRed}, {false, nullptr, kClear}, {true, nullptr, kRed}};
    for (const auto& step : steps) {
        EXPECT_TRUE(model->changeVisible(step.on, step.name));
        frame();
        EXPECT_TRUE(near(centre(), step.expected))
            << (step.name ? step.name : "(whole model)") << " on=" << step.on << " " << show(centre());
    }
    graphics->getRenderScene()->unlink(model, 0);
    delete model;
}

TEST_F(ModelObjectTest, ReplacingATextureByItsFileNameChangesTheColourDrawn) {
    clModelObject* model = linkedSquare();
    kvSmartPointer<Gfx::kvImage> green;
    green.adopt(solidImage(kGreen, "green.png"));
    EXPECT_EQ(model->replaceTexture("other.png", green.get()), 0);
    frame();
    EXPECT_TRUE(near(centre(), kRed)) << show(centre());
    EXPECT_EQ(model->replaceTexture("body.png", green.get()), 1);
    frame();
    EXPECT_TRUE(near(centre(), kGreen)) << show(centre());
    graphics->getRenderScene()->unlink(model, 0);
    delete model;
}

TEST_F(ModelObjectTest, ATextureNamedNoreplaceIsNeverReplaced) {
    auto* model = new clModelObject(writeSquare("keep.kvb", kRed, "dir/car_noreplace_01.png").c_str(), false);
    kvSmartPointer<Gfx::kvImage> green;
    green.adopt(solidImage(kGreen, "green.png"));
    EXPECT_EQ(model->replaceTexture(nullptr, green.get()), 0);
    delete model;
}

TEST_F(ModelObjectTest, AModelOfAMissingFileLinksAndDrawsNothing) {
    testing::internal::CaptureStdout();
    auto* model = new clModelObject((scratch.path() + "/missing.kvb").c_str(), false);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("error can't load file"), std::string::npos) << printed;
    ASSERT_NE(model->getModelObject(), nullptr);
    EXPECT_EQ(model->getTransform(nullptr, nullptr), model->getModelObject());
    graphics->getRenderScene()->link(model, 0);
    frame();
    EXPECT_TRUE(near(centre(), kClear)) << show(centre());
    graphics->getRenderScene()->unlink(model, 0);
    delete model;
}

TEST_F(ModelObjectTest, AModelDestroyedInAFrameIsDrawnAndReleasedOnlyAtTheNextFreeList) {
    clModelObject* model = linkedSquare();
    kvTransform* root = model->getModelObject();
    root->incrementRefCount(); // watch the root's count from outside
    const uint32_t countWhileHeld = root->getRefCount();
    delete model; // a sequence thread drops it while the scene still links it
    EXPECT_EQ(clModelObject::getFreeListSize(), 1);
    EXPECT_EQ(root->getRefCount(), countWhileHeld); // nothing released yet
    frame();
    EXPECT_TRUE(near(centre(), kRed)) << show(centre());
    clModelObject::freeList();
    EXPECT_EQ(clModelObject::getFreeListSize(), 0);
    EXPECT_EQ(root->getRefCount(), countWhileHeld - 1); // the model's own reference went
    graphics->getRenderScene()->getLayer(0)->m_content->removeChild(root);
    root->release();
    // The fixture's end checks that no engine object is left.
}

TEST_F(ModelObjectTest, OnlyGeometryUnderTheNamedPlainGroupStaysVisible) {
    clModelObject* model = linkedSquare();
    model->visibleOnlyNode("BODY");
    frame();
    EXPECT_TRUE(near(centre(), kRed)) << show(centre());
    model->visibleOnlyNode("WHEEL");
    frame();
    EXPECT_TRUE(near(centre(), kClear)) << show(centre());
    EXPECT_EQ(model->getNode("SQUARE", kvGeometry::getClassMeta())->_flags, 0x20);
    graphics->getRenderScene()->unlink(model, 0);
    delete model;
}

TEST_F(ModelObjectTest, AFrozenAnimationInsertsOneTimeTransform) {
    clModelObject* model = linkedSquare();
    EXPECT_FALSE(model->setAnimFrame(5));
    model->setAnimControl();
    model->setAnimControl();
    kvTransform* root = model->getModelObject();
    ASSERT_EQ(root->getChildCount(), 1);
    kvNode* time = root->getChild(0);
    EXPECT_STREQ(time->getMeta()->getName(), "kvTimeTransform1_5");
    ASSERT_EQ(static_cast<kvGroup*>(time)->getChildCount(), 1);
    EXPECT_TRUE(static_cast<kvGroup*>(time)->getChild(0)->isOfType(kvSwitch::getClassMeta()));
    EXPECT_TRUE(model->setAnimFrame(5));
    frame();
    EXPECT_TRUE(near(centre(), kRed)) << show(centre());
    graphics->getRenderScene()->unlink(model, 0);
    delete model;
}

TEST_F(ModelObjectTest, BoundsInWorldSpaceFollowThePostureAndAreNotResorted) {
    clModelObject* model = linkedSquare();
    kvVec3f min, max;
    ASSERT_TRUE(model->getBound(min, max, "SQUARE", kvGeometry::getClassMeta()));
    EXPECT_FLOAT_EQ(min.x, -1);
    EXPECT_FALSE(model->getBound(min, max, "NOWHERE", nullptr));
    // A quarter turn about z: x goes to y, y to -x.
    kvMatrix44f turn = kvMatrix44f::identityMatrix;
    turn.m[0] = 0;
    turn.m[1] = 1;
    turn.m[4] = -1;
    turn.m[5] = 0;
    turn.m[12] = 10;
    model->setPostureMatrix(turn);
    ASSERT_TRUE(model->getBoundW(min, max, "SQUARE", kvGeometry::getClassMeta()));
    EXPECT_NEAR(min.x, 11, 1e-5); // (-1, -1) -> (1, -1) + (10, 0)
    EXPECT_NEAR(min.y, -1, 1e-5);
    EXPECT_NEAR(max.x, 9, 1e-5); // (1, 1) -> (-1, 1) + (10, 0): min.x > max.x
    EXPECT_NEAR(max.y, 1, 1e-5);
    graphics->getRenderScene()->unlink(model, 0);
    delete model;
}

TEST_F(ModelObjectTest, ACopyPosesOnItsOwnAndSharesItsSwitchMasks) {
    clModelObject* model = linkedSquare();
    clModelObject copy;
    EXPECT_TRUE(copy.clone(model));
    ASSERT_NE(copy.getModelObject(), nullptr);
    EXPECT_NE(copy.getModelObject(), model->getModelObject());
    model->setPostureMatrix(at(3, 0, 5)); // the source moves aside
    copy.setPostureMatrix(at(0, 0, 5));
    graphics->getRenderScene()->link(&copy, 0);
    frame();
    EXPECT_TRUE(near(centre(), kRed)) << show(centre());
    EXPECT_TRUE(copy.changeVisible(false, nullptr)); // the shared mask hides the source as well
    model->setPostureMatrix(at(0, 0, 5));
    frame();
    EXPECT_TRUE(near(centre(), kClear)) << show(centre());
    graphics->getRenderScene()->unlink(&copy, 0);
    graphics->getRenderScene()->unlink(model, 0);
    delete model;
}

TEST_F(ModelObjectTest, ACloneDrawsTheSourceUnderItsOwnPostureAndHidesOnItsOwn) {
    clModelObject* model = linkedSquare();
    model->setPostureMatrix(kvMatrix44f::identityMatrix); // at the eye: the source itself is not seen
    {
        clModelObjectClone empty(nullptr);
        EXPECT_EQ(empty.getModelObject(), nullptr);
    }
    clModelObjectClone clone(model);
    EXPECT_STREQ(clone.getModelObject()->getName(), "CloneModel");
    clone.setPostureMatrix(at(0, 0, 5)); // the clone's posture above the source's
    graphics->getRenderScene()->link(&clone, 0);
    frame();
    EXPECT_TRUE(near(centre(), kRed)) << show(centre());
    EXPECT_TRUE(clone.changeVisible(false, nullptr)); // this instance only
    frame();
    EXPECT_TRUE(near(centre(), kClear)) << show(centre());
    model->setPostureMatrix(at(0, 0, 5));
    frame();
    EXPECT_TRUE(near(centre(), kRed)) << show(centre());              // the source still draws
    EXPECT_TRUE(clone.insertSwitch("BODY", kvGroup::getClassMeta())); // an edit of the shared graph
    EXPECT_TRUE(clone.changeVisible(false, "BODY"));                  // hides the part everywhere
    frame();
    EXPECT_TRUE(near(centre(), kClear)) << show(centre());

    // The shared graph's node has two parents now: each walk through it says so.
    kvVec3f min, max;
    testing::internal::CaptureStdout();
    clone.getBoundW(min, max, "SQUARE", kvGeometry::getClassMeta());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Two or more parents exist."), std::string::npos) << printed;
    graphics->getRenderScene()->unlink(&clone, 0);
    graphics->getRenderScene()->unlink(model, 0);
    delete model;
}

// A load asked for on a sequence thread runs on the main thread while the sequence thread waits, as
// the frame's baton hand-off does; the model then draws like one loaded directly.
std::thread::id gMainThread;
std::mutex gMutex;
std::condition_variable gChanged;
std::function<void()> gPending;
bool gDone = false;

TEST_F(ModelObjectTest, ALoadOnASequenceThreadRunsOnTheMainThread) {
    gMainThread = std::this_thread::get_id();
    clModelObject::sm_is_main_thread = [] { return std::this_thread::get_id() == gMainThread; };
    clModelObject::sm_call_on_main_thread = [](void (*fn)(void*), void* arg) {
        std::unique_lock<std::mutex> lock(gMutex);
        gDone = false;
        gPending = [fn, arg] { fn(arg); };
        gChanged.notify_all();
        gChanged.wait(lock, [] { return gDone; });
    };
    const std::string file = writeSquare("square.kvb", kRed);
    clModelObject model;
    std::thread::id loadedOn;
    std::thread sequence([&] {
        const std::string path = file; // lives only for the call
        model.load(path.c_str(), false);
        loadedOn = std::this_thread::get_id();
    });
    {
        std::unique_lock<std::mutex> lock(gMutex);
        gChanged.wait(lock, [] { return bool(gPending); });
        EXPECT_EQ(model.getSceneInfo(), nullptr); // nothing loaded off the main thread
        gPending();
        gPending = nullptr;
        gDone = true;
        gChanged.notify_all();
    }
    sequence.join();
    clModelObject::sm_is_main_thread = nullptr;
    clModelObject::sm_call_on_main_thread = nullptr;
    EXPECT_NE(loadedOn, gMainThread);
    ASSERT_NE(model.getSceneInfo(), nullptr);
    model.setPostureMatrix(at(0, 0, 5));
    graphics->getRenderScene()->link(&model, 0);
    frame();
    EXPECT_TRUE(near(centre(), kRed)) << show(centre());
    graphics->getRenderScene()->unlink(&model, 0);
}

} // namespace
