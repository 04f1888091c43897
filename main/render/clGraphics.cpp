#include "main/render/clGraphics.h"

#include "engine/agle/kvAGLEPlatform.h"
#include "engine/agle/kvAGLEVisualContext.h"
#include "engine/display/kvDisplayLibrary.h"
#include "engine/display/kvEventProducer.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvGfxPlatform.h"
#include "engine/gfx/kvImage.h"
#include "engine/gfx/kvImageFiles.h"
#include "main/render/ext/libQuilletRuntime.h"
#include "main/sprite/clFader.h"
#include "main/sprite/clImageResourceManager.h"
#include "main/sprite/clSpriteManager.h"
#include "main/sprite/nsSpriteContext.h"
#include "main/util/system/nsSettings.h"
#include "platform/adm/adm.h"

#include <time.h>

#include <cmath>
#include <cstdio>

using namespace Zuz;
using Zuz::Gfx::kvAGLEVisualContext;
using Zuz::Gfx::kvVisualContext;

namespace {

kvAGLEVisualContext* backEnd(kvVisualContext* vc) {
    if (vc && vc->isOfType(kvAGLEVisualContext::getClassMetaSafe()))
        return static_cast<kvAGLEVisualContext*>(vc);
    return nullptr;
}

double monotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The time of the previous sync, -1 before the first.
double gLastSync = -1.0;

// The render context the 2D layer draws on and loads its textures into.
Zuz::Gfx::kvVisualContext* mainContext() {
    clGraphics* const g = clGraphics::getInstance();
    return g && g->getRenderBuffer() ? g->getRenderBuffer()->getVisualContext() : nullptr;
}

} // namespace

clGraphics* clGraphics::create(int width, int height, bool vsync) {
    if (!sm_instance) {
        // The OpenGL back end is this program's graphics platform.
        if (!Gfx::kvGetGfxPlatform().visualContext)
            Gfx::kvAGLEInstallPlatform();
        libKVGfx_arkRegister();
        libKVDisplay_arkRegister();
        if (nsSettings::headless())
            admSetSurfaceKind(AdmSurfaceKind::Offscreen);
        new clGraphics(width > 0 ? width : 640, height > 0 ? height : 480, vsync);
    }
    return sm_instance;
}

void clGraphics::destroy() {
    delete sm_instance;
    sm_instance = nullptr;
}

clGraphics::clGraphics(int width, int height, bool vsync) : m_vsync(vsync) {
    sm_instance = this;
    m_window = static_cast<Display::kvWindow*>(Display::kvWindow::_instantiateFromPool(nullptr));
    m_buffer = new clRenderBuffer(width, height, 24, 0, 16, 0);
    m_buffer->setupVideo(vsync);
    kvVisualContext* const vc = m_buffer->getVisualContext();
    if (m_window && vc) {
        m_window->setVisualContext(vc);
        m_window->open("K3V9", width, height);
    }
    kvAGLEVisualContext* const agle = backEnd(vc);
    m_drawable = agle && agle->_contextOpen;
    if (!m_drawable)
        std::fprintf(stderr,
                     "[clGraphics] no render context could be opened (no EGL display): nothing is drawn\n");
    if (vc)
        vc->setClearColor(Math::kvVec4f(0, 0, 0, 0));
    m_scene = new clRenderScene;
    libQuilletRuntime_arkRegister();
    if (agle) {
        agle->setTextureMaxAnisotropy_AGLE(0);
        agle->setTextureLodBias_AGLE(0.0f);
    }
    if (vc) {
        vc->setSceneAmbient(Math::kvVec4f(0, 0, 0, 1));
        vc->setClearStencil(0);
    }
    Gfx::kvImage::addFileType("png", Gfx::kvPngLoader::getClassMetaSafe());
    Gfx::kvImage::addFileType("tga", Gfx::kvTgaLoader::getClassMetaSafe());
    m_sprites = new clSpriteManager(512);
    clSpriteManager::setMain(m_sprites);
    nsSpriteContext::setSource(mainContext);
    m_sprites->begin(); // open for the first frame
    m_fader = new clFader(m_sprites);
    clFader::setScreen(m_fader);
    if (agle) {
        agle->setTextureMaxAnisotropy_AGLE(4);
        agle->setTextureLodBias_AGLE(-1.5f);
    }
}

clGraphics::~clGraphics() {
    clFader::setScreen(nullptr);
    delete m_fader;
    m_fader = nullptr;
    std::printf("sprite\n");
    delete m_sprites;
    m_sprites = nullptr;
    nsSpriteContext::setSource(nullptr);
    std::printf("scene\n");
    delete m_scene;
    m_scene = nullptr;
    std::printf("close\n");
    if (m_window)
        m_window->close();
    std::printf("buffer\n");
    delete m_buffer;
    m_buffer = nullptr;
    std::printf("finish\n");
    std::fflush(stdout);
    if (m_window)
        m_window->release();
    m_window = nullptr;
    if (sm_instance == this)
        sm_instance = nullptr;
}

