// Particle arrays: evaluator choice, evaluation into the double-buffered
// vertex arrays, per-particle time, life span and drawing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvIndexArray.h"
#include "engine/gfx/kvParticleArray.h"
#include "engine/gfx/kvVertexArray.h"
#include "tests/engine/gfx/support/GfxFixture.h"

using namespace Zuz::Gfx;
using Zuz::Core::kvSmartPointer;
using Coord = kvParticleFormat::KV_GFX_PARTICLE_COORD;

namespace {

constexpr Coord NONE = kvParticleFormat::KV_GFX_PARTICLE_COORD_NONE;
constexpr Coord CONSTANT = kvParticleFormat::KV_GFX_PARTICLE_COORD_CONSTANT;
constexpr Coord LINEAR = kvParticleFormat::KV_GFX_PARTICLE_COORD_LINEAR;
constexpr Coord QUADRATIC = kvParticleFormat::KV_GFX_PARTICLE_COORD_QUADRATIC;

class Particles : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        context = makeContext();
        format.adopt(kvParticleFormat::_instantiate());
        array.adopt(kvParticleArray::_instantiate());
    }
    void TearDown() override {
        array = nullptr;
        format = nullptr;
        GfxTest::TearDown();
    }
    // A particle at (x, 0, 0) moving along x at one unit per second.
    static kvParticle moving(float x) {
        kvParticle p{};
        p.startPosition = kvVec3f(x, 0, 0);
        p.positionLinear = kvVec3f(1, 0, 0);
        p.startColor = kvVec4f(1, 0, 0, 1);
        return p;
    }
    kvVec3f position(unsigned v) const {
        kvVec3f p;
        array->_internalVertexArray->getPosition(v, p);
        return p;
    }

    kvRecordingVisualContext* context = nullptr;
    kvSmartPointer<kvParticleFormat> format;
    kvSmartPointer<kvParticleArray> array;
};

} // namespace

TEST_F(Particles, LinearPositionQuadraticColourUsesItsSpecialisedEvaluatorAndDrawsPrimitives) {
    format->_position = LINEAR;
    format->_color = QUADRATIC;
    format->_spriteType = kvPointSpriteExt::KV_GFX_SPRITE_TYPE_NONE;
    format->_primType = KV_GFX_DRAW_TRIANGLES;
    ASSERT_GT(array->configure(format, 9, 0.0f, 10.0f, context), 0);
    EXPECT_EQ(array->_updateFunction, kvParticleArray::getUpdateFunction(12));
    for (int i = 0; i < 9; ++i) {
        kvParticle p = moving(float(i));
        p.colorQuadratic = kvVec4f(0, 0.25f, 0, 0);
        EXPECT_EQ(array->appendParticle(&p), i);
    }
    kvParticleArray::KV_GFX_PARTICLE_ARRAY_LIFE status = kvParticleArray::KV_GFX_PARTICLE_ARRAY_DEAD;
    ASSERT_TRUE(array->updateParticle(2.0f, 6, 3, &status));
    EXPECT_EQ(status, kvParticleArray::KV_GFX_PARTICLE_ARRAY_ACTIVE);
    EXPECT_EQ(position(3), kvVec3f(5, 0, 0));
    EXPECT_EQ(position(8), kvVec3f(10, 0, 0));
    // Green 0.25 x 2 x 2 = 1.0; red 1; packed RGBA, red in the low byte.
    EXPECT_EQ(array->_internalVertexArray->getColor(4), 0xFF00FFFFu);
    context->clear();
    array->renderParticle();
    EXPECT_EQ(context->callsStartingWith("draw"), std::vector<std::string>{"draw(3, 2, 3)"});
    EXPECT_EQ(context->getVertexArray(), nullptr);
}

