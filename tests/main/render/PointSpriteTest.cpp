// Point sprites on Mesa: blocks of 64 sprites under a switch, the count in use, and what a sprite
// draws (pixel probes of the main scene).
#include "main/render/clPointSprite.h"

#include "engine/attrs/kvAttr.h"
#include "engine/attrs/kvSpriteAttr.h"
#include "engine/gfx/kvPointSpriteExt.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvSwitch.h"
#include "main/render/clRenderScene.h"
#include "tests/main/render/RenderFixture.h"

#include <gtest/gtest.h>

using namespace Zuz;
using namespace Zuz::Math;
using render_test::kSize;
using render_test::near;
using render_test::Rgba;
using render_test::show;

namespace {

class PointSpriteTest : public render_test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        graphics->setClearColor(0, 0, 0, 1);
    }
    static unsigned spritesOfBlock(const clPointSprite& batch, int block) {
        auto* geometry = static_cast<Sg::kvGeometry*>(batch.getSwitch()->getChild(block));
        auto* sprite = static_cast<Attrs::kvSpriteAttr*>(geometry->getAttr(0));
        return sprite->_numPrims;
    }
    static kvVec4f colourOf(const clPointSprite& batch, int i) {
        Gfx::kvPointSpriteExt* ext = batch.getExtension();
        ext->bindArrays(batch.getBlockArray(i / 64), nullptr);
        kvVec4f c;
        ext->getColor(static_cast<unsigned>(i % 64), c);
        return c;
    }
    static bool blockOn(const clPointSprite& batch, int block) {
        return batch.getSwitch()->_childMask->getBit(static_cast<std::uint32_t>(block));
    }
    Rgba centre() const { return pixel(kSize / 2, kSize / 2); }
};

TEST_F(PointSpriteTest, SpritesAreBuiltInBlocksOf64) {
    struct {
        int n;
        int blocks;
        unsigned last;
    } const rows[] = {{0, 0, 0}, {1, 1, 1}, {64, 1, 64}, {65, 2, 1}, {130, 3, 2}};
    for (const auto& r : rows) {
        clPointSprite batch(r.n, false);
        ASSERT_EQ(batch.getSwitch()->getChildCount(), r.blocks) << r.n;
        if (r.blocks > 0) {
            EXPECT_EQ(spritesOfBlock(batch, r.blocks - 1), r.last) << r.n;
            EXPECT_TRUE(blockOn(batch, r.blocks - 1)) << r.n;
            const kvVec4f c = colourOf(batch, r.n - 1);
            EXPECT_EQ(c.w, 0) << "new sprites are transparent";
        }
        batch.setColor(kvVec4f(1, 1, 1, 1)); // with no sprite, nothing happens
        batch.setPosition(r.n, kvVec3f(1, 2, 3));
    }
}

TEST_F(PointSpriteTest, TheCountInUseSwitchesBlocksAndClearsSpritesBeyondIt) {
    clPointSprite batch(130, false);
    batch.setColor(kvVec4f(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(batch.setNum(65), 65);
    EXPECT_TRUE(blockOn(batch, 0));
    EXPECT_TRUE(blockOn(batch, 1));
    EXPECT_FALSE(blockOn(batch, 2));
    EXPECT_EQ(colourOf(batch, 64).w, 1);  // still in use
    EXPECT_EQ(colourOf(batch, 65).w, 0);  // beyond the count, in a block that stays on
    EXPECT_EQ(colourOf(batch, 127).x, 0); // the last of that block
    EXPECT_EQ(colourOf(batch, 128).x, 1); // the block switched off keeps its colours

    batch.setColor(70, kvVec4f(1, 1, 1, 1)); // beyond the count: ignored
    EXPECT_EQ(colourOf(batch, 70).w, 0);
    EXPECT_EQ(batch.setNum(200), 130);
    EXPECT_TRUE(blockOn(batch, 2));
    EXPECT_EQ(batch.setNum(-3), 0);
    EXPECT_FALSE(blockOn(batch, 0));
}

TEST_F(PointSpriteTest, BlendFunctionsOutsideTheElevenGiveOne) {
    for (int f = 0; f <= 10; ++f)
        EXPECT_EQ(clPointSprite::getBlendFunc(f), f);
    for (int f : {11, -1, 1000})
        EXPECT_EQ(clPointSprite::getBlendFunc(f), Gfx::KV_GFX_BLENDING_FUNCTION_ONE) << f;
}

TEST_F(PointSpriteTest, ASpriteDrawsItsColourWhereItStandsUntilTheCountDropsIt) {
    clPointSprite batch(2, true);
    graphics->getRenderScene()->link(&batch, 0);
    batch.setImage(nullptr);
    batch.setPosition(kvVec3f(0, 0, -5));
    batch.setSize(kvVec2f(1, 1));
    frame();
    EXPECT_TRUE(near(centre(), {0, 0, 0, 255})) << "transparent until coloured: " << show(centre());

    batch.setColor(0, kvVec4f(1, 0, 0, 1));
    batch.setRotate(0.5f);
    frame();
    EXPECT_TRUE(near(centre(), {255, 0, 0, 255}, 8)) << show(centre());
    EXPECT_TRUE(near(pixel(0, 0), {0, 0, 0, 255})) << show(pixel(0, 0));

    batch.setNum(0);
    frame();
    EXPECT_TRUE(near(centre(), {0, 0, 0, 255})) << show(centre());
    graphics->getRenderScene()->unlink(&batch, -1);
}

} // namespace
