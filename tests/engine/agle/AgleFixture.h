#pragma once

// A running engine with the OpenGL back end installed and a render context
// opened on an offscreen surface (Mesa's software rasteriser through EGL).

#include <array>
#include <string>
#include <vector>

#include "engine/agle/kvAGLEVisualContext.h"
#include "tests/engine/core/object/EngineFixture.h"

class AgleTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the context with a first destination of the given size and opens
    // it; the text it printed is kept in _openOutput.
    void openContext(int width = 64, int height = 64);
    // The RGBA bytes of one pixel of the bound frame buffer (OpenGL
    // coordinates, origin lower left).
    std::array<int, 4> pixel(int x, int y) const;
    // A vertex array of positions and colours, n vertices.
    Zuz::Gfx::kvVertexArray* coloredArray(const std::vector<Zuz::Math::kvVec3f>& positions, unsigned color);
    // An orthographic projection mapping [0, w] x [0, h] onto the destination.
    void pixelProjection(float w, float h);
    // An ARB vertex program that transforms positions by the model-view-projection matrix the
    // context hands over as four local parameters (rows of its transpose) and passes the colour
    // on; its handle, or -1.
    int createModelViewProjectionProgram();

    Zuz::Gfx::kvAGLEVisualContext* _context = nullptr;
    std::string _openOutput;
};

// A file of the given name in the tests' scratch folder (made on first use).
std::string agleDataPath(const std::string& name);

// Whether every component of a differs from b by at most tolerance.
bool near(const std::array<int, 4>& a, const std::array<int, 4>& b, int tolerance = 1);
