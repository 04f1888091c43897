// Any bytes as a PNG, TGA or DDS file (the first byte chooses): the loaders
// refuse or read them, never reading or writing out of bounds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/agle/kvAGLEImage.h"
#include "engine/agle/kvAGLEPlatform.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvOutput.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvImageFiles.h"

using namespace Zuz::Core;
using namespace Zuz::Gfx;

static std::string gFolder;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kvRefKelvane(kKelvaneVersion);
    kvOutput::_PrintfForStdOut = false;
    kvAGLEInstallPlatform();
    Zuz::libKVGfx_arkRegister();
    gFolder = "/tmp/fuzz_image_" + std::to_string(getpid());
    std::atexit([] {
        for (const char* kind : {".png", ".tga", ".dds"})
            std::remove((gFolder + kind).c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static const char* const kinds[] = {".png", ".tga", ".dds"};
    const int kind = data[0] % 3;
    // A run-length TGA reads bytes past its end as 255 and so fills any size it declares: a few
    // bytes can ask for millions of pixels, which proves nothing more than a small picture and only
    // runs the fuzzer into its time limit. Pictures over a million pixels are left out.
    if (kind == 1 && size >= 1 + 16) {
        const unsigned width = data[1 + 12] | unsigned(data[1 + 13]) << 8;
        const unsigned height = data[1 + 14] | unsigned(data[1 + 15]) << 8;
        if (width * height > (1u << 20))
            return 0;
    }
    const std::string path = gFolder + kinds[kind];
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    kvImage* image = kvImage::_instantiateFromPool(nullptr);
    if (!image)
        return 0;
    bool loaded = false;
    if (kind == 1) {
        kvSmartPointer<kvTgaLoader> loader;
        loader.adopt(kvTgaLoader::_instantiate());
        loaded = loader->load(path.c_str(), image);
    } else {
        loaded = image->load(path.c_str());
    }
    // Touch every pixel byte the image claims to own.
    if (loaded && image->_pImage && image->_imageSize > 0) {
        volatile unsigned sum = 0;
        for (int i = 0; i < image->_imageSize; ++i)
            sum = sum + image->_pImage[i];
    }
    image->release();
    return 0;
}
