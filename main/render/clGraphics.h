#pragma once
// The game's one graphics object: it opens the window (an X11 window through EGL when a display is
// named, an offscreen EGL surface otherwise or in a headless run), owns the main render buffer with
// the render context behind it, the main render scene, the 2D layer's sprite manager and fader, and
// runs the fixed per-frame draw order. A screen that draws 3D content of its own installs a callback
// whose hooks run at fixed points of that order.
#include "main/render/clDrawPrimitive.h"
#include "main/render/clModelObject.h"
#include "main/render/clRenderBuffer.h"
#include "main/render/clRenderScene.h"

#include <cstdint>

namespace Zuz::Display {
class kvWindow;
}
namespace Zuz::Gfx {
class kvVisualContext;
}
class clSpriteManager;
class clFader;

namespace nsGraphics {

enum emQueryID : int { QUERY_ID_0 = 0 };

// The per-screen 3D hooks; all empty here.
class clCallback {
public:
    virtual ~clCallback() = default;
    virtual void traverse(Zuz::Gfx::kvVisualContext*) {}
    virtual void draw(Zuz::Gfx::kvVisualContext*) {}
    virtual void drawAfter(Zuz::Gfx::kvVisualContext*) {}
};

} // namespace nsGraphics

class clGraphics {
public:
    // Makes the object once (later calls return it); the back-buffer size and the vsync switch.
    static clGraphics* create(int width, int height, bool vsync);
    static clGraphics* getInstance() { return sm_instance; }
    // Ends the object (the application at exit, and tests).
    static void destroy();

    clGraphics(int width, int height, bool vsync);
    ~clGraphics();
    clGraphics(const clGraphics&) = delete;
    clGraphics& operator=(const clGraphics&) = delete;

    // True while the window is open and no close was asked for.
    bool exec();
    void requestClose() { m_close = true; }
    nsGraphics::clCallback* setCallback(nsGraphics::clCallback* callback);
    nsGraphics::clCallback* getCallback() const { return m_callback; }

    // The frame order: traverse (cull), beginDraw (clear, callback draw), drawFinal (main scene,
    // callback after-draw), endDraw (2D layer, swap, frame count + 1).
    void traverse();
    void beginDraw();
    void drawFinal();
    void endDraw();
    // The end-of-screen wait: at least 1/60 s after the previous one (monotonic clock); at once with
    // vsync on or in a headless run.
    void sync();

    void setClearColor(float red, float green, float blue, float alpha);
    void setMultiSample(bool) {}
    void sampleRenderStatus();
    std::uint32_t getVideoMemory() const { return m_video_memory; }
    std::uint32_t getFreeVideoMemory() const { return m_free_video_memory; }
    std::uint32_t getDrawCount() const { return m_draw_count; }
    std::uint32_t getStateChangeCount() const { return m_state_change_count; }
    float getDrawTime() const { return m_draw_time; }
    float getGpuFinishedTime(nsGraphics::emQueryID) const { return 0.0f; }
    bool saveImage(const char* name) { return m_buffer && m_buffer->saveImage(name); }
    bool saveImage2(const char* name) { return m_buffer && m_buffer->saveImage2(name); }
    void reinit();
    void dumpMetaInstance() {}

    clRenderBuffer* getRenderBuffer() const { return m_buffer; }
    clRenderScene* getRenderScene() const { return m_scene; }
    clSpriteManager* getSpriteManager() const { return m_sprites; }
    clFader* getFader() const { return m_fader; }
    Zuz::Display::kvWindow* getWindow() const { return m_window; }
    void setBufferClear(bool color, bool depth) {
        m_clear_color = color;
        m_clear_depth = depth;
    }
    void setClearColor(bool on) { m_clear_color = on; }
    void setClearDepth(bool on) { m_clear_depth = on; }
    bool isClearColor() const { return m_clear_color; }
    bool isClearDepth() const { return m_clear_depth; }
    // The animation clock of every render scene: frames drawn so far.
    std::uint32_t getFrameCount() const { return m_frame_count; }
    // Whether the render context opened (false: nothing is drawn, the frames still count).
    bool isDrawable() const { return m_drawable; }
    bool isVsync() const { return m_vsync; }

    bool m_close = false; // a close was asked for (exec() then fails)

private:
    static inline clGraphics* sm_instance = nullptr;

    Zuz::Display::kvWindow* m_window = nullptr;
    bool m_vsync = false;
    clRenderBuffer* m_buffer = nullptr;
    clRenderScene* m_scene = nullptr;
    clSpriteManager* m_sprites = nullptr;
    clFader* m_fader = nullptr;
    nsGraphics::clCallback* m_callback = nullptr;
    bool m_drawing = false;
    std::uint32_t m_video_memory = 0;
    std::uint32_t m_free_video_memory = 0;
    std::uint32_t m_draw_count = 0;
    std::uint32_t m_state_change_count = 0;
    float m_draw_time = 0.0f;
    bool m_clear_color = true;
    bool m_clear_depth = true;
    std::uint32_t m_frame_count = 0;
    bool m_drawable = false;
};

// Least form of the on-screen debug text.
class clDebugText {
public:
    static clDebugText* create(Zuz::Gfx::kvVisualContext* context, int entries);
    int m_entries = 0;
};
