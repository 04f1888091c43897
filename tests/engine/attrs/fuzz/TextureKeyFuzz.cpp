// Texture keys come back from scene files (external references to shared
// textures): arbitrary bytes as a key, parsed by a texture and resolved by a
// texture info holding textures with and without images.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/agle/kvAGLEPlatform.h"
#include "engine/attrs/kvAttrsLibrary.h"
#include "engine/attrs/kvTextureInfo.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvOutput.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvGfxPlatform.h"
#include "engine/gfx/kvImage.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;

namespace {

kvTextureInfo* info = nullptr;

void start() {
    static bool started = false;
    if (started)
        return;
    started = true;
    kvRefKelvane(kKelvaneVersion);
    kvOutput::_PrintfForStdOut = false;
    const Gfx::kvGfxPlatform platform = Gfx::kvAGLEMakePlatform();
    Gfx::kvSetGfxPlatform(&platform);
    libKVGfx_arkRegister();
    libKVAttrs_arkRegister();
    info = kvTextureInfo::_instantiate();
    kvSmartPointer<kvTextureAttr> bare;
    bare.adopt(kvTextureAttr::_instantiate());
    info->appendShared(bare);
    kvSmartPointer<kvTextureAttr> named;
    named.adopt(kvTextureAttr::_instantiate());
    named->_magFilter = 1;
    Gfx::kvImage* picture = Gfx::kvImage::_instantiateFromPool(nullptr);
    const unsigned char texel[4] = {1, 2, 3, 4};
    picture->load(texel, Gfx::KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, 1, 1);
    picture->setName("maps\\wood.png");
    named->setImage(picture, 0);
    picture->release();
    info->appendShared(named);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start();
    const std::string key(reinterpret_cast<const char*>(data), size);
    info->resolve(key.c_str(), nullptr);
    for (int i = 0; i < info->_textureList->getCount(); ++i)
        info->_textureList->get(i)->isKeyForAttr(key.c_str());
    getStrippedPath(key.c_str());
    return 0;
}
