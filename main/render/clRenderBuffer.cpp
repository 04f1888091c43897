#include "main/render/clRenderBuffer.h"

#include "engine/agle/kvAGLEVisualContext.h"
#include "engine/gfx/kvImage.h"
#include "main/util/system/nsSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Zuz::Gfx;

namespace {

kvAGLEVisualContext* backEnd(kvVisualContext* context) {
    if (context && context->isOfType(kvAGLEVisualContext::getClassMetaSafe()))
        return static_cast<kvAGLEVisualContext*>(context);
    return nullptr;
}

struct stBindFormat {
    int colorBits;
    int alphaBits;
    KV_GFX_TEXTURE_FORMAT texture;
};
// Bind formats -1 to 2.
const stBindFormat kBindFormats[] = {
    {0, 0, KV_GFX_TEXTURE_FORMAT_RGB_888_24},
    {24, 0, KV_GFX_TEXTURE_FORMAT_RGB_888_24},
    {24, 8, KV_GFX_TEXTURE_FORMAT_RGBA_8888_32},
    {15, 1, KV_GFX_TEXTURE_FORMAT_RGBA_5551_16},
};

std::string& shotFolder() {
    static std::string folder;
    return folder;
}

} // namespace

// ---- render texture --------------------------------------------------------------------

clRenderTexture::clRenderTexture(clRenderBuffer* parent, int width, int height, int depthBits,
                                 bool withDepthTexture, int depthTexture, int bindFormat, int filter,
                                 int wrap)
    : m_with_depth_texture(withDepthTexture), m_parent(parent), m_depth_texture(depthTexture) {
    if (bindFormat < -1 || bindFormat > 2) {
        std::printf("no bind texture format\n");
        return;
    }
    if (filter < 0 || filter > 1) {
        std::printf("no filter mode\n");
        return;
    }
    if (wrap < 0 || wrap > 1) {
        std::printf("no wrap mode\n");
        return;
    }
    kvVisualContext* const vc = getVisualContext();
    if (!vc)
        return;
    m_saved_destination = vc->getCurrentRenderDestination();
    const stBindFormat& bind = kBindFormats[bindFormat + 1];
    kvRenderDestinationFormat format;
    format._type = KV_GFX_RENDERDESTINATION_TEXTURE;
    format._width = width;
    format._height = height;
    format._colorBits = bind.colorBits;
    format._alphaBits = bind.alphaBits;
    format._depthBits = depthBits;
    format._stencilBits = 0;
    format._pixelAspectRatio = 1.0f;
    m_destination = vc->createRenderDestination(&format);
    if (m_destination < 0)
        return;
    if (bindFormat >= 0) {
        m_color_texture = vc->createTexture(width, height, bind.texture, KV_GFX_TEXTURE_SOURCE_BUFFER, 0, 1);
        if (m_color_texture >= 0) {
            vc->setTexture(m_color_texture, 0);
            m_owns_color_texture = true;
        }
    }
    attach();
    vc->clearRenderDestination(3);
    vc->setRenderDestination(m_saved_destination, KV_GFX_BUFFER_SELECT_BACK_BUFFER);
    if (m_color_texture >= 0) {
        const auto f = filter == 0 ? KV_GFX_TEXTURE_FILTER_NEAREST : KV_GFX_TEXTURE_FILTER_LINEAR;
        const auto w = wrap == 0 ? KV_GFX_TEXTURE_WRAP_CLAMP : KV_GFX_TEXTURE_WRAP_REPEAT;
        vc->setTextureMinificationFilter(m_color_texture, f);
        vc->setTextureMagnificationFilter(m_color_texture, f);
        vc->setTextureAddressingMode(m_color_texture, w, w);
    }
    m_valid = true;
}

void clRenderTexture::attach() {
    kvVisualContext* const vc = getVisualContext();
    int* const color = m_color_texture >= 0 ? &m_color_texture : nullptr;
    kvAGLEVisualContext* const agle = backEnd(vc);
    if (agle && (m_with_depth_texture || m_depth_texture >= 0))
        agle->setRenderDestination_AGLE(m_destination, color, &m_depth_texture,
                                        KV_GFX_BUFFER_SELECT_BACK_BUFFER);
    else
        vc->setRenderDestination(m_destination, color, KV_GFX_BUFFER_SELECT_BACK_BUFFER);
}

clRenderTexture::~clRenderTexture() {
    kvVisualContext* const vc = getVisualContext();
    if (!vc)
        return;
    if (m_destination >= 0)
        vc->deleteRenderDestination(m_destination);
    if (m_owns_color_texture && m_color_texture >= 0)
        vc->deleteTexture(m_color_texture);
}

void clRenderTexture::begin() {
    kvVisualContext* const vc = getVisualContext();
    if (!vc || !m_valid)
        return;
    m_saved_destination = vc->getCurrentRenderDestination();
    kvAGLEVisualContext* const agle = backEnd(vc);
    int* const color = m_color_texture >= 0 ? &m_color_texture : nullptr;
    if (agle && m_depth_texture >= 0)
        agle->setRenderDestination_AGLE(m_destination, color, &m_depth_texture,
                                        KV_GFX_BUFFER_SELECT_BACK_BUFFER);
    else
        vc->setRenderDestination(m_destination, color, KV_GFX_BUFFER_SELECT_BACK_BUFFER);
}

void clRenderTexture::end() {
    kvVisualContext* const vc = getVisualContext();
    if (!vc || !m_valid)
        return;
    vc->setRenderDestination(m_saved_destination, KV_GFX_BUFFER_SELECT_BACK_BUFFER);
}

