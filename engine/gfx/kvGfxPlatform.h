#pragma once

// The back end that makes the abstract graphics classes concrete. The graphics
// library does not know the back end; the back end installs its classes here,
// and the abstract classes name the installed ones as the classes made in their
// place. Without a back end, creating an abstract class gives null.

#include "engine/core/object/kvMetaObject.h"

namespace Zuz::Gfx {

struct kvGfxPlatform {
    using MetaGetter = Core::kvMetaObject* (*)();

    MetaGetter visualContext = nullptr;    // made for kvVisualContext
    MetaGetter image = nullptr;            // for kvImage
    MetaGetter imageConvert = nullptr;     // for kvImageConvert
    MetaGetter indexArray = nullptr;       // for kvIndexArray
    MetaGetter vertexArray = nullptr;      // for kvVertexArray and kvVertexArray1_1
    MetaGetter pointSpriteExt = nullptr;   // for kvPointSpriteExt
    MetaGetter blendEquationExt = nullptr; // for kvBlendEquationExt
    MetaGetter multiTextureExt = nullptr;  // for kvMultiTextureExt
    // Registers the back end's classes; run first by libKVGfx_arkRegister.
    void (*registerClasses)() = nullptr;
};

// The installed back end (a copy is kept); null uninstalls.
void kvSetGfxPlatform(const kvGfxPlatform* platform);
const kvGfxPlatform& kvGetGfxPlatform();

// The proxies the abstract classes name: each answers the installed class.
Core::kvMetaObject* kvPlatformVisualContextMeta();
Core::kvMetaObject* kvPlatformImageMeta();
Core::kvMetaObject* kvPlatformImageConvertMeta();
Core::kvMetaObject* kvPlatformIndexArrayMeta();
Core::kvMetaObject* kvPlatformVertexArrayMeta();
Core::kvMetaObject* kvPlatformPointSpriteExtMeta();
Core::kvMetaObject* kvPlatformBlendEquationExtMeta();
Core::kvMetaObject* kvPlatformMultiTextureExtMeta();

} // namespace Zuz::Gfx
