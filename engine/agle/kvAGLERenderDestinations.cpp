// Render destinations: the window's frame buffer and texture destinations
// drawn through frame-buffer objects; clears, viewport and scissor clamped
// to the current destination; copies of a destination's pixels.

#include <algorithm>
#include <cstdio>
#include <new>

#include "engine/agle/kvAGLEVisualContext.h"
#include "engine/core/base/kvReportOnce.h"
#include "engine/core/io/kvReportHandler.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/gfx/kvImage.h"

namespace Zuz::Gfx {

using namespace Core;

int fboError = 0;

void RenderDestination::initDefault() {
    width = 0;
    height = 0;
    colorBits = 24;
    depthBits = 16;
    alphaBits = 8;
    stencilBits = 0;
    pixelAspectRatio = 0.0f;
    type = KV_GFX_RENDERDESTINATION_DOUBLE_BUFFERED_VISUAL;
    fbo = InternalFBO{};
    colorTexture = nullptr;
    colorTextureHandle = -1;
    ownsColorTexture = false;
    depthTexture = nullptr;
    depthTextureHandle = -1;
    ownsDepthTexture = false;
}

// Frame-buffer objects.

int GL_FBO_GET_ERR(const char* where) {
    struct Status {
        GLenum value;
        const char* name;
        kvReportOnce site;
    };
    static Status statuses[] = {
        {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT, "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT", {}},
        {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT,
         "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT",
         {}},
        {0x8CD8, "GL_FRAMEBUFFER_INCOMPLETE_DUPLICATE_ATTACHMENT_EXT", {}},
        {GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT, "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT", {}},
        {GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT, "GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT", {}},
        {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT, "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT", {}},
        {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT, "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT", {}},
        {GL_FRAMEBUFFER_UNSUPPORTED_EXT, "GL_FRAMEBUFFER_UNSUPPORTED_EXT", {}},
    };
    static kvReportOnce doneSite;
    static kvReportOnce unknownSite;
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    fboError = int(status);
    const char* place = where ? where : "";
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        doneSite([&] { return kvReportDetail("GL FBO done: 0x%x in %s", unsigned(status), place); });
        return 0;
    }
    for (Status& s : statuses) {
        if (s.value != status)
            continue;
        s.site(
            [&] { return kvReportWarning("GL FBO Error: 0x%x(%s) in %s", unsigned(status), s.name, place); });
        return -1;
    }
    unknownSite(
        [&] { return kvReportWarning("GL FBO Error: 0x%x(unknown status) in %s", unsigned(status), place); });
    return 0;
}

bool FBOInterface::init(kvAGLEVisualContext*) {
    currentFramebuffer = 0;
    return true;
}

bool FBOInterface::create(InternalFBO& fbo, RenderDestination*) {
    fbo.framebufferName = InternalFBO::kNotBuilt;
    return true;
}

namespace {
void colorParameters(bool withMagnification) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    if (withMagnification)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void depthParameters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
}
} // namespace

bool FBOInterface::internalCreate(InternalFBO& fbo, RenderDestination* destination) {
    if (!destination)
        return false;
    if (destination->colorTexture && destination->colorTexture->_glName > 0) {
        fbo.createdColorTexture = false;
        fbo.colorTextureName = GLuint(destination->colorTexture->_glName);
        glBindTexture(GL_TEXTURE_2D, fbo.colorTextureName);
    } else {
        fbo.createdColorTexture = true;
        GLuint name = 0;
        glGenTextures(1, &name);
        fbo.colorTextureName = name;
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, destination->width, destination->height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
    }
    colorParameters(true);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (destination->depthBits > 0) {
        if (destination->depthTexture && destination->depthTexture->_glName > 0) {
            fbo.createdDepthTexture = false;
            fbo.depthTextureName = GLuint(destination->depthTexture->_glName);
            glBindTexture(GL_TEXTURE_2D, fbo.depthTextureName);
        } else {
            fbo.createdDepthTexture = true;
            GLuint name = 0;
            glGenTextures(1, &name);
            fbo.depthTextureName = name;
            glBindTexture(GL_TEXTURE_2D, name);
            glTexImage2D(
                GL_TEXTURE_2D, 0, destination->depthBits == 24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT32,
                destination->width, destination->height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, nullptr);
        }
        depthParameters();
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    fbo.framebufferName = framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fbo.colorTextureName, 0);
    if (destination->depthBits > 0)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, fbo.depthTextureName, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    currentFramebuffer = 0;
    return GL_FBO_GET_ERR("FBOInterface::create") != -1;
}

