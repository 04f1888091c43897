#pragma once

// The start and the class registration of the graphics library.

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvObject.h"

namespace Zuz {

// Runs once per process: registers the context extensions, the point-sprite
// extension and the external image entry. Every graphics class's registration
// runs it first.
void _libKVGfx_Init();
bool kvGfxLibraryStarted();
// Registers every class of the library, the back end's first.
void libKVGfx_arkRegister();

namespace Gfx {

// Makes every class a scene file may name known: the core's, the math
// library's, then the graphics library's.
void kvArkRegisterForKVBFiles();

// A registered class without content.
class kvEnumHelper : public Core::kvObject {
    KV_DECLARE_CLASS(kvEnumHelper)
};

} // namespace Gfx
} // namespace Zuz

// The first step of every graphics class's field declaration.
#define KV_GFX_LIBRARY_START                                                                                 \
    ::Zuz::_libKVGfx_Init();                                                                                 \
    static_cast<void>(sizeof(Self))