bool clGraphics::exec() {
    if (admCloseRequested()) // the window's close button
        m_close = true;
    return m_window && m_window->isOpen() && !m_close;
}

nsGraphics::clCallback* clGraphics::setCallback(nsGraphics::clCallback* callback) {
    nsGraphics::clCallback* const previous = m_callback;
    m_callback = callback;
    return previous;
}

void clGraphics::traverse() {
    kvVisualContext* const vc = m_buffer->getVisualContext();
    if (m_callback)
        m_callback->traverse(vc);
    m_scene->begin();
    m_scene->end(vc);
}

void clGraphics::beginDraw() {
    kvVisualContext* const vc = m_buffer->getVisualContext();
    m_drawing = m_drawable && vc && vc->beginDraw();
    if (!m_drawing) {
        if (m_drawable)
            std::printf("error visualc context begin draw\n");
        return;
    }
    m_buffer->begin(m_clear_color, m_clear_depth, false);
    if (m_callback)
        m_callback->draw(vc);
}

void clGraphics::drawFinal() {
    if (!m_drawing)
        return;
    kvVisualContext* const vc = m_buffer->getVisualContext();
    m_scene->draw(vc);
    if (m_callback)
        m_callback->drawAfter(vc);
}

void clGraphics::endDraw() {
    if (!m_drawing) {
        // Without a render context the frames still count, so time runs as in a drawn run.
        if (!m_drawable) {
            // The 2D list is closed and opened again as in a drawn frame, so that it never fills up.
            m_fader->update();
            m_fader->draw();
            m_sprites->end();
            m_sprites->begin();
            ++m_frame_count;
        }
        return;
    }
    kvVisualContext* const vc = m_buffer->getVisualContext();
    m_buffer->end();
    m_fader->update();
    m_fader->draw();
    m_sprites->end();
    m_sprites->draw(vc);
    vc->endDraw();
    m_drawing = false;
    m_sprites->begin();
    ++m_frame_count;
}

void clGraphics::sync() {
    if (m_vsync || nsSettings::headless())
        return;
    // The monotonic clock: a clock set by the test mode cannot stretch or skip the wait.
    constexpr double kPeriod = 0.016666666666666666;
    double now = monotonicSeconds();
    if (gLastSync >= 0.0) {
        const double until = gLastSync + kPeriod;
        while (now < until) {
            const double wait = until - now;
            timespec ts{static_cast<time_t>(wait),
                        static_cast<long>((wait - static_cast<double>(static_cast<time_t>(wait))) * 1e9)};
            nanosleep(&ts, nullptr);
            now = monotonicSeconds();
        }
    }
    gLastSync = now;
}

void clGraphics::setClearColor(float red, float green, float blue, float alpha) {
    if (kvVisualContext* vc = m_buffer->getVisualContext())
        vc->setClearColor(Math::kvVec4f(red, green, blue, alpha));
}

void clGraphics::sampleRenderStatus() {
    kvVisualContext* const vc = m_buffer->getVisualContext();
    if (!vc)
        return;
    vc->getStatistic();
    auto sample = [vc](Gfx::KV_GFX_STATISTIC s, std::uint32_t& into) {
        if (!vc->getStatisticCapability(s))
            return;
        const float v = vc->getStatisticValue(s);
        into = std::isfinite(v) && v >= 0.0f && v < 4294967040.0f ? static_cast<std::uint32_t>(v) : 0u;
    };
    sample(Gfx::KV_GFX_STATISTIC_TEXMEM_SIZE, m_video_memory);
    sample(Gfx::KV_GFX_STATISTIC_TEXMEMFREE_SIZE, m_free_video_memory);
    sample(Gfx::KV_GFX_STATISTIC_DRAW_CALL_COUNT, m_draw_count);
    sample(Gfx::KV_GFX_STATISTIC_STATE_CHANGE_COUNT, m_state_change_count);
    if (vc->getStatisticCapability(Gfx::KV_GFX_STATISTIC_DRAWING_TIME))
        m_draw_time = vc->getStatisticValue(Gfx::KV_GFX_STATISTIC_DRAWING_TIME);
}

void clGraphics::reinit() {
    if (!m_scene)
        return;
    delete m_scene;
    m_scene = new clRenderScene;
}

clDebugText* clDebugText::create(Zuz::Gfx::kvVisualContext*, int entries) {
    auto* text = new clDebugText;
    text->m_entries = entries;
    return text;
}
