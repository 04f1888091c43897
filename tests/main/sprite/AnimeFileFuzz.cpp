// Animation files from outside: any bytes are either refused whole or played
// and queued without reading outside the file.
#include "main/sprite/clImageResourceManager.h"
#include "main/sprite/clSpriteAnime.h"
#include "main/sprite/clSpriteManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static clImageResourceManager* images =
        clImageResourceManager::create(ImageFileList, nsImage::kImageFileCount);
    static clSpriteManager layer(64);
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)images;
    (void)quiet;
    // A copy of exactly the input's size, so the sanitizer sees any read past it.
    const std::vector<std::uint8_t> file(data, data + size);
    if (nsSpriteAnime::checkData(file.data(), file.size()) != nsSpriteAnime::kOk)
        return 0;
    layer.freeDrawEntry();
    layer.begin();
    clSpriteAnime a(&layer);
    a.setAnime(file.data(), static_cast<int>(file.size()), ANM_PINGPONG, 0, 0, 1);
    a.setImageReplaceUV(2, 5);
    for (int i = 0; i < 8; ++i) {
        a.update();
        a.draw();
    }
    a.freeSprite();
    layer.end();
    return 0;
}