void FBOInterface::setColorTexture(InternalFBO& fbo, int textureName) {
    if (fbo.colorTextureName != 0 && fbo.createdColorTexture) {
        GLuint old = fbo.colorTextureName;
        glDeleteTextures(1, &old);
        fbo.createdColorTexture = false;
    }
    fbo.colorTextureName = GLuint(textureName);
    if (fbo.framebufferName == InternalFBO::kNotBuilt)
        return;
    GLint noted = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &noted);
    glBindTexture(GL_TEXTURE_2D, fbo.colorTextureName);
    colorParameters(false);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo.framebufferName);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fbo.colorTextureName, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, currentFramebuffer);
    glBindTexture(GL_TEXTURE_2D, GLuint(noted));
    GL_FBO_GET_ERR("FBOInterface::setColorTexture");
}

void FBOInterface::setDepthTexture(InternalFBO& fbo, int textureName) {
    if (fbo.depthTextureName != 0 && fbo.createdDepthTexture) {
        GLuint old = fbo.depthTextureName;
        glDeleteTextures(1, &old);
        fbo.createdDepthTexture = false;
    }
    fbo.depthTextureName = GLuint(textureName);
    if (fbo.framebufferName == InternalFBO::kNotBuilt)
        return;
    GLint noted = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &noted);
    glBindTexture(GL_TEXTURE_2D, fbo.depthTextureName);
    depthParameters();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo.framebufferName);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, fbo.depthTextureName, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, currentFramebuffer);
    glBindTexture(GL_TEXTURE_2D, GLuint(noted));
    GL_FBO_GET_ERR("FBOInterface::setDepthTexture");
}

void FBOInterface::makeCurrent(RenderDestination* destination) {
    if (!destination)
        return;
    if (destination->fbo.framebufferName == InternalFBO::kNotBuilt) {
        if (!internalCreate(destination->fbo, destination))
            return;
        std::printf("internalCreate called from makeCurrent !\n");
        std::fflush(stdout);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, destination->fbo.framebufferName);
    currentFramebuffer = destination->fbo.framebufferName;
    GL_FBO_GET_ERR("FBOInterface::makeCurrent");
}

void FBOInterface::unmakeCurrent() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    currentFramebuffer = 0;
    GL_FBO_GET_ERR("FBOInterface::unmakeCurrent");
}

void FBOInterface::destroy(InternalFBO& fbo) {
    if (fbo.createdColorTexture && fbo.colorTextureName != 0) {
        GLuint name = fbo.colorTextureName;
        glDeleteTextures(1, &name);
    }
    if (fbo.createdColorTexture || fbo.colorTextureName == 0) {
        fbo.colorTextureName = 0;
        fbo.createdColorTexture = false;
    }
    if (fbo.createdDepthTexture && fbo.depthTextureName != 0) {
        GLuint name = fbo.depthTextureName;
        glDeleteTextures(1, &name);
    }
    if (fbo.createdDepthTexture || fbo.depthTextureName == 0) {
        fbo.depthTextureName = 0;
        fbo.createdDepthTexture = false;
    }
    // A record that was never built holds no OpenGL object.
    if (fbo.framebufferName != InternalFBO::kNotBuilt && fbo.framebufferName != 0) {
        GLuint name = fbo.framebufferName;
        glDeleteFramebuffers(1, &name);
    }
    fbo.framebufferName = 0;
    GL_FBO_GET_ERR("FBOInterface::destroy");
    currentFramebuffer = 0;
}

