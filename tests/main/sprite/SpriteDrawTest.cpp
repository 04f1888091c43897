// The 2D layer drawing for real on Mesa (offscreen EGL), checked by pixels:
// textures from PNG files, colour multiply and add, depth order, batches,
// and the image table's reference counts on live textures.
#include "main/sprite/clImageResourceManager.h"
#include "main/sprite/clSpriteAnime.h"
#include "main/sprite/clSpriteManager.h"
#include "main/sprite/nsSpriteContext.h"
#include "tests/engine/agle/AgleFixture.h"
#include "tests/main/sprite/SpriteSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace sprite_test;

namespace {

Zuz::Gfx::kvVisualContext* gContext = nullptr;
Zuz::Gfx::kvVisualContext* testContext() {
    return gContext;
}

std::vector<unsigned char> solid(int w, int h, std::array<unsigned char, 4> rgba) {
    std::vector<unsigned char> out;
    for (int i = 0; i < w * h; ++i)
        out.insert(out.end(), rgba.begin(), rgba.end());
    return out;
}

class SpriteDraw : public AgleTest {
protected:
    void SetUp() override {
        AgleTest::SetUp();
        openContext(640, 480);
        gContext = _context;
        nsSpriteContext::setSource(testContext);
        // 2: opaque orange, 3: half-transparent orange (no alpha flag: drawn opaque),
        // 4: red over blue (top row red), 5: a file that does not exist, 6: green.
        writePng(m_folder.file("orange.png"), 4, 4, solid(4, 4, {200, 100, 50, 255}));
        writePng(m_folder.file("half.png"), 4, 4, solid(4, 4, {200, 100, 50, 128}));
        std::vector<unsigned char> redBlue = solid(4, 2, {255, 0, 0, 255});
        const std::vector<unsigned char> blue = solid(4, 2, {0, 0, 255, 255});
        redBlue.insert(redBlue.end(), blue.begin(), blue.end());
        writePng(m_folder.file("redblue.png"), 4, 4, redBlue);
        writePng(m_folder.file("green.png"), 4, 4, solid(4, 4, {0, 255, 0, 255}));
        m_table.set(2, m_folder.file("orange.png"), 64, 64, true);
        m_table.set(3, m_folder.file("half.png"), 64, 64, false);
        m_table.set(4, m_folder.file("redblue.png"), 64, 64, true);
        m_table.set(5, m_folder.file("missing.png"), 64, 64, true);
        m_table.set(6, m_folder.file("green.png"), 64, 64, false);
        m_images = clImageResourceManager::create(m_table.records.data(), 16);
        m_layer = new clSpriteManager(512);
        _context->setClearColor(Zuz::Math::kvVec4f(0, 0, 0, 0));
        _context->clearRenderDestination(Zuz::Gfx::KV_GFX_RENDER_BUFFER_BITS_COLOR);
        m_layer->begin();
    }
    void TearDown() override {
        delete m_layer;
        clImageResourceManager::destroy();
        nsSpriteContext::setSource(nullptr);
        gContext = nullptr;
        AgleTest::TearDown();
    }
    // The sprite-screen pixel (x, y), y downwards.
    std::array<int, 4> at(int x, int y) const { return pixel(x, 479 - y); }
    void quad(int image, float x, float y, float depth = 0, float scale = 1) {
        clSpriteEntry e;
        e.m_image = image;
        e.m_x = x;
        e.m_y = y;
        e.m_sx = e.m_sy = scale;
        e.m_sort = depth;
        ASSERT_TRUE(m_layer->entry(e));
    }
    void frame() {
        m_layer->end();
        m_layer->draw(nullptr);
        m_layer->begin();
    }

