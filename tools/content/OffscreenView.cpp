#include "tools/content/OffscreenView.h"

#include <GL/gl.h>

#include "engine/agle/kvAGLEVisualContext.h"
#include "engine/attrs/kvDisplayListAttr.h"
#include "engine/sg/kvFrustCullTraversal.h"
#include "platform/adm/adm.h"

namespace nsContent {

using namespace Zuz;

clOffscreenView::clOffscreenView(int width, int height) : _width(width), _height(height) {
    admSetSurfaceKind(AdmSurfaceKind::Offscreen);
    static AdmModeEntry mode;
    mode = {width, height, 60000};
    admSetModeTable(&mode, 1);
    auto* made = Gfx::kvVisualContext::_instantiateFromPool(nullptr);
    if (!made || !made->isOfType(Gfx::kvAGLEVisualContext::getClassMetaSafe())) {
        if (made)
            made->release();
        return;
    }
    auto* context = static_cast<Gfx::kvAGLEVisualContext*>(made);
    Gfx::kvRenderDestinationFormat format;
    format._type = Gfx::KV_GFX_RENDERDESTINATION_DOUBLE_BUFFERED_VISUAL;
    format._width = width;
    format._height = height;
    format._colorBits = 24;
    format._alphaBits = 8;
    format._depthBits = 24;
    format._stencilBits = 8;
    if (context->createRenderDestination(&format) < 0 || context->open() != Core::kSuccess) {
        context->release();
        return;
    }
    _context = context;
    _traversal = Sg::kvFrustCullTraversal::_instantiate();
    _traversal->setVisualContext(_context);
}

clOffscreenView::~clOffscreenView() {
    if (_traversal)
        _traversal->release();
    if (_context)
        _context->release();
    admSetModeTable(nullptr, 0);
    admSetSurfaceKind(AdmSurfaceKind::Automatic);
}

std::vector<unsigned char> clOffscreenView::draw(Sg::kvNode* root, const Math::kvMatrix44f& view,
                                                 const Math::kvMatrix44f& projection,
                                                 const Math::kvVec4f& sky) {
    if (!_context)
        return {};
    _context->setClearColor(sky);
    _context->clearRenderDestination(Gfx::KV_GFX_RENDER_BUFFER_BITS_COLOR |
                                     Gfx::KV_GFX_RENDER_BUFFER_BITS_DEPTH);
    _context->setMatrix(Gfx::KV_GFX_MATRIX_STACK_PROJECTION, projection);
    _traversal->reset();
    _traversal->setViewMatrix(&view);
    _traversal->apply(root);
    if (Attrs::kvDisplayListAttr* list = _traversal->getOutput())
        list->apply(_context);
    glFinish();
    std::vector<unsigned char> rgba(static_cast<size_t>(_width) * _height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

} // namespace nsContent
