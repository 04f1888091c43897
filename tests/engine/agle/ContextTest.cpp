// The OpenGL render context on Mesa's software rasteriser: what it sends to
// OpenGL is read back with glGet and glReadPixels.

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "engine/agle/kvAGLEShaders.h"
#include "engine/agle/kvAGLEVisualContext.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvIndexArray.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/math/kvMathLists.h"
#include "platform/adm/adm.h"
#include "tests/engine/agle/AgleFixture.h"

using namespace Zuz::Gfx;
using Zuz::Core::kvRegistry;
using Zuz::Core::kvSmartPointer;
using Zuz::Math::kvVec3f;

using OpenedContext = AgleTest;

namespace {
GLint integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}
} // namespace

TEST_F(OpenedContext, OpensWithItsVersionAndModeLinesAndTheDefaultState) {
    openContext();
    EXPECT_NE(_openOutput.find("ADM version "), std::string::npos) << _openOutput;
    EXPECT_NE(_openOutput.find("(64x64)@60Hz\n"), std::string::npos) << _openOutput;
    EXPECT_TRUE(_context->_contextOpen);
    EXPECT_TRUE(_context->_vboSupport);
    EXPECT_TRUE(_context->_bFBOSupport);
    EXPECT_TRUE(_context->_cubeMapSupport);
    // Eight units on this driver, eight asked for by default.
    EXPECT_EQ(_context->_iNumTexStages, std::min(8, integer(GL_MAX_TEXTURE_UNITS)));
    // The reset of all groups reached OpenGL.
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    EXPECT_EQ(integer(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(glIsEnabled(GL_FOG), GL_FALSE);
    EXPECT_EQ(integer(GL_FOG_MODE), GL_EXP2);
    EXPECT_EQ(integer(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_EQ(glIsEnabled(GL_LIGHTING), GL_FALSE);
    EXPECT_EQ(_context->getMaterialSide_AGLE(), KV_GFX_MATERIAL_SIDE_FRONT);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 64);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(OpenedContext, FallsBackTo640x480WhenTheDisplayHasNoModeOfTheDestination) {
    openContext(800, 600);
    int w = 0, h = 0;
    _context->getRenderDestinationSize(_context->getCurrentRenderDestination(), &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_NE(_openOutput.find("(640x480)@59Hz\n"), std::string::npos) << _openOutput;
}

TEST_F(OpenedContext, CapabilitiesAreFixedAnswersAndDriverQueries) {
    openContext();
    EXPECT_EQ(_context->getCapability(KV_GFX_CAPABILITY_MAX_SIZE_X), 1600);
    EXPECT_EQ(_context->getCapability(KV_GFX_CAPABILITY(28)), 0);
    EXPECT_EQ(_context->getCapability(KV_GFX_CAPABILITY(-1)), 0);
    EXPECT_EQ(_context->getCapability(KV_GFX_CAPABILITY_MAX_TEXTURE_SIZE), integer(GL_MAX_TEXTURE_SIZE));
    EXPECT_EQ(_context->getCapability(KV_GFX_CAPABILITY_CUBE_MAP_SUPPORT), 1);
    EXPECT_FALSE(_context->isExtensionCapabilitySupported(
        kvAGLEVisualContext::KV_GFX_DRIVER_CAPABILITY_MULTI_TEXTURE));
    EXPECT_EQ(_context->createRenderList(), -1);
    EXPECT_FALSE(_context->executeRenderList(0));
}

TEST_F(OpenedContext, TextureStageSettingAndExtensionSwitches) {
    kvRegistry* registry = kvRegistry::getMainRegistry();
    ASSERT_NE(registry, nullptr);
    registry->setValue(kvRegistry::kGfx, "maxTexStages", 1);
    registry->setValue(kvRegistry::kGfx, "disable_GL_ARB_vertex_program", true);
    openContext();
    EXPECT_EQ(_context->_iNumTexStages, 1);
    EXPECT_FALSE(_context->_bMultiTextureSupport);
    EXPECT_TRUE(_context->_cubeMapSupport);
    EXPECT_FALSE(glExtensionFlag(kvAGLEExtensionFlag::ARB_vertex_program));
    EXPECT_TRUE(glExtensionFlag(kvAGLEExtensionFlag::ARB_fragment_program));
    EXPECT_TRUE(glExtensionFlag(kvAGLEExtensionFlag::Version_1_4));
    EXPECT_EQ(_context->createVertexShader_ARB("!!ARBvp1.0\nMOV result.position, vertex.position;\nEND\n",
                                               nullptr, nullptr),
              -1);
}

TEST_F(OpenedContext, ViewportAndScissorAreClampedToTheDestination) {
    openContext();
    struct Case {
        int x, y, w, h;
        std::array<GLint, 4> sent;
    };
    const Case cases[] = {
        {-10, -20, 700, 500, {0, 0, 74, 84}},
        {60, 40, 100, 100, {60, 40, 4, 24}},
        {70, 0, 100, 100, {63, 0, 1, 64}},
        {0, 0, 0, 0, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        _context->setViewport(c.x, c.y, c.w, c.h, 0.0f, 1.0f);
        std::array<GLint, 4> viewport{}, scissor{};
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        glGetIntegerv(GL_SCISSOR_BOX, scissor.data());
        EXPECT_EQ(viewport, c.sent);
        EXPECT_EQ(scissor, c.sent); // the scissor follows the viewport
        int x, y, w, h;
        _context->getViewport(x, y, w, h);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(w, c.w);
    }
}

TEST_F(OpenedContext, StateSettersReachOpenGLAndCountTheirCalls) {
    openContext();
    _context->setStencilOps(KV_GFX_STENCIL_OPERATION_KEEP, KV_GFX_STENCIL_OPERATION_INCR_WRAP,
                            KV_GFX_STENCIL_OPERATION_DECR_WRAP);
    EXPECT_EQ(integer(GL_STENCIL_FAIL), GL_KEEP);
    EXPECT_EQ(integer(GL_STENCIL_PASS_DEPTH_FAIL), GL_INCR);
    EXPECT_EQ(integer(GL_STENCIL_PASS_DEPTH_PASS), GL_DECR);
    _context->setStencilFunc(KV_GFX_STENCIL_FUNCTION_EQUAL);
    _context->setStencilRefVal(1);
    _context->setStencilReadMask(0x0F);
    EXPECT_EQ(integer(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_EQ(integer(GL_STENCIL_REF), 1);
    EXPECT_EQ(integer(GL_STENCIL_VALUE_MASK), 0x0F);

    _context->setBlendingSource(KV_GFX_BLENDING_FUNCTION_ONE);
    EXPECT_EQ(integer(GL_BLEND_SRC), GL_ONE);
    EXPECT_EQ(integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    const int64_t before = gStatStateChangeCount;
    _context->setBlendingEquation_AGLE(KV_GFX_BLENDING_EQUATION(7));
    EXPECT_EQ(gStatStateChangeCount, before + 1);
    EXPECT_EQ(_context->getBlendingEquation_AGLE(), KV_GFX_BLENDING_EQUATION(7));

    // Held back while the test is off, sent with the enable.
    _context->setDepthTestState(false);
    _context->setDepthTestFunction(KV_GFX_DEPTH_TEST_FUNCTION_GREATER);
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LEQUAL);
    _context->setDepthTestState(true);
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_GREATER);

    // The start values of the modes re-send with 28 counted calls.
    _context->initModes();
    const int64_t start = gStatStateChangeCount;
    _context->setAlphaTestState(false);
    _context->setBlendingEquation_AGLE(KV_GFX_BLENDING_EQUATION_ADD);
    const int64_t resend = gStatStateChangeCount;
    _context->makeModesCurrent();
    EXPECT_EQ(gStatStateChangeCount - resend, 28);
    (void)start;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(OpenedContext, LightsTakeTheEightHardwareSlots) {
    openContext();
    std::vector<int> lights;
    for (int i = 0; i < 9; ++i)
        lights.push_back(_context->createLight(KV_GFX_LIGHT_TYPE_POINT));
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(_context->setLightState(lights[size_t(i)], true));
    EXPECT_FALSE(_context->setLightState(lights[8], true));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(glIsEnabled(GL_LIGHT0 + GLenum(i)), GL_TRUE);
    EXPECT_TRUE(_context->setLightState(lights[3], false));
    EXPECT_EQ(glIsEnabled(GL_LIGHT0 + 3), GL_FALSE);
    EXPECT_TRUE(_context->setLightState(lights[8], true));
    EXPECT_EQ(glIsEnabled(GL_LIGHT0 + 3), GL_TRUE);

    // A directional light shines along the caller's direction.
    const int sun = _context->createLight(KV_GFX_LIGHT_TYPE_DIRECTIONAL);
    _context->setLightState(lights[0], false);
    _context->setLightDirection(sun, kvVec3f(0, -1, 0));
    ASSERT_TRUE(_context->setLightState(sun, true));
    GLfloat position[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_FLOAT_EQ(position[1], 1.0f);
    EXPECT_FLOAT_EQ(position[3], 0.0f);
    kvVec3f back;
    _context->getLightDirection(sun, back);
    EXPECT_EQ(back, kvVec3f(0, -1, 0));
    for (int light : lights)
        _context->deleteLight(light);
    _context->deleteLight(sun);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(gLightHandles[i], -1);
}

TEST_F(OpenedContext, MaterialCountsAndSpecularSwitch) {
    openContext();
    const kvVec4f grey(0.5f, 0.5f, 0.5f, 1.0f);
    int64_t before = gStatStateChangeCount;
    _context->setMaterial(grey, grey, kvVec4f(1, 1, 1, 1), kvVec4f(0, 0, 0, 1), 20.0f);
    EXPECT_EQ(gStatStateChangeCount - before, 7);
    GLfloat specular[4];
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    EXPECT_FLOAT_EQ(specular[0], 1.0f);
    before = gStatStateChangeCount;
    _context->setMaterialSpecularState(false);
    EXPECT_EQ(gStatStateChangeCount - before, 2);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    EXPECT_FLOAT_EQ(specular[0], 0.0f);
    EXPECT_EQ(integer(GL_LIGHT_MODEL_COLOR_CONTROL), GL_SINGLE_COLOR);
    _context->setMaterialSide_AGLE(KV_GFX_MATERIAL_SIDE(3));
    EXPECT_EQ(_context->getMaterialSide_AGLE(), KV_GFX_MATERIAL_SIDE_FRONT);
}

TEST_F(OpenedContext, DrawsTrianglesFromBufferObjectsAndCountsThem) {
    openContext();
    pixelProjection(64, 64);
    _context->setDepthTestState(false);
    _context->setCullFaceState(false);
    _context->setClearColor(kvVec4f(0, 0, 1, 1));
    _context->clearRenderDestination(KV_GFX_RENDER_BUFFER_BITS_COLOR | KV_GFX_RENDER_BUFFER_BITS_DEPTH);
    // A strip covering the left half, red.
    kvSmartPointer<kvVertexArray> strip;
    strip.adopt(coloredArray({{0, 0, 0}, {32, 0, 0}, {0, 64, 0}, {32, 64, 0}}, 0xFF0000FFu));
    ASSERT_NE(strip.get(), nullptr);
    _context->setVertexArray(strip);
    const int64_t vertices = gStatVertexCount, triangles = gStatMeshCount, calls = gStatDrawCallCount;
    _context->draw(KV_GFX_DRAW_TRIANGLE_STRIP, 2, 0);
    EXPECT_EQ(gStatVertexCount - vertices, 4);
    EXPECT_EQ(gStatMeshCount - triangles, 2);
    EXPECT_EQ(gStatDrawCallCount - calls, 1);
    EXPECT_TRUE(near(pixel(10, 10), {255, 0, 0, 255}));
    EXPECT_TRUE(near(pixel(50, 10), {0, 0, 255, 255}));
    // The arrays stay set up for the next draw; a reset (as at a frame's end)
    // leaves OpenGL's defaults for plain drawing.
    EXPECT_NE(integer(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(glIsEnabled(GL_VERTEX_ARRAY), GL_TRUE);
    _context->resetVertexArrayState();
    EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(glIsEnabled(GL_VERTEX_ARRAY), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_COLOR_ARRAY), GL_FALSE);

    // Changed colours reach the buffer before the next draw.
    for (unsigned v = 0; v < 4; ++v)
        strip->setColor(v, 0xFF00FF00u);
    _context->draw(KV_GFX_DRAW_TRIANGLE_STRIP, 2, 0);
    EXPECT_TRUE(near(pixel(10, 10), {0, 255, 0, 255}));

    // Uncoloured by the mask: the current colour is used.
    _context->setColor(0xFFFFFFFFu);
    _context->setVertexMask(kvVertexComponentFilter(~4u));
    _context->draw(KV_GFX_DRAW_TRIANGLE_STRIP, 2, 0);
    EXPECT_TRUE(near(pixel(10, 10), {255, 255, 255, 255}));
    _context->setVertexMask(kvVertexComponentFilter(0xFFFFFFFFu));
    _context->draw(KV_GFX_DRAW_LINES, 0, 0); // nothing at all
    EXPECT_EQ(gStatDrawCallCount - calls, 3);
    _context->setVertexArray(nullptr);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(OpenedContext, IndexedDrawsAndMultipleStripsUseTheirOffsets) {
    openContext();
    pixelProjection(64, 64);
    _context->setDepthTestState(false);
    _context->setCullFaceState(false);
    _context->setClearColor(kvVec4f(0, 0, 0, 1));
    _context->clearRenderDestination(KV_GFX_RENDER_BUFFER_BITS_COLOR);
    // Two squares: left (vertices 0-3) and right (4-7).
    kvSmartPointer<kvVertexArray> squares;
    squares.adopt(coloredArray(
        {{0, 0, 0}, {30, 0, 0}, {0, 30, 0}, {30, 30, 0}, {34, 34, 0}, {64, 34, 0}, {34, 64, 0}, {64, 64, 0}},
        0xFFFFFFFFu));
    squares->setColor(4, 0xFF00FF00u);
    squares->setColor(5, 0xFF00FF00u);
    squares->setColor(6, 0xFF00FF00u);
    squares->setColor(7, 0xFF00FF00u);
    kvSmartPointer<kvIndexArray> indices;
    indices.adopt(kvIndexArray::_instantiateFromPool(nullptr));
    indices->configure(12, 0, KV_GFX_INDEX_SIZE_16_BIT, nullptr);
    const unsigned order[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    for (unsigned i = 0; i < 12; ++i)
        indices->setIndex(i, order[i]);
    _context->setVertexArray(squares);
    _context->setIndexArray(indices);
    _context->draw(KV_GFX_DRAW_TRIANGLES, 2, 6); // the second square only
    EXPECT_TRUE(near(pixel(50, 50), {0, 255, 0, 255}));
    EXPECT_TRUE(near(pixel(10, 10), {0, 0, 0, 255}));
    _context->setIndexArray(nullptr);

    // Strips of 4 from vertex 0 and 4.
    kvSmartPointer<kvPrimLengthArray> lengths;
    lengths.adopt(kvPrimLengthArray::_instantiateFromPool(nullptr));
    lengths->configure(2, 32, nullptr);
    lengths->setPrimLength(0, 4);
    lengths->setPrimLength(1, 4);
    _context->setPrimLengthArray(lengths);
    _context->clearRenderDestination(KV_GFX_RENDER_BUFFER_BITS_COLOR);
    const int64_t calls = gStatDrawCallCount;
    _context->drawMultiple(KV_GFX_DRAW_MULTIPLE_TRIANGLE_STRIPS, 2, 0, 0);
    EXPECT_EQ(gStatDrawCallCount - calls, 2);
    EXPECT_TRUE(near(pixel(10, 10), {255, 255, 255, 255}));
    EXPECT_TRUE(near(pixel(50, 50), {0, 255, 0, 255}));
    // Lengths past the array are not read.
    _context->drawMultiple(KV_GFX_DRAW_MULTIPLE_TRIANGLE_STRIPS, 5, 0, 1);
    EXPECT_EQ(gStatDrawCallCount - calls, 3);
    _context->setVertexArray(nullptr);
    _context->setPrimLengthArray(nullptr);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Draws keep the array state between them: a draw after another array's,
// after an array was freed and a new one made (its buffer may reuse the
// freed name), after an indexed draw and after plain OpenGL drawing in
// between still reads its own vertices.
TEST_F(OpenedContext, KeptArrayStateNeverFeedsADrawAnotherArraysData) {
    openContext();
    pixelProjection(64, 64);
    _context->setDepthTestState(false);
    _context->setCullFaceState(false);
    _context->setClearColor(kvVec4f(0, 0, 0, 1));
    auto quad = [&](float x0, float x1, unsigned color) {
        return coloredArray({{x0, 0, 0}, {x1, 0, 0}, {x0, 64, 0}, {x1, 64, 0}}, color);
    };
    const std::array<int, 4> red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255},
        black{0, 0, 0, 255};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        _context->clearRenderDestination(KV_GFX_RENDER_BUFFER_BITS_COLOR);
        kvSmartPointer<kvVertexArray> left, right;
        left.adopt(quad(0, 20, 0xFF0000FFu));
        right.adopt(quad(44, 64, 0xFFFF0000u));
        _context->setVertexArray(left);
        _context->draw(KV_GFX_DRAW_TRIANGLE_STRIP, 2, 0);
        _context->setVertexArray(right);
        _context->draw(KV_GFX_DRAW_TRIANGLE_STRIP, 2, 0);
        EXPECT_TRUE(near(pixel(10, 32), red));
        EXPECT_TRUE(near(pixel(54, 32), blue));
        EXPECT_TRUE(near(pixel(32, 32), black));
        // Freed while its buffer is bound; the next array's buffer may take its name.
        _context->setVertexArray(nullptr);
        left = nullptr;
        kvSmartPointer<kvVertexArray> middle;
        middle.adopt(quad(24, 40, 0xFF00FF00u));
        _context->setVertexArray(middle);
        kvSmartPointer<kvIndexArray> indices;
        indices.adopt(kvIndexArray::_instantiateFromPool(nullptr));
        indices->configure(4, 0, KV_GFX_INDEX_SIZE_16_BIT, nullptr);
        for (unsigned i = 0; i < 4; ++i)
            indices->setIndex(i, i);
        _context->setIndexArray(indices);
        _context->draw(KV_GFX_DRAW_TRIANGLE_STRIP, 2, 0);
        _context->setIndexArray(nullptr);
        EXPECT_TRUE(near(pixel(32, 32), green));
        // Plain OpenGL between two draws, as a caller outside the engine would.
        _context->resetVertexArrayState();
        glBegin(GL_TRIANGLES);
        glColor4ub(255, 255, 255, 255);
        glVertex3f(0, 0, 0);
        glVertex3f(4, 0, 0);
        glVertex3f(0, 4, 0);
        glEnd();
        _context->setVertexArray(right);
        _context->draw(KV_GFX_DRAW_TRIANGLE_STRIP, 2, 0);
        EXPECT_TRUE(near(pixel(54, 32), blue));
        EXPECT_TRUE(near(pixel(1, 1), {255, 255, 255, 255}));
        _context->setVertexArray(nullptr);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(OpenedContext, StatisticsAndFrameRateLines) {
    kvRegistry::getMainRegistry()->setValue(kvRegistry::kGfx, "showFrameRate", true);
    openContext();
    _context->_showFrameRate = true;
    ::testing::internal::CaptureStdout();
    for (int frame = 0; frame < 120; ++frame) {
        ASSERT_TRUE(_context->beginDraw());
        _context->endDraw();
    }
    const std::string printed = ::testing::internal::GetCapturedStdout();
    const std::regex line(
        R"(frameTime = [0-9.]+ ms \[[0-9.inf]+ Hz\] \[0 vtx / 0 tris\] \[draw 0 / state 0\]\n)");
    const auto begin = std::sregex_iterator(printed.begin(), printed.end(), line);
    EXPECT_EQ(std::distance(begin, std::sregex_iterator()), 2) << printed;

    // Without the frame-rate display endDraw takes no snapshot of its own.
    _context->_showFrameRate = false;
    _context->getStatistic();
    _context->endDraw();
    _context->getStatistic();
    EXPECT_EQ(_context->getStatisticValue(KV_GFX_STATISTIC_FRAME_COUNT), 1.0f);
    EXPECT_EQ(_context->getStatisticValue(KV_GFX_STATISTIC_TEXMEM_SIZE), 0.0f);
    EXPECT_EQ(_context->getStatisticValue(KV_GFX_STATISTIC_DRAWING_TIME), -1.0f);
    EXPECT_FALSE(_context->getStatistic(KV_GFX_STATISTIC_DRAWING_TIME));
    EXPECT_TRUE(_context->setStatistic(KV_GFX_STATISTIC_VERTEX_COUNT, false));
}

TEST_F(OpenedContext, SwapIntervalWaitsForTheEmulatedBlank) {
    openContext();
    kvVideoFormat format;
    format._swapInterval = 1;
    EXPECT_EQ(_context->setVideoMode(&format), Zuz::Core::kSuccess);
    kvVideoFormat back;
    _context->getVideoMode(&back);
    EXPECT_EQ(back._swapInterval, 1);
    const unsigned long swaps = admGetSwapCount();
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (int i = 0; i < 4; ++i)
        _context->endDraw();
    clock_gettime(CLOCK_MONOTONIC, &end);
    EXPECT_EQ(admGetSwapCount() - swaps, 4u);
    // Three full periods of a 60 Hz display at the least.
    const double elapsed = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9;
    EXPECT_GE(elapsed, 3.0 / 60.0 - 0.001);
}

TEST_F(OpenedContext, RenderStateVectorsCountTheActiveLightsOfTheirType) {
    openContext();
    // Three point lights with diffuse red 0.1, 0.2, 0.3 and a spot light
    // between them in the handle table.
    std::vector<int> lights;
    for (int i = 0; i < 4; ++i) {
        const int light = _context->createLight(i == 1 ? KV_GFX_LIGHT_TYPE_SPOT : KV_GFX_LIGHT_TYPE_POINT);
        _context->setLightDiffuse(light, kvVec4f(0.1f * float(lights.size() + 1), 0, 0, 1));
        ASSERT_TRUE(_context->setLightState(light, true));
        lights.push_back(light);
    }
    _context->setLightDiffuse(lights[1], kvVec4f(0, 0, 1, 1));
    kvSmartPointer<Zuz::Math::kvVec4fList> list;
    list.adopt(Zuz::Math::kvVec4fList::_instantiate());
    auto ask = [&](unsigned state, unsigned first, int count) {
        list->resizeAndSetCount(count, sizeof(kvVec4f));
        return _context->getStates(state, first, list, nullptr);
    };
    auto element = [&](int i) { return static_cast<const kvVec4f*>(list->getData())[i]; };

    struct Case {
        unsigned first;
        int count;
        int written;
        std::vector<float> reds;
    };
    const Case cases[] = {{0, 4, 3, {0.1f, 0.3f, 0.4f}}, {1, 2, 2, {0.3f, 0.4f}}, {3, 1, 0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        ASSERT_EQ(ask(KV_GFX_STATE_LIGHT_POINT_DIFFUSE, c.first, c.count), c.written);
        for (size_t i = 0; i < c.reds.size(); ++i)
            EXPECT_FLOAT_EQ(element(int(i)).x, c.reds[i]);
    }
    EXPECT_EQ(ask(KV_GFX_STATE_LIGHT_SPOT_DIFFUSE, 0, 1), 1);
    EXPECT_FLOAT_EQ(element(0).z, 1.0f);
    // More wanted than the table can hold.
    EXPECT_EQ(ask(KV_GFX_STATE_LIGHT_POINT_DIFFUSE, 0, gMaxLightHandles + 1), -1);

    // Light colour times material colour, alpha from the material.
    _context->setMaterial(kvVec4f(1, 1, 1, 1), kvVec4f(0.5f, 0.5f, 0.5f, 0.25f), kvVec4f(1, 1, 1, 1),
                          kvVec4f(0, 0, 0, 1), 10.0f);
    ASSERT_EQ(ask(KV_GFX_STATE_LIGHT_POINT_DIFFUSEMATERIAL, 0, 1), 1);
    EXPECT_FLOAT_EQ(element(0).x, 0.05f);
    EXPECT_FLOAT_EQ(element(0).w, 0.25f);

    // Single states want exactly one element from the start; fog parameters
    // with near = far stay finite.
    EXPECT_EQ(ask(KV_GFX_STATE_MATERIAL_DIFFUSE, 0, 2), -1);
    EXPECT_EQ(ask(KV_GFX_STATE_MATERIAL_DIFFUSE, 1, 1), -1);
    _context->setFogNear(5.0f);
    _context->setFogFar(5.0f);
    ASSERT_EQ(ask(KV_GFX_STATE_FOG_PARAMETERS, 0, 1), 1);
    EXPECT_EQ(element(0).w, 3.4028235e38f);
    for (int light : lights)
        _context->deleteLight(light);
}

TEST_F(OpenedContext, CgProgramsAreRefusedWithoutTheRuntime) {
    openContext();
    // This machine has no Cg runtime: no context, no entry points, and a
    // program in Cg is refused while the context goes on working.
    EXPECT_EQ(_context->_cgContext, nullptr);
    EXPECT_EQ(_cgCreateContext, nullptr);
    EXPECT_EQ(_cgGLGetTextureEnum, nullptr);
    const char* cg = "//!Cg\nfloat4 main() : COLOR { return 1; }\n";
    EXPECT_EQ(_context->createPixelShader_Cg(cg, nullptr, nullptr, "main", nullptr, nullptr), -1);
    EXPECT_EQ(_context->createVertexShader_Cg(cg, nullptr, "main", nullptr, nullptr), -1);
    EXPECT_GE(_context->createPixelShader_AGLE("!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n",
                                               nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
}

TEST_F(OpenedContext, StateSetterTableMatchesOpenGLReadback) {
    openContext();
    // Switches first: parameters of a switched-off test may be held back.
    _context->setAlphaTestState(true);
    _context->setCullFaceState(true);
    _context->setFogState(true);
    _context->setBlendingState(true);
    _context->setDepthTestState(true);
    struct Case {
        const char* what;
        std::function<void()> set;
        GLenum name;
        float expected;
    };
    const Case cases[] = {
        {"depth function", [&] { _context->setDepthTestFunction(KV_GFX_DEPTH_TEST_FUNCTION_LESS); },
         GL_DEPTH_FUNC, float(GL_LESS)},
        {"depth writes", [&] { _context->setDepthWriteState(false); }, GL_DEPTH_WRITEMASK, 0.0f},
        {"alpha function", [&] { _context->setAlphaFunc(KV_GFX_ALPHA_FUNCTION_GEQUAL); }, GL_ALPHA_TEST_FUNC,
         float(GL_GEQUAL)},
        {"alpha reference", [&] { _context->setAlphaRefValue(0.25f); }, GL_ALPHA_TEST_REF, 0.25f},
        {"cull mode", [&] { _context->setCullFaceMode(KV_GFX_CULL_FACE_MODE_FRONT); }, GL_CULL_FACE_MODE,
         float(GL_FRONT)},
        {"fog mode", [&] { _context->setFogMode(KV_GFX_FOG_MODE_EXP2); }, GL_FOG_MODE, float(GL_EXP2)},
        {"fog density", [&] { _context->setFogDensity(0.5f); }, GL_FOG_DENSITY, 0.5f},
        {"fog start", [&] { _context->setFogNear(3.0f); }, GL_FOG_START, 3.0f},
        {"fog end", [&] { _context->setFogFar(30.0f); }, GL_FOG_END, 30.0f},
        {"blend destination", [&] { _context->setBlendingDestination(KV_GFX_BLENDING_FUNCTION_ZERO); },
         GL_BLEND_DST, float(GL_ZERO)},
        {"stencil write mask", [&] { _context->setStencilWriteMask(0x3C); }, GL_STENCIL_WRITEMASK,
         float(0x3C)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t before = gStatStateChangeCount;
        c.set();
        EXPECT_GT(gStatStateChangeCount, before);
        GLfloat value = -1.0f;
        glGetFloatv(c.name, &value);
        EXPECT_FLOAT_EQ(value, c.expected);
    }
    const int light = _context->createLight(KV_GFX_LIGHT_TYPE_POINT);
    ASSERT_TRUE(_context->setLightState(light, true));
    _context->setLightDiffuse(light, kvVec4f(0.25f, 0.5f, 0.75f, 1.0f));
    GLfloat diffuse[4] = {};
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[2], 0.75f);
    _context->deleteLight(light);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