kvVisualContext* clRenderTexture::getVisualContext() const {
    return m_parent ? m_parent->getVisualContext() : nullptr;
}

// ---- render buffer ---------------------------------------------------------------------

clRenderBuffer::clRenderBuffer(int width, int height, int colorBits, int alphaBits, int depthBits,
                               int stencilBits)
    : m_width(width), m_height(height) {
    m_context.adopt(static_cast<kvVisualContext*>(kvVisualContext::_instantiateFromPool(nullptr)));
    if (!m_context)
        return;
    kvRenderDestinationFormat format;
    format._type = KV_GFX_RENDERDESTINATION_DOUBLE_BUFFERED_VISUAL;
    format._width = width;
    format._height = height;
    format._colorBits = colorBits;
    format._alphaBits = alphaBits;
    format._depthBits = depthBits;
    format._stencilBits = stencilBits;
    format._pixelAspectRatio = 1.0f;
    m_context->createRenderDestination(&format);
}

clRenderBuffer::clRenderBuffer(clRenderBuffer* parent, int width, int height, int depthBits,
                               bool withDepthTexture, int depthTexture, int bindFormat, int filter, int wrap)
    : m_texture(new clRenderTexture(parent, width, height, depthBits, withDepthTexture, depthTexture,
                                    bindFormat, filter, wrap)),
      m_width(width), m_height(height) {}

clRenderBuffer::~clRenderBuffer() {
    delete m_texture;
    m_texture = nullptr;
    m_context = nullptr;
}

void clRenderBuffer::setupVideo(bool vsync) {
    if (!m_context)
        return;
    kvVideoFormat format;
    format._fullScreen = true;
    format._interlaced = true;
    format._format = 2;
    format._mode = 1;
    format._refreshRate = 59.94f;
    format._swapInterval = vsync ? 1 : 0;
    m_context->setVideoMode(&format);
}

void clRenderBuffer::begin(bool clearColor, bool clearDepth, bool) {
    const unsigned mask = (clearColor ? 1u : 0u) | (clearDepth ? 2u : 0u);
    if (m_texture) {
        m_texture->begin();
        if (mask != 0 && m_texture->isValid())
            if (kvVisualContext* vc = m_texture->getVisualContext())
                vc->clearRenderDestination(mask);
        return;
    }
    if (mask != 0 && m_context)
        m_context->clearRenderDestination(mask);
}

void clRenderBuffer::end() {
    if (m_texture)
        m_texture->end();
}

void clRenderBuffer::flush() {
    if (kvVisualContext* vc = getVisualContext())
        vc->flushDraw();
}

kvVisualContext* clRenderBuffer::getVisualContext() const {
    if (m_context)
        return m_context.get();
    return m_texture ? m_texture->getVisualContext() : nullptr;
}

void clRenderBuffer::setShotFolder(const char* folder) {
    shotFolder() = folder ? folder : "";
}

bool clRenderBuffer::saveImage(const char* name) {
    std::string path;
    if (name) {
        path.assign(name, strnlen(name, 1023));
    } else {
        std::string folder = shotFolder().empty() ? nsSettings::storePath("shots") : shotFolder();
        mkdir(folder.c_str(), 0700); // an existing folder is fine
        char numbered[32];
        std::snprintf(numbered, sizeof numbered, "k3v9_%03d.png", sm_shot_counter);
        path = folder + "/" + numbered;
    }
    ++sm_shot_counter;
    return m_context && nsRenderFile::savePicture(m_context.get(), path.c_str());
}

bool clRenderBuffer::saveImage2(const char* name) {
    if (!name || !m_context)
        return false;
    const std::string path(name, strnlen(name, 1023));
    return nsRenderFile::savePicture(m_context.get(), path.c_str());
}

// ---- pictures --------------------------------------------------------------------------

namespace nsRenderFile {

bool savePicture(kvVisualContext* context, const char* path) {
    if (!context || !path || !*path)
        return false;
    const int destination = context->getCurrentRenderDestination();
    int width = 0;
    int height = 0;
    context->getRenderDestinationSize(destination, &width, &height);
    if (width <= 0 || height <= 0)
        return false;
    Zuz::Core::kvSmartPointer<kvImage> image;
    image.adopt(static_cast<kvImage*>(kvImage::_instantiateFromPool(nullptr)));
    if (!image)
        return false;
    image->setWidth(width);
    image->setHeight(height);
    if (!context->copyRenderDestinationToMemory(destination, image.get(), 0, 0, width, height) ||
        !image->_pImage)
        return false;
    // The screen has no transparency: a picture of it is opaque whatever alpha the clear left.
    if (image->getPixelFormat() == KV_GFX_TEXTURE_FORMAT_RGBA_8888_32) {
        unsigned char* pixel = image->_pImage;
        for (std::size_t i = 0, n = std::size_t(width) * std::size_t(height); i < n; ++i, pixel += 4)
            pixel[3] = 255;
    }
    // A private name beside the target, so the rename stays on one file system.
    const std::string target(path);
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    std::string temporary = folder + (slash == std::string::npos ? "/" : "") + ".shot-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return false;
    ::close(fd);
    bool ok = image->saveAsPNG(temporary.c_str());
    if (ok) {
        const int again = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
        ok = again >= 0 && fsync(again) == 0;
        if (again >= 0)
            ::close(again);
    }
    if (ok)
        ok = std::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
        std::remove(temporary.c_str());
    return ok;
}

} // namespace nsRenderFile