void kvAGLEVisualContext::initFBO() {
    if (_FBOInterface)
        return;
    void* storage = kvCoreHeap::allocate(getMemoryPool(), sizeof(FBOInterface));
    if (!storage)
        return;
    auto* fbo = new (storage) FBOInterface();
    if (fbo->init(this)) {
        _bFBOSupport = true;
        _FBOInterface = fbo;
    } else {
        kvCoreHeap::release(storage);
    }
}

void kvAGLEVisualContext::uninitFBO() {
    kvCoreHeap::release(_FBOInterface);
    _FBOInterface = nullptr;
}

void kvAGLEVisualContext::initPBuffer() {
    if (_PBufferInterface)
        return;
    void* storage = kvCoreHeap::allocate(kvCoreHeap::currentPool(), sizeof(PBufferInterface));
    if (!storage)
        return;
    auto* pbuffer = new (storage) PBufferInterface();
    if (pbuffer->init(this)) {
        _bPbufferSupport = true;
        _PBufferInterface = pbuffer;
    } else {
        kvCoreHeap::release(storage);
    }
}

void kvAGLEVisualContext::uninitPBuffer() {
    kvCoreHeap::release(_PBufferInterface);
    _PBufferInterface = nullptr;
}

// Destinations.

void kvAGLEVisualContext::initRenderDestinations() {
    void* storage = kvCoreHeap::allocate(getListMemoryPool(), sizeof(ArrayList<RenderDestination>));
    _pBufList =
        storage ? new (storage) ArrayList<RenderDestination>(4, nullptr, getListMemoryPool()) : nullptr;
    _currentBuf = -1;
    _numAuxRenderDestinations = 0;
    _FBOInterface = nullptr;
}

void kvAGLEVisualContext::uninitRenderDestinations() {
    if (!_pBufList)
        return;
    _pBufList->~ArrayList();
    kvCoreHeap::release(_pBufList);
    _pBufList = nullptr;
}

RenderDestination* kvAGLEVisualContext::destination(int handle) const {
    return _pBufList && _pBufList->isIndexAllocated(handle) ? &(*_pBufList)[handle] : nullptr;
}

int kvAGLEVisualContext::createRenderDestination(kvRenderDestinationFormat* format) {
    if (!_pBufList || !format)
        return -1;
    const int handle = _pBufList->getFreeElement(4);
    if (handle < 0)
        return -1;
    RenderDestination& record = (*_pBufList)[handle];
    record.initDefault();
    record.type = format->_type;
    record.width = format->_width;
    record.height = format->_height;
    record.colorBits = format->_colorBits;
    record.alphaBits = format->_alphaBits;
    record.depthBits = format->_depthBits;
    record.stencilBits = format->_stencilBits;
    record.pixelAspectRatio = format->_pixelAspectRatio;
    if (record.type == KV_GFX_RENDERDESTINATION_DOUBLE_BUFFERED_VISUAL)
        _currentBuf = handle;
    if (record.type == KV_GFX_RENDERDESTINATION_TEXTURE) {
        FBOInterface prepare;
        FBOInterface& fbo = _FBOInterface ? *_FBOInterface : prepare;
        if (!fbo.create(record.fbo, &record)) {
            static kvReportOnce failedSite;
            failedSite([] { return kvReportWarning("Failed to create fbo buffer."); });
            _pBufList->freeElement(handle);
            return -1;
        }
    }
    if (_currentBuf == -1)
        _currentBuf = handle;
    return handle;
}

