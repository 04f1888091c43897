// The graphics object's frame order on Mesa (offscreen): callbacks and where they run, the clear
// switches, the frame clock, statistics, pacing, and screenshots decoded from their PNG bytes.
#include "main/render/clGraphics.h"

#include "main/render/ext/libQuilletRuntime.h"
#include "main/sprite/clImageResourceManager.h"
#include "main/sprite/clSpriteManager.h"
#include "tests/main/render/RenderFixture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using render_test::kSize;
using render_test::near;
using render_test::Rgba;
using render_test::show;

namespace {

// Records the order of the hooks; its draw hook clears the picture to one colour.
struct Recorder : nsGraphics::clCallback {
    std::string log;
    Rgba colour = {0, 0, 255, 255};
    void traverse(Zuz::Gfx::kvVisualContext*) override { log += "t"; }
    void draw(Zuz::Gfx::kvVisualContext* vc) override {
        log += "d";
        vc->setClearColor(
            Zuz::Math::kvVec4f(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, 1.0f));
        vc->clearRenderDestination(1);
    }
    void drawAfter(Zuz::Gfx::kvVisualContext*) override { log += "a"; }
};

// The RGBA rows of a PNG file, top row first, decoded by libpng.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;
    Rgba at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
Picture readPng(const std::string& path) {
    Picture p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return p;
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr))
        return p;
    p.width = int(image.width);
    p.height = int(image.height);
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        p.pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
    return p;
}

class GraphicsTest : public render_test::RenderTest {};

TEST_F(GraphicsTest, CallbacksRunAtTheirPlacesAndAreHandedBack) {
    Recorder a;
    Recorder b;
    EXPECT_EQ(graphics->setCallback(&a), nullptr);
    frame();
    EXPECT_EQ(a.log, "tda");
    EXPECT_TRUE(near(pixel(kSize / 2, kSize / 2), a.colour)) << show(pixel(kSize / 2, kSize / 2));
    EXPECT_EQ(graphics->setCallback(&b), &a);
    EXPECT_EQ(graphics->setCallback(&a), &b);
    EXPECT_EQ(graphics->setCallback(nullptr), &a);
    frame();
    EXPECT_EQ(a.log, "tda");
}

TEST_F(GraphicsTest, TheFrameClearsAsItsSwitchesSay) {
    graphics->setClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    frame();
    EXPECT_TRUE(near(pixel(3, 3), {255, 0, 0, 255})) << show(pixel(3, 3));
    graphics->setClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    graphics->setBufferClear(false, false);
    frame(); // nothing clears: the back buffer keeps what it held (an offscreen surface has one buffer)
    EXPECT_TRUE(near(pixel(3, 3), {255, 0, 0, 255})) << show(pixel(3, 3));
    graphics->setBufferClear(true, true);
    frame();
    EXPECT_TRUE(near(pixel(3, 3), {0, 255, 0, 255})) << show(pixel(3, 3));
}

TEST_F(GraphicsTest, EveryDrawnFrameAdvancesTheClockAndOpensTheNext2DList) {
    const std::uint32_t before = graphics->getFrameCount();
    clSpriteManager* const layer = graphics->getSpriteManager();
    ASSERT_EQ(clSpriteManager::getMain(), layer);
    if (!clImageResourceManager::getInstance())
        clImageResourceManager::create(ImageFileList, nsImage::kImageFileCount);
    for (int i = 0; i < 3; ++i) {
        clSpriteRootEntry e;
        e.m_image = 1; // draws nothing
        ASSERT_TRUE(layer->entry(e)) << "the list is open between frames";
        frame();
        EXPECT_TRUE(layer->isOpen());
        EXPECT_EQ(layer->getDrawCount(), 0) << "nothing queued survives the draw";
    }
    EXPECT_EQ(graphics->getFrameCount(), before + 3);
    // drawFinal and endDraw without a begun frame do nothing.
    graphics->drawFinal();
    graphics->endDraw();
    EXPECT_EQ(graphics->getFrameCount(), before + 3);
}

