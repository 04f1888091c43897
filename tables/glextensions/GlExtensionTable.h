#pragma once

// The OpenGL extension names the render context probes, in flag order.

namespace Zuz::Tables {

extern const char* const kGlExtensionNames[];
extern const int kGlExtensionCount;

} // namespace Zuz::Tables
