#pragma once
// The game's graphics object on an offscreen Mesa surface of kSize x kSize pixels inside a running
// engine (no display needed), with helpers that read pixels back and write small scene files: a
// textured square named after its parts, made with the engine's scene-file writer.
#include "main/render/clGraphics.h"

#include <array>
#include <string>

#include "tests/support/TempFolder.h"
#include "tests/support/engine/RunningEngine.h"

namespace Zuz::Gfx {
class kvImage;
}
namespace Zuz::Sg {
class kvNode;
}

namespace render_test {

constexpr int kSize = 64;
using Rgba = std::array<int, 4>;

// Whether every channel of a is within tolerance of b.
bool near(const Rgba& a, const Rgba& b, int tolerance = 2);
std::string show(const Rgba& c);

class RenderTest : public zz::test::RunningEngine {
protected:
    void SetUp() override;
    void TearDown() override;

    // One whole frame of the graphics object: traverse, beginDraw, drawFinal, endDraw.
    void frame();
    // A pixel of the picture just drawn (origin lower left), read before the swap's next frame.
    Rgba pixel(int x, int y) const;
    // The main scene's view looks down -z from the origin; a model posed at z = -depth shows its
    // unit square (x, y in -1..1) around the centre.
    static Zuz::Math::kvMatrix44f at(float x, float y, float depth);

    // A scene file with one graph: a plain group "BODY" holding an attribute set (lighting off, a
    // texture of one colour whose image is named `image`) holding a square geometry facing +z.
    std::string writeSquare(const char* file, const Rgba& colour, const char* image = "body.png");
    // A scene file whose graph is `root` (with the scene info the model loader reads); its path.
    std::string writeGraph(const char* file, Zuz::Sg::kvNode* root);
    // A 4 x 4 image of one colour.
    static Zuz::Gfx::kvImage* solidImage(const Rgba& colour, const char* name);

    clGraphics* graphics = nullptr;
    zz::test::TempFolder scratch{"render"};
};

} // namespace render_test