TEST_F(GraphicsTest, StatisticsReadZeroUntilSampledAndTheModuleIsRegistered) {
    EXPECT_EQ(graphics->getVideoMemory(), 0u);
    EXPECT_EQ(graphics->getFreeVideoMemory(), 0u);
    EXPECT_EQ(graphics->getDrawCount(), 0u);
    EXPECT_EQ(graphics->getDrawTime(), 0.0f);
    EXPECT_EQ(graphics->getGpuFinishedTime(nsGraphics::QUERY_ID_0), 0.0f);
    EXPECT_TRUE(Zuz::libQuilletRuntimeInitialised());
    Zuz::Core::kvObject* processor = Zuz::Core::kvMetaObject::createInstance("kvViewSpaceProcessor");
    ASSERT_NE(processor, nullptr); // scene files can make it by name
    processor->release();
    frame();
    graphics->sampleRenderStatus(); // values of the back end; nothing breaks
    EXPECT_TRUE(graphics->exec());
    graphics->requestClose();
    EXPECT_FALSE(graphics->exec());
}

TEST_F(GraphicsTest, ScreenshotsAreUprightNumberedPngFilesUnderTheStoreRoot) {
    // The top half red, the bottom half blue, cleared with no alpha: the pictures are opaque all the same.
    struct Halves : nsGraphics::clCallback {
        void draw(Zuz::Gfx::kvVisualContext* vc) override {
            vc->setClearColor(Zuz::Math::kvVec4f(0, 0, 1, 0));
            vc->clearRenderDestination(1);
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, kSize / 2, kSize, kSize / 2);
            vc->setClearColor(Zuz::Math::kvVec4f(1, 0, 0, 1));
            vc->clearRenderDestination(1);
            glDisable(GL_SCISSOR_TEST);
        }
    } halves;
    graphics->setCallback(&halves);
    graphics->traverse();
    graphics->beginDraw();
    graphics->drawFinal();
    const std::string shots = scratch.path() + "/shots";
    const int first = clRenderBuffer::getShotCounter();
    char name[32];
    std::snprintf(name, sizeof name, "/k3v9_%03d.png", first);
    ASSERT_TRUE(graphics->saveImage(nullptr));
    ASSERT_TRUE(graphics->saveImage((scratch.path() + "/named.png").c_str()));
    ASSERT_TRUE(graphics->saveImage2((scratch.path() + "/second.png").c_str()));
    EXPECT_EQ(clRenderBuffer::getShotCounter(), first + 2); // saveImage2 leaves the numbering alone
    graphics->endDraw();
    graphics->setCallback(nullptr);

    for (const std::string& path :
         {shots + name, scratch.path() + "/named.png", scratch.path() + "/second.png"}) {
        const Picture p = readPng(path);
        ASSERT_EQ(p.width, kSize) << path;
        ASSERT_EQ(p.height, kSize) << path;
        EXPECT_TRUE(near(p.at(5, 2), {255, 0, 0, 255})) << path << " top " << show(p.at(5, 2));
        EXPECT_TRUE(near(p.at(5, kSize - 3), {0, 0, 255, 255}))
            << path << " bottom " << show(p.at(5, kSize - 3));
    }
    // Nothing but the pictures is left behind (no temporary files).
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2);
    EXPECT_FALSE(graphics->saveImage2((scratch.path() + "/no/such/folder/x.png").c_str()));
}

TEST_F(GraphicsTest, SyncWaitsASixtiethOfASecondBetweenCallsWithoutVsync) {
    unsetenv("ARCADE_HEADLESS");
    graphics->sync();
    const auto start = std::chrono::steady_clock::now();
    graphics->sync();
    graphics->sync();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(took, 2.0 / 60.0 - 1e-3);
}

} // namespace
