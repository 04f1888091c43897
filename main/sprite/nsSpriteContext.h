#pragma once
// Where the 2D layer finds the render context it draws on and loads textures
// into: the graphics object's main render buffer. The render layer, which
// owns that buffer, installs the source; tests install their own context.
namespace Zuz::Gfx {
class kvVisualContext;
}

namespace nsSpriteContext {
using tdSource = Zuz::Gfx::kvVisualContext* (*)();
void setSource(tdSource source);
// The main render context, or null when none is installed or open.
Zuz::Gfx::kvVisualContext* main();
} // namespace nsSpriteContext
