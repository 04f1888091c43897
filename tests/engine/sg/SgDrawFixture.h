#pragma once
// Drawing checks of the scene graph: an offscreen render context of
// kSize x kSize pixels with one traversal bound to it, the objects a test
// makes kept alive until its end, and the colour buffer read back.

#include <GL/gl.h>

#include <array>
#include <cstddef>
#include <vector>

#include "engine/core/object/kvSmartPointer.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/sg/kvSgLibrary.h"
#include "tests/engine/agle/AgleFixture.h"

namespace sgdraw {

constexpr int kSize = 64;
using Image = std::vector<unsigned char>; // RGBA, rows bottom first

inline std::array<int, 4> at(const Image& image, int x, int y) {
    const size_t i = (size_t(y) * kSize + size_t(x)) * 4;
    return {image[i], image[i + 1], image[i + 2], image[i + 3]};
}

template <class Traversal> class SgDrawTest : public AgleTest {
protected:
    // Registers the scene-graph classes, opens the context with this clear
    // colour and projection, and binds a new traversal to it.
    void openScene(const Zuz::Math::kvVec4f& clearColour, const Zuz::Math::kvMatrix44f& projectionMatrix) {
        Zuz::Sg::kvArkRegisterForKVBFiles();
        openContext(kSize, kSize);
        _context->setClearColor(clearColour);
        projection = projectionMatrix;
        _context->setMatrix(Zuz::Gfx::KV_GFX_MATRIX_STACK_PROJECTION, projection);
        traversal.adopt(Traversal::_instantiate());
        traversal->setVisualContext(_context);
    }
    void TearDown() override {
        traversal = nullptr;
        kept.clear();
        AgleTest::TearDown();
    }
    template <class T> T* make() {
        T* object = T::_instantiate();
        kept.emplace_back(object);
        object->release();
        return object;
    }
    void clear() {
        _context->clearRenderDestination(Zuz::Gfx::KV_GFX_RENDER_BUFFER_BITS_COLOR |
                                         Zuz::Gfx::KV_GFX_RENDER_BUFFER_BITS_DEPTH);
    }
    Image grab() const {
        Image image(size_t(kSize) * kSize * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
        return image;
    }

    Zuz::Math::kvMatrix44f projection;
    Zuz::Core::kvSmartPointer<Traversal> traversal;
    std::vector<Zuz::Core::kvSmartPointer<Zuz::Core::kvObject>> kept;
};

} // namespace sgdraw
