#pragma once

// Installs the OpenGL back end as the graphics library's platform: every
// abstract graphics class made from then on is the back end's class.

#include "engine/gfx/kvGfxPlatform.h"

namespace Zuz::Gfx {

// The back end's platform description.
kvGfxPlatform kvAGLEMakePlatform();
// Installs kvAGLEMakePlatform().
void kvAGLEInstallPlatform();

} // namespace Zuz::Gfx