void kvAGLEVisualContext::deleteRenderDestination(int handle) {
    RenderDestination* record = destination(handle);
    if (!record)
        return;
    if (record->type == KV_GFX_RENDERDESTINATION_TEXTURE) {
        if (record->colorTexture && record->ownsColorTexture) {
            deleteTexture(record->colorTextureHandle);
            record->ownsColorTexture = false;
        }
        if (record->depthTexture && record->ownsDepthTexture) {
            deleteTexture(record->depthTextureHandle);
            record->ownsDepthTexture = false;
        }
        if (_FBOInterface)
            _FBOInterface->destroy(record->fbo);
    }
    _pBufList->freeElement(handle);
}

KV_GFX_RENDERDESTINATION_TYPE kvAGLEVisualContext::getRenderDestinationType(int handle) const {
    const RenderDestination* record = destination(handle);
    return record ? record->type : KV_GFX_RENDERDESTINATION_DOUBLE_BUFFERED_VISUAL;
}

void kvAGLEVisualContext::getRenderDestinationSize(int handle, int* width, int* height) const {
    const RenderDestination* record = destination(handle);
    if (width)
        *width = record ? record->width : 0;
    if (height)
        *height = record ? record->height : 0;
}

int kvAGLEVisualContext::getColorBitsPerPixel(int handle) const {
    const RenderDestination* record = destination(handle);
    return record ? record->colorBits : 0;
}

int kvAGLEVisualContext::getAlphaBitsPerPixel(int handle) const {
    const RenderDestination* record = destination(handle);
    return record ? record->alphaBits : 0;
}

int kvAGLEVisualContext::getDepthBitsPerPixel(int handle) const {
    const RenderDestination* record = destination(handle);
    return record ? record->depthBits : 0;
}

int kvAGLEVisualContext::getStencilBitsPerPixel(int handle) const {
    const RenderDestination* record = destination(handle);
    return record ? record->stencilBits : 0;
}

float kvAGLEVisualContext::getPixelAspectRatio(int handle) const {
    const RenderDestination* record = destination(handle);
    return record ? record->pixelAspectRatio : 0.0f;
}

void kvAGLEVisualContext::completeDestinationSwitch() {
    makeModesCurrent();
    makeMatrixsCurrent();
    makeTexModesCurrent();
    makeLightingCurrent();
    resetVertexArrayState();
    applyClampedViewport();
    applyClampedScissor();
}

void kvAGLEVisualContext::setRenderDestination(int handle, KV_GFX_BUFFER_SELECT) {
    RenderDestination* record = destination(handle);
    if (!record || handle == _currentBuf || record->type == KV_GFX_RENDERDESTINATION_TEXTURE)
        return;
    if (RenderDestination* current = destination(_currentBuf))
        if (current->type == KV_GFX_RENDERDESTINATION_TEXTURE && _FBOInterface)
            _FBOInterface->unmakeCurrent();
    _currentBuf = handle;
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    completeDestinationSwitch();
}

int kvAGLEVisualContext::makeDestinationTexture(RenderDestination& record, KV_GFX_TEXTURE_FORMAT format) {
    return createTexture(record.width, record.height, format, KV_GFX_TEXTURE_SOURCE_BUFFER,
                         KV_GFX_TEXTURE_MODE_AUTO_GENERATE_MIPMAPS);
}

namespace {
bool isDepthFormat(KV_GFX_TEXTURE_FORMAT format) {
    return format == KV_GFX_TEXTURE_FORMAT_Z_8 || format == KV_GFX_TEXTURE_FORMAT_Z_16 ||
           format == KV_GFX_TEXTURE_FORMAT_Z_24 || format == KV_GFX_TEXTURE_FORMAT_Z_32;
}
} // namespace

