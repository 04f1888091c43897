#pragma once

// An offscreen render context (Mesa through EGL) that draws a scene graph with the engine's
// own cull-and-draw traversal and reads the picture back.

#include <vector>

#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec4f.h"

namespace Zuz::Gfx {
class kvAGLEVisualContext;
}
namespace Zuz::Sg {
class kvNode;
class kvFrustCullTraversal;
} // namespace Zuz::Sg

namespace nsContent {

class clOffscreenView {
public:
    // Needs a running engine with the back end installed (clContentEngine).
    clOffscreenView(int width, int height);
    ~clOffscreenView();
    clOffscreenView(const clOffscreenView&) = delete;
    clOffscreenView& operator=(const clOffscreenView&) = delete;

    bool ready() const { return _context != nullptr; }
    int width() const { return _width; }
    int height() const { return _height; }

    // Clears to `sky`, draws `root` seen through `view` and `projection`; the picture's RGBA
    // rows, bottom row first. Empty when there is no context.
    std::vector<unsigned char> draw(Zuz::Sg::kvNode* root, const Zuz::Math::kvMatrix44f& view,
                                    const Zuz::Math::kvMatrix44f& projection, const Zuz::Math::kvVec4f& sky);

private:
    int _width, _height;
    Zuz::Gfx::kvAGLEVisualContext* _context = nullptr;
    Zuz::Sg::kvFrustCullTraversal* _traversal = nullptr;
};

} // namespace nsContent