    zz::test::TempFolder m_folder{"spritedraw"};
    stTable m_table{16};
    clImageResourceManager* m_images = nullptr;
    clSpriteManager* m_layer = nullptr;
};

TEST_F(SpriteDraw, MultiplyHalvesColourAndKeepsAlpha) {
    stPart part;
    part.image = 3;
    part.tx = 100;
    part.ty = 100;
    part.mul[0] = part.mul[1] = part.mul[2] = 128;
    part.mul[3] = 256;
    const std::vector<unsigned char> bytes = anmBytes({{0, 1}}, {part});
    clSpriteAnime a(m_layer);
    a.setAnime(bytes.data(), static_cast<int>(bytes.size()), ANM_LOOP, 0, 0, 1);
    a.draw();
    quad(2, 300, 100); // the image unchanged, for comparison
    frame();
    EXPECT_TRUE(near(at(310, 110), {200, 100, 50, 255}, 1));
    EXPECT_TRUE(near(at(110, 110), {100, 50, 25, 128}, 1)) << at(110, 110)[0] << "," << at(110, 110)[3];
    EXPECT_TRUE(near(at(90, 90), {0, 0, 0, 0}, 0)) << "outside the quad";
    EXPECT_TRUE(near(at(165, 165), {0, 0, 0, 0}, 0)) << "the quad is 64 x 64";
}

TEST_F(SpriteDraw, AddColourAndImageOrientation) {
    clSpriteEntry e;
    e.m_image = 2;
    e.m_x = 10;
    e.m_y = 10;
    e.m_add[0] = 0.25f;
    m_layer->entry(e);
    quad(4, 200, 10);
    frame();
    EXPECT_TRUE(near(at(20, 20), {255, 100, 50, 255}, 1)) << at(20, 20)[0];
    EXPECT_TRUE(near(at(220, 15), {255, 0, 0, 255}, 1)) << "the file's top row at the top";
    EXPECT_TRUE(near(at(220, 70), {0, 0, 255, 255}, 1));
}

TEST_F(SpriteDraw, LargerDepthDrawsOver) {
    quad(6, 100, 100, 0.9f);
    quad(2, 120, 120, 0.2f);
    frame();
    EXPECT_TRUE(near(at(130, 130), {0, 255, 0, 255}, 1)) << "green, depth 0.9, over orange";
    EXPECT_TRUE(near(at(175, 175), {200, 100, 50, 255}, 1));
}

TEST_F(SpriteDraw, BatchesOfOneStateAndTheRing) {
    for (int i = 0; i < 65; ++i)
        quad(2, static_cast<float>(i * 8), 0, 0, 0.125f);
    frame();
    EXPECT_EQ(m_layer->getBatchCount(), 2) << "64 per buffer on a 512 layer";
    EXPECT_TRUE(near(at(64 * 8 + 4, 4), {200, 100, 50, 255}, 1)) << "the 65th quad is drawn";
    for (int i = 0; i < 6; ++i)
        quad(i % 2 ? 2 : 6, static_cast<float>(i * 8), 100, 0, 0.125f);
    frame();
    EXPECT_EQ(m_layer->getBatchCount(), 6);
}

TEST_F(SpriteDraw, ABatchWhoseImageFailsIsDroppedNotKept) {
    quad(5, 0, 0);
    frame();
    EXPECT_FALSE(m_images->isLive(5));
    for (const clSpriteManager::clDrawBuffer* b : m_layer->buffers().m_buffers)
        EXPECT_EQ(b->count(), 0);
    // Later frames never show the failed quads.
    for (int i = 0; i < 9; ++i) {
        quad(2, 300, 300);
        frame();
    }
    EXPECT_TRUE(near(at(10, 10), {0, 0, 0, 0}, 0));
    EXPECT_TRUE(near(at(310, 310), {200, 100, 50, 255}, 1));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SpriteDraw, ImageTableCountsReferences) {
    m_images->load(2, false);
    m_images->load(2, false);
    EXPECT_FALSE(m_images->isLive(2)) << "queued only";
    m_images->update();
    EXPECT_TRUE(m_images->isLive(2));
    EXPECT_EQ(m_images->getReferenceCount(2), 2);
    EXPECT_GE(m_images->getTextureHandle(2), 0);
    m_images->free(2, true, true);
    EXPECT_TRUE(m_images->isLive(2));
    m_images->free(2, true, true);
    EXPECT_FALSE(m_images->isLive(2));
    EXPECT_EQ(m_images->getTextureHandle(2), -1);

    for (int i = 0; i < 5; ++i)
        m_images->load(6, true);
    m_images->free(6, false, true);
    EXPECT_EQ(m_images->getReferenceCount(6), 0);

    // A load and a free queued in one frame load and release the file in one update.
    m_images->load(4, false);
    m_images->free(4, true, false);
    m_images->update();
    EXPECT_FALSE(m_images->isLive(4));

    testing::internal::CaptureStdout();
    EXPECT_FALSE(m_images->load(1, true));
    EXPECT_FALSE(m_images->isLive(1));
    EXPECT_EQ(m_images->getTextureHandle(1), -1);
    m_images->load(5, false);
    m_images->update();
    m_images->free(3, true, true);
    m_images->freeAll(false, true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a missing file or a free of nothing is silent";

    // A file made while running stands in for a record's fixed name.
    EXPECT_TRUE(m_images->setImageFile(5, m_folder.file("orange.png")));
    EXPECT_EQ(std::string(m_images->getFileName(5)), m_folder.file("orange.png"));
    EXPECT_TRUE(m_images->load(5, true));
    EXPECT_TRUE(m_images->setImageFile(5, ""));
    EXPECT_FALSE(m_images->isLive(5)) << "released, so the next load reads the record's own file";
    EXPECT_FALSE(m_images->load(5, true));

    testing::internal::CaptureStdout();
    EXPECT_FALSE(m_images->load(0, true));
    EXPECT_EQ(m_images->getSize(16), nullptr);
    EXPECT_FALSE(m_images->setPngImageData(2, nullptr)) << "a picture in memory is refused, not dropped";
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[ clImageResourceManager ] ::chkValidedFileID 0 invalid\n"
              "[ clImageResourceManager ] ::chkValidedFileID 16 invalid\n"
              "[ clImageResourceManager ] ::setPngImageData 2 refused: pictures reach the table as files\n");
}

} // namespace
