#pragma once
// Least form of the game's graphics object: it keeps the back-buffer size and
// the switches it was made with, paces the end of a screen to the display's
// sixtieth of a second, and saves the picture it has (black: nothing is drawn
// yet) as a PNG file. The window, the render context and the draw order come
// with the render layer itself.
#include "main/render/clDrawPrimitive.h"

#include <cstddef>
#include <string>

namespace Zuz::Display {
class kvWindow;
}
namespace Zuz::Gfx {
class kvVisualContext;
}

class clRenderScene {};
class clSpriteManager;

class clRenderBuffer {
public:
    Zuz::Gfx::kvVisualContext* getVisualContext() const { return nullptr; }
    void flush() { ++m_flushes; }
    int m_flushes = 0;
};

class clGraphics {
public:
    // Makes the graphics object with its back-buffer size and vertical sync.
    static clGraphics* create(int width, int height, bool vsync);
    static clGraphics* getInstance() { return sm_instance; }
    static void destroy();

    // True while the window lives and no close was asked for.
    bool exec();
    void traverse();
    void beginDraw();
    void drawFinal();
    void endDraw();
    // Waits until a sixtieth of a second has passed since its previous call
    // (not in a headless run, which has no display to keep pace with).
    void sync();
    std::size_t getVideoMemory() const { return 0; }
    std::size_t getFreeVideoMemory() const { return 0; }
    // The main render buffer as a PNG; a null name gives the next numbered name.
    bool saveImage(const char* name);
    // The current picture as a PNG under the given name (main thread only).
    bool saveImage2(const char* name);

    clRenderBuffer* getRenderBuffer() { return &m_buffer; }
    clRenderScene* getRenderScene() { return &m_scene; }
    // The main 2D layer (512 entries), drawn at the end of every frame.
    clSpriteManager* getSpriteManager() const { return m_sprite; }
    Zuz::Display::kvWindow* getWindow() const { return nullptr; }

    // The colour and depth clears at the beginning of a frame.
    void setClearColor(bool on) { m_clear_color = on; }
    void setClearDepth(bool on) { m_clear_depth = on; }
    bool isClearColor() const { return m_clear_color; }
    bool isClearDepth() const { return m_clear_depth; }

    int m_width = 640;
    int m_height = 480;
    bool m_vsync = false;
    bool m_clear_color = true;
    bool m_clear_depth = true;
    bool m_close = false; // a close was asked for (exec() then fails)
    int m_frames = 0;
    int m_shots = 0;
    std::string m_last_image;

private:
    clGraphics() = default;
    static inline clGraphics* sm_instance = nullptr;

    clSpriteManager* m_sprite = nullptr;
    clRenderBuffer m_buffer;
    clRenderScene m_scene;
    double m_last_sync = 0.0;
};

// Least form of the loaded scene models: frees what was released this frame.
class clModelObject {
public:
    static void freeList() { ++sm_frees; }
    static void setExecZub(bool on) { sm_exec_zub = on; }
    static inline int sm_frees = 0;
    static inline bool sm_exec_zub = false;
};

// Least form of the on-screen debug text.
class clDebugText {
public:
    static clDebugText* create(Zuz::Gfx::kvVisualContext* context, int entries);
    int m_entries = 0;
};