TEST_F(Particles, EvaluatorTableFollowsTheFormat) {
    struct Case {
        Coord position, color, width, height, rotation, lifetime;
        float xImages;
        int entry; // -1: general evaluator
    };
    const Case cases[] = {
        {LINEAR, QUADRATIC, NONE, NONE, NONE, NONE, 1, 12},
        {QUADRATIC, NONE, NONE, NONE, NONE, NONE, 1, 18},
        {QUADRATIC, LINEAR, QUADRATIC, CONSTANT, NONE, NONE, 1, 18 + 6 + 4 + 1},
        {LINEAR, NONE, LINEAR, NONE, NONE, NONE, 1, 2},
        {CONSTANT, NONE, NONE, NONE, NONE, NONE, 1, -1},
        {LINEAR, NONE, NONE, NONE, LINEAR, NONE, 1, -1},
        {LINEAR, NONE, NONE, NONE, NONE, LINEAR, 1, -1},
        {LINEAR, NONE, NONE, NONE, NONE, NONE, 4, -1},
    };
    for (const Case& c : cases) {
        kvParticleFormat f;
        f._position = c.position;
        f._color = c.color;
        f._width = c.width;
        f._height = c.height;
        f._rotation = c.rotation;
        f._lifetime = c.lifetime;
        kvVertexFormat vf(kvVertexFormat::kPosition);
        vf.setSpriteSizeCount(c.height != NONE ? 2 : c.width != NONE ? 1 : 0);
        if (c.rotation != NONE)
            vf._format |= kvVertexFormat::kSpriteRadian;
        const kvParticleUpdateFunction chosen =
            kvParticleArray::chooseUpdateFunction(f, vf, c.xImages, 1.0f, false, false);
        EXPECT_EQ(chosen, c.entry < 0 ? nullptr : kvParticleArray::getUpdateFunction(unsigned(c.entry)))
            << "entry " << c.entry;
    }
    // Where the size is not written, both size forms share the one-value member.
    EXPECT_EQ(kvParticleArray::getUpdateFunction(0), kvParticleArray::getUpdateFunction(1));
    EXPECT_NE(kvParticleArray::getUpdateFunction(2), kvParticleArray::getUpdateFunction(3));
}

TEST_F(Particles, ConstantTextureCoordinatesSnapToTheImageGrid) {
    format->_position = LINEAR;
    format->_textureCoord = CONSTANT;
    format->_spriteType = kvPointSpriteExt::KV_GFX_SPRITE_TYPE_NONE;
    array->_xImageCount = 4.0f;
    ASSERT_GT(array->configure(format, 2, 0.0f, 10.0f, context), 0);
    kvParticle p = moving(0);
    p.startTexCoords[0] = kvVec2f(0.6f, 0.3f);
    array->appendParticle(&p);
    array->appendParticle(&p);
    kvParticleArray::KV_GFX_PARTICLE_ARRAY_LIFE status;
    for (int frame = 0; frame < 2; ++frame) { // both buffers get the constants
        ASSERT_TRUE(array->updateParticle(1.0f + float(frame), 2, 0, &status));
        kvVec2f uv;
        array->_internalVertexArray->getTextureCoord(0, 1, uv);
        EXPECT_FLOAT_EQ(uv.x, 0.5f);
        EXPECT_FLOAT_EQ(uv.y, 0.3f);
    }
}

TEST_F(Particles, PerParticleTimeSkipsParticlesOutsideTheLifeSpan) {
    format->_position = LINEAR;
    format->_lifetime = LINEAR;
    format->_spriteType = kvPointSpriteExt::KV_GFX_SPRITE_TYPE_NONE;
    format->_primType = KV_GFX_DRAW_POINTS;
    ASSERT_GT(array->configure(format, 4, 0.0f, 5.0f, context), 0);
    array->setTimeControlState(kvParticleArray::KV_GFX_PARTICLE_ARRAY_START_END);
    const float offsets[] = {0.0f, 10.0f, 1.0f, -20.0f};
    for (int i = 0; i < 4; ++i) {
        kvParticle p = moving(float(100 * i));
        p.lifetimeRate = 1.0f;
        p.lifetimeOffset = offsets[i];
        array->appendParticle(&p);
    }
    kvParticleArray::KV_GFX_PARTICLE_ARRAY_LIFE status;
    ASSERT_TRUE(array->updateParticle(2.0f, 4, 0, &status));
    EXPECT_EQ(array->_aliveParticleNum, 2u);
    EXPECT_EQ(position(0), kvVec3f(2, 0, 0));   // particle 0 at its time 2
    EXPECT_EQ(position(1), kvVec3f(203, 0, 0)); // particle 2 at its time 3
    context->clear();
    array->renderParticle();
    EXPECT_EQ(context->callsStartingWith("draw"), std::vector<std::string>{"draw(0, 2, 0)"});
}

TEST_F(Particles, LifeSpanEndOffsetAndDeath) {
    format->_position = LINEAR;
    format->_spriteType = kvPointSpriteExt::KV_GFX_SPRITE_TYPE_NONE;
    array->_particleLifetimeEndOffset = 1.0f;
    array->_loopTime = false;
    ASSERT_GT(array->configure(format, 1, 1.0f, 4.0f, context), 0);
    kvParticle p = moving(0);
    array->appendParticle(&p);
    kvParticleArray::KV_GFX_PARTICLE_ARRAY_LIFE status;
    ASSERT_TRUE(array->updateParticle(0.5f, 1, 0, &status));
    EXPECT_EQ(status, kvParticleArray::KV_GFX_PARTICLE_ARRAY_NOTACTIVE);
    ASSERT_TRUE(array->updateParticle(4.5f, 1, 0, &status));
    EXPECT_EQ(status, kvParticleArray::KV_GFX_PARTICLE_ARRAY_ACTIVE);
    EXPECT_EQ(position(0), kvVec3f(4.5f, 0, 0));
    kvVertexArray* written = array->_internalVertexArray;
    ASSERT_TRUE(array->updateParticle(5.5f, 1, 0, &status));
    EXPECT_EQ(status, kvParticleArray::KV_GFX_PARTICLE_ARRAY_DEAD);
    EXPECT_EQ(array->_internalVertexArray, written); // no swap, no writes
    context->clear();
    array->renderParticle();
    EXPECT_TRUE(context->callsStartingWith("draw").empty());
}

