#pragma once
// A place the game draws into: the window's double-buffered picture, with a render context of its
// own, or an off-screen picture drawn through a parent buffer's context into a render texture whose
// colour and depth can then be used as textures. A window buffer also reads its picture back into a
// PNG file.
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvVisualContext.h"

class clRenderBuffer;

class clRenderTexture {
public:
    // Parent, size, depth bits, whether to make a depth texture, a depth texture to use (-1: none),
    // bind format (-1 depth only, 0 RGB 24, 1 RGBA 32, 2 RGBA 5551), filter (0 nearest, 1 linear),
    // wrap (0 clamp, 1 repeat). An argument outside its table leaves the texture unusable
    // (isValid() false).
    clRenderTexture(clRenderBuffer* parent, int width, int height, int depthBits, bool withDepthTexture,
                    int depthTexture, int bindFormat, int filter, int wrap);
    ~clRenderTexture();
    clRenderTexture(const clRenderTexture&) = delete;
    clRenderTexture& operator=(const clRenderTexture&) = delete;

    void begin();
    void end();
    Zuz::Gfx::kvVisualContext* getVisualContext() const;
    void setDepthTextureHandle(int handle) { m_depth_texture = handle; }

    int getTextureHandle() const { return m_color_texture; }
    int getDepthTextureHandle() const { return m_depth_texture; }
    int getRenderDestination() const { return m_destination; }
    bool isValid() const { return m_valid; }

private:
    void attach();

    bool m_with_depth_texture = false;
    clRenderBuffer* m_parent = nullptr;
    int m_saved_destination = -1;
    int m_destination = -1;
    int m_color_texture = -1;
    int m_depth_texture = -1;
    bool m_owns_color_texture = false;
    bool m_valid = false;
};

class clRenderBuffer {
public:
    // The window buffer: its own render context and a double-buffered destination of this format.
    clRenderBuffer(int width, int height, int colorBits, int alphaBits, int depthBits, int stencilBits);
    // An off-screen buffer drawn through the parent's context (arguments as clRenderTexture's).
    clRenderBuffer(clRenderBuffer* parent, int width, int height, int depthBits, bool withDepthTexture,
                   int depthTexture, int bindFormat, int filter, int wrap);
    ~clRenderBuffer();
    clRenderBuffer(const clRenderBuffer&) = delete;
    clRenderBuffer& operator=(const clRenderBuffer&) = delete;

    // Swap interval 1 with vsync, else 0; refresh 59.94 Hz (window buffers only).
    void setupVideo(bool vsync);
    // Starts drawing into the buffer, clearing colour and depth as asked (the third flag is unused).
    void begin(bool clearColor, bool clearDepth, bool unused);
    // The previous destination becomes current again (off-screen buffers).
    void end();
    void end2() { end(); }
    void flush();

    // Its own context, or the parent's, followed up to a window buffer.
    Zuz::Gfx::kvVisualContext* getVisualContext() const;
    int getTextureHandle() const { return m_texture ? m_texture->getTextureHandle() : -1; }
    int getDepthTextureHandle() const { return m_texture ? m_texture->getDepthTextureHandle() : -1; }
    void setDepthTextureHandle(int handle) {
        if (m_texture)
            m_texture->setDepthTextureHandle(handle);
    }
    clRenderTexture* getRenderTexture() const { return m_texture; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }

    // The current picture as a PNG file. A null name gives the next numbered shot
    // ("k3v9_NNN.png" in the store root's shot folder); the number moves on after every
    // saveImage, named or not. False when nothing could be read or written.
    bool saveImage(const char* name);
    // The same under the given name; the numbering is left alone.
    bool saveImage2(const char* name);

    // Where numbered shots go (the store root's "shots" folder unless set).
    static void setShotFolder(const char* folder);
    static int getShotCounter() { return sm_shot_counter; }

private:
    Zuz::Core::kvSmartPointer<Zuz::Gfx::kvVisualContext> m_context;
    clRenderTexture* m_texture = nullptr;
    int m_width = 0;
    int m_height = 0;

    static inline int sm_shot_counter = 0;
};

namespace nsRenderFile {
// Writes the picture of the context's current destination to `path` as an upright PNG, through a
// private temporary file in the same folder that is flushed and renamed over `path`, so a reader
// never sees a torn file. False (and no file left behind) on any failure.
bool savePicture(Zuz::Gfx::kvVisualContext* context, const char* path);
} // namespace nsRenderFile