bool kvAGLEVisualContext::switchToTextureDestination(int handle, int* colorTexture, int* depthTexture,
                                                     bool twoTextures) {
    RenderDestination* record = destination(handle);
    if (!record || record->type != KV_GFX_RENDERDESTINATION_TEXTURE || !_bFBOSupport || !_FBOInterface ||
        !colorTexture)
        return false;
    if (handle != _currentBuf)
        if (RenderDestination* current = destination(_currentBuf))
            if (current->type == KV_GFX_RENDERDESTINATION_TEXTURE)
                _FBOInterface->unmakeCurrent();
    if (!twoTextures) {
        if (!record->colorTexture) {
            if (*colorTexture == -1) {
                const int made = makeDestinationTexture(*record, KV_GFX_TEXTURE_FORMAT_RGBA_8888_32);
                *colorTexture = made;
                if (made < 0)
                    return false;
                setTexture(made, 0);
                record = destination(handle);
                record->ownsColorTexture = true;
                Texture* t = texture(made);
                t->_minFilter = KV_GFX_TEXTURE_FILTER_LINEAR;
                _FBOInterface->setColorTexture(record->fbo, t->_glName);
                if (record->depthBits > 0) {
                    const int depth = makeDestinationTexture(*record, KV_GFX_TEXTURE_FORMAT_Z_32);
                    if (depth >= 0) {
                        setTexture(depth, 0);
                        record = destination(handle);
                        record->depthTextureHandle = depth;
                        record->depthTexture = texture(depth);
                        record->ownsDepthTexture = true;
                        _FBOInterface->setDepthTexture(record->fbo, texture(depth)->_glName);
                    }
                }
            } else if (*colorTexture >= 0) {
                Texture* t = texture(*colorTexture);
                if (!t)
                    return false;
                if (isDepthFormat(t->_format)) {
                    _FBOInterface->setDepthTexture(record->fbo, t->_glName);
                } else {
                    t->_minFilter = KV_GFX_TEXTURE_FILTER_LINEAR;
                    _FBOInterface->setColorTexture(record->fbo, t->_glName);
                }
            } else {
                return false;
            }
        } else if (*colorTexture != record->colorTextureHandle) {
            return false;
        }
        record->colorTextureHandle = *colorTexture;
        record->colorTexture = texture(*colorTexture);
        if (record->depthTextureHandle >= 0)
            record->depthTexture = texture(record->depthTextureHandle);
    } else {
        if (!record->colorTexture) {
            if (*colorTexture < 0) {
                const int made = makeDestinationTexture(*record, KV_GFX_TEXTURE_FORMAT_RGBA_8888_32);
                *colorTexture = made;
                if (made < 0)
                    return false;
                setTexture(made, 0);
                record = destination(handle);
                record->ownsColorTexture = true;
            }
            Texture* t = texture(*colorTexture);
            if (!t)
                return false;
            t->_minFilter = KV_GFX_TEXTURE_FILTER_LINEAR;
            _FBOInterface->setColorTexture(record->fbo, t->_glName);
        }
        if (record->depthBits > 0 && !record->depthTexture && depthTexture) {
            if (*depthTexture < 0) {
                const int made =
                    makeDestinationTexture(*record, record->depthBits == 24 ? KV_GFX_TEXTURE_FORMAT_Z_24
                                                                            : KV_GFX_TEXTURE_FORMAT_Z_32);
                *depthTexture = made;
                if (made < 0)
                    return false;
                setTexture(made, 0);
                record = destination(handle);
                record->ownsDepthTexture = true;
            }
            if (Texture* t = texture(*depthTexture))
                _FBOInterface->setDepthTexture(record->fbo, t->_glName);
        }
        record->colorTextureHandle = *colorTexture;
        record->colorTexture = texture(*colorTexture);
        const int depthHandle = depthTexture ? *depthTexture : -1;
        record->depthTextureHandle = depthHandle;
        record->depthTexture = depthHandle >= 0 ? texture(depthHandle) : nullptr;
    }
    _FBOInterface->makeCurrent(record);
    _currentBuf = handle;
    completeDestinationSwitch();
    return true;
}

void kvAGLEVisualContext::setRenderDestination(int handle, int* colorTexture, KV_GFX_BUFFER_SELECT) {
    switchToTextureDestination(handle, colorTexture, nullptr, false);
}