TEST_F(Particles, SlotsAndDoubleBuffering) {
    format->_position = LINEAR;
    format->_spriteType = kvPointSpriteExt::KV_GFX_SPRITE_TYPE_NONE;
    ASSERT_GT(array->configure(format, 2, 0.0f, 10.0f, context), 0);
    EXPECT_EQ(array->getEditableParticle(0), nullptr);
    kvParticle p = moving(3);
    EXPECT_EQ(array->appendParticle(&p), 0);
    EXPECT_EQ(array->_arrayIndex, 1u);
    ASSERT_NE(array->getEditableParticle(0), nullptr);
    EXPECT_EQ(array->getEditableParticle(0)->startPosition, kvVec3f(3, 0, 0));
    // Slots past the allocated count are ignored rather than written.
    array->setParticle(&p, 5);
    EXPECT_EQ(array->_arrayIndex, 1u);

    kvParticleArray::KV_GFX_PARTICLE_ARRAY_LIFE status;
    ASSERT_TRUE(array->updateParticle(1.0f, 1, 0, &status));
    kvVertexArray* first = array->_internalVertexArray;
    ASSERT_TRUE(array->updateParticle(2.0f, 1, 0, &status));
    EXPECT_NE(array->_internalVertexArray, first);
    ASSERT_TRUE(array->updateParticle(3.0f, 1, 0, &status));
    EXPECT_EQ(array->_internalVertexArray, first);
}

TEST_F(Particles, StripsWithLengthArrayDrawThroughDrawMultiple) {
    format->_position = LINEAR;
    format->_spriteType = kvPointSpriteExt::KV_GFX_SPRITE_TYPE_NONE;
    format->_primType = KV_GFX_DRAW_TRIANGLE_STRIP;
    ASSERT_GT(array->configure(format, 12, 0.0f, 10.0f, context), 0);
    for (int i = 0; i < 12; ++i) {
        kvParticle p = moving(float(i));
        array->appendParticle(&p);
    }
    kvSmartPointer<kvPrimLengthArray> lengths;
    lengths.adopt(kvPrimLengthArray::_instantiateFromPool(nullptr));
    ASSERT_NE(lengths.get(), nullptr);
    lengths->configure(3, 32, nullptr);
    for (unsigned i = 0; i < 3; ++i)
        lengths->setPrimLength(i, 4);
    array->setPrimLengthArray(lengths, 3, 0);
    kvParticleArray::KV_GFX_PARTICLE_ARRAY_LIFE status;
    ASSERT_TRUE(array->updateParticle(1.0f, 12, 0, &status));
    context->clear();
    array->renderParticle();
    EXPECT_EQ(context->callsStartingWith("draw"), std::vector<std::string>{"drawMultiple(1, 3, 0, 0)"});
}

TEST_F(Particles, SpritesWithConstantHeightHaveTwoSizeValues) {
    format->_position = LINEAR;
    format->_height = CONSTANT;
    format->_spriteType = kvPointSpriteExt::KV_GFX_SPRITE_TYPE_QUADS;
    ASSERT_GT(array->configure(format, 2, 0.0f, 10.0f, context), 0);
    ASSERT_NE(array->_pointSpriteInterface, nullptr);
    EXPECT_EQ(array->_internalVertexArray->getVertexFormat().getSpriteSizeCount(), 2u);
    kvParticle p = moving(0);
    p.startSize = kvVec2f(4, 6);
    array->appendParticle(&p);
    kvParticleArray::KV_GFX_PARTICLE_ARRAY_LIFE status;
    ASSERT_TRUE(array->updateParticle(1.0f, 1, 0, &status));
    kvVec2f size;
    array->_internalVertexArray->getPointSpriteSize(0, size);
    EXPECT_EQ(size, kvVec2f(4, 6));
    context->clear();
    array->renderParticle();
    // Two triangles per sprite, drawn by the processor sprite path.
    EXPECT_EQ(context->callsStartingWith("draw"), std::vector<std::string>{"draw(3, 2, 0)"});
}