void kvAGLEVisualContext::setRenderDestination_AGLE(int handle, int* colorTexture, int* depthTexture,
                                                    KV_GFX_BUFFER_SELECT) {
    switchToTextureDestination(handle, colorTexture, depthTexture, true);
}

bool kvAGLEVisualContext::setRenderDestinationSize(int handle, int width, int height) {
    RenderDestination* record = destination(handle);
    if (!record)
        return false;
    record->width = width;
    record->height = height;
    switch (record->type) {
    case KV_GFX_RENDERDESTINATION_TEXTURE:
        if (_bFBOSupport && _FBOInterface) {
            _FBOInterface->destroy(record->fbo);
            return _FBOInterface->create(record->fbo, record);
        }
        return true;
    case KV_GFX_RENDERDESTINATION_SINGLE_BUFFERED_VISUAL:
    case KV_GFX_RENDERDESTINATION_DOUBLE_BUFFERED_VISUAL:
        if (_bVideoFullscreen && !setDisplayMode(handle)) {
            _bVideoFullscreen = false;
            return false;
        }
        return true;
    default:
        return true;
    }
}

// Clears, viewport and scissor.

void kvAGLEVisualContext::clearRenderDestination(unsigned int buffers) {
    GLbitfield mask = 0;
    if (buffers & KV_GFX_RENDER_BUFFER_BITS_COLOR) {
        glClearColor(_clearColor.x, _clearColor.y, _clearColor.z, _clearColor.w);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (buffers & KV_GFX_RENDER_BUFFER_BITS_DEPTH) {
        glClearDepth(double(_clearDepth));
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (buffers & KV_GFX_RENDER_BUFFER_BITS_STENCIL) {
        glClearStencil(GLint(_clearStencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(mask);
}

void kvAGLEVisualContext::setClearColor(const kvVec4f& color) {
    _clearColor = color;
    glClearColor(_clearColor.x, _clearColor.y, _clearColor.z, _clearColor.w);
}

void kvAGLEVisualContext::setClearColor(unsigned int packed) {
    _clearColor.unpackColor(Math::KV_MATH_COLORSPACE_FORMAT_RGBA, packed);
    glClearColor(_clearColor.x, _clearColor.y, _clearColor.z, _clearColor.w);
}

unsigned int kvAGLEVisualContext::getClearColor() const {
    return _clearColor.packColor(Math::KV_MATH_COLORSPACE_FORMAT_RGBA);
}

void kvAGLEVisualContext::setClearDepth(float depth) {
    _clearDepth = depth;
    glClearDepth(double(depth));
}

namespace {
struct Clamped {
    int x, y, w, h;
};
Clamped clampRect(int x, int y, int w, int h, int W, int H) {
    Clamped c;
    c.h = std::max(1, std::min(h, H - y));
    c.w = std::max(1, std::min(w, W - x));
    c.y = std::max(0, std::min(y, H - 1));
    c.x = std::max(0, std::min(x, W - 1));
    return c;
}
} // namespace

void kvAGLEVisualContext::applyClampedViewport() {
    const RenderDestination* record = destination(_currentBuf);
    if (!record)
        return;
    const Clamped c = clampRect(_vpX, _vpY, _vpW, _vpH, record->width, record->height);
    glViewport(c.x, c.y, c.w, c.h);
    glDepthRange(double(_vpNear), double(_vpFar));
}

void kvAGLEVisualContext::applyClampedScissor() {
    const RenderDestination* record = destination(_currentBuf);
    if (!record)
        return;
    const bool equalsViewport = _scissorType == KV_GFX_SCISSOR_TYPE_EQUALS_VIEWPORT;
    const Clamped c =
        equalsViewport ? clampRect(_vpX, _vpY, _vpW, _vpH, record->width, record->height)
                       : clampRect(_scissorX, _scissorY, _scissorW, _scissorH, record->width, record->height);
    glScissor(c.x, c.y, c.w, c.h);
}

void kvAGLEVisualContext::setViewport(int x, int y, int width, int height, float nearDepth, float farDepth) {
    _vpX = x;
    _vpY = y;
    _vpW = width;
    _vpH = height;
    _vpNear = nearDepth;
    _vpFar = farDepth;
    applyClampedViewport();
    if (_scissorType == KV_GFX_SCISSOR_TYPE_EQUALS_VIEWPORT)
        applyClampedScissor();
}

void kvAGLEVisualContext::getViewport(int& x, int& y, int& width, int& height) const {
    x = _vpX;
    y = _vpY;
    width = _vpW;
    height = _vpH;
}

void kvAGLEVisualContext::getViewport(int& x, int& y, int& width, int& height, float& nearDepth,
                                      float& farDepth) const {
    getViewport(x, y, width, height);
    nearDepth = _vpNear;
    farDepth = _vpFar;
}

void kvAGLEVisualContext::setScissor(int x, int y, int width, int height) {
    _scissorX = x;
    _scissorY = y;
    _scissorW = width;
    _scissorH = height;
    if (_scissorType == KV_GFX_SCISSOR_TYPE_INDEPENDENT)
        applyClampedScissor();
}

void kvAGLEVisualContext::getScissor(int& x, int& y, int& width, int& height) const {
    x = _scissorX;
    y = _scissorY;
    width = _scissorW;
    height = _scissorH;
}

// Copies.

bool kvAGLEVisualContext::copyRenderDestinationToTexture(int handle, int textureHandle, int sourceX,
                                                         int sourceY, int width, int height, int, int) {
    const RenderDestination* record = destination(handle);
    Texture* target = texture(textureHandle);
    if (!record || !target || sourceX + width > record->width || sourceY + height > record->height)
        return false;
    if (unsigned(record->type) <= unsigned(KV_GFX_RENDERDESTINATION_TEXTURE))
        glReadBuffer(GL_BACK);
    int tw = 0, th = 0, format = 0, source = 0;
    unsigned int mode = 0;
    getTextureInfo(textureHandle, tw, th, format, source, mode);
    if (source != KV_GFX_TEXTURE_SOURCE_BUFFER && source != KV_GFX_TEXTURE_SOURCE_BUFFER_REF)
        return false;
    const int noted = getCurrentTexture(0);
    setTexture(textureHandle, 0);
    GLenum internal = GL_RGBA;
    switch (KV_GFX_TEXTURE_FORMAT(format)) {
    case KV_GFX_TEXTURE_FORMAT_L_8:
        internal = GL_LUMINANCE;
        break;
    case KV_GFX_TEXTURE_FORMAT_A_8:
        internal = GL_ALPHA;
        break;
    case KV_GFX_TEXTURE_FORMAT_LA_44_8:
    case KV_GFX_TEXTURE_FORMAT_LA_88_16:
        internal = GL_LUMINANCE_ALPHA;
        break;
    case KV_GFX_TEXTURE_FORMAT_RGB_332_8:
    case KV_GFX_TEXTURE_FORMAT_RGB_888_24:
    case KV_GFX_TEXTURE_FORMAT_RGB_565_16:
        internal = GL_RGB;
        break;
    default:
        internal = GL_RGBA;
        break;
    }
    glCopyTexImage2D(GL_TEXTURE_2D, 0, internal, sourceX, sourceY, tw, th, 0);
    const GLenum error = glGetError();
    glDrawBuffer(GL_BACK);
    if (noted != textureHandle)
        setTexture(noted, 0);
    return error == GL_NO_ERROR;
}

bool kvAGLEVisualContext::copyRenderDestinationToMemory(int handle, kvImage* image, int sourceX, int sourceY,
                                                        int width, int height) {
    const RenderDestination* record = destination(handle);
    if (!record || !image || sourceX + width > record->width || sourceY + height > record->height ||
        width <= 0 || height <= 0 || sourceX < 0 || sourceY < 0)
        return false;
    KV_GFX_TEXTURE_FORMAT chosen = image->getPixelFormat();
    GLenum format = GL_RGBA, type = GL_UNSIGNED_BYTE;
    switch (chosen) {
    case KV_GFX_TEXTURE_FORMAT_RGB_332_8:
        format = GL_RGB;
        type = GL_UNSIGNED_BYTE_3_3_2;
        break;
    case KV_GFX_TEXTURE_FORMAT_RGB_888_24:
        format = GL_RGB;
        type = GL_UNSIGNED_BYTE;
        break;
    case KV_GFX_TEXTURE_FORMAT_RGBA_8888_32:
        format = GL_RGBA;
        type = GL_UNSIGNED_BYTE;
        break;
    case KV_GFX_TEXTURE_FORMAT_RGBA_5551_16:
        format = GL_RGBA;
        type = GL_UNSIGNED_SHORT_5_5_5_1;
        break;
    case KV_GFX_TEXTURE_FORMAT_RGBA_4444_16:
        format = GL_RGBA;
        type = GL_UNSIGNED_SHORT_4_4_4_4;
        break;
    case KV_GFX_TEXTURE_FORMAT_RGB_565_16:
        format = GL_RGB;
        type = GL_UNSIGNED_SHORT_5_6_5;
        break;
    default:
        if (record->alphaBits > 0) {
            format = GL_RGBA;
            if (record->colorBits + record->alphaBits > 16) {
                chosen = KV_GFX_TEXTURE_FORMAT_RGBA_8888_32;
                type = GL_UNSIGNED_BYTE;
            } else if (record->alphaBits == 1) {
                chosen = KV_GFX_TEXTURE_FORMAT_RGBA_5551_16;
                type = GL_UNSIGNED_SHORT_5_5_5_1;
            } else {
                chosen = KV_GFX_TEXTURE_FORMAT_RGBA_4444_16;
                type = GL_UNSIGNED_SHORT_4_4_4_4;
            }
        } else {
            format = GL_RGB;
            if (record->colorBits <= 8) {
                chosen = KV_GFX_TEXTURE_FORMAT_RGB_332_8;
                type = GL_UNSIGNED_BYTE_3_3_2;
            } else if (record->colorBits > 16) {
                chosen = KV_GFX_TEXTURE_FORMAT_RGB_888_24;
                type = GL_UNSIGNED_BYTE;
            } else {
                chosen = KV_GFX_TEXTURE_FORMAT_RGB_565_16;
                type = GL_UNSIGNED_SHORT_5_6_5;
            }
        }
        break;
    }
    const bool reuse = image->_pImage && int(image->_px) == width && int(image->_py) == height &&
                       image->getPixelFormat() == chosen && image->_order == KV_GFX_IMAGE_ORDER_OGL;
    if (!reuse) {
        image->setWidth(width);
        image->setHeight(height);
        image->setPixelFormat(chosen);
        image->setComponentOrder(KV_GFX_IMAGE_ORDER_OGL);
        if (!image->allocateImageMemory())
            return false;
    }
    if (record->type == KV_GFX_RENDERDESTINATION_SINGLE_BUFFERED_VISUAL ||
        record->type == KV_GFX_RENDERDESTINATION_DOUBLE_BUFFERED_VISUAL)
        glReadBuffer(GL_BACK);
    else if (record->type == KV_GFX_RENDERDESTINATION_TEXTURE)
        // A frame-buffer object has no front buffer: its pixels are on the
        // colour attachment (naming the front buffer would fail the read).
        glReadBuffer(_FBOInterface && _FBOInterface->currentFramebuffer ? GL_COLOR_ATTACHMENT0 : GL_FRONT);
    // Rows of the image are whole bytes apart; OpenGL must not pad them.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(sourceX, sourceY, width, height, format, type, image->_pImage);
    return glGetError() == GL_NO_ERROR;
}

} // namespace Zuz::Gfx
