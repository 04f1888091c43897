#include "main/render/clGraphics.h"

#include "main/sprite/clFader.h"
#include "main/sprite/clSpriteManager.h"
#include "main/util/system/nsSettings.h"

#include <png.h>
#include <time.h>

#include <cstdio>
#include <vector>

namespace {

double monotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// A black RGB picture of the given size as a PNG file.
bool writeBlackPng(const char* name, int width, int height) {
    if (width <= 0 || height <= 0)
        return false;
    const std::vector<png_byte> row(static_cast<std::size_t>(width) * 3, 0);
    FILE* f = std::fopen(name, "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y)
            png_write_row(png, row.data());
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    return std::fclose(f) == 0 && ok;
}

} // namespace

clGraphics* clGraphics::create(int width, int height, bool vsync) {
    if (!sm_instance) {
        sm_instance = new clGraphics;
        sm_instance->m_width = width > 0 ? width : 640;
        sm_instance->m_height = height > 0 ? height : 480;
        sm_instance->m_vsync = vsync;
        // The main 2D layer every screen draws into, open for the first frame.
        sm_instance->m_sprite = new clSpriteManager(512);
        sm_instance->m_sprite->begin();
        clSpriteManager::setMain(sm_instance->m_sprite);
    }
    return sm_instance;
}

void clGraphics::destroy() {
    if (sm_instance)
        delete sm_instance->m_sprite;
    delete sm_instance;
    sm_instance = nullptr;
}

bool clGraphics::exec() {
    return !m_close;
}

void clGraphics::traverse() {}

void clGraphics::beginDraw() {}

void clGraphics::drawFinal() {}

void clGraphics::endDraw() {
    // The full-screen fade over everything the screens queued, then the main 2D layer.
    clFader::screen()->update();
    clFader::screen()->draw();
    m_sprite->end();
    m_sprite->draw(nullptr);
    m_sprite->begin();
    ++m_frames;
}

void clGraphics::sync() {
    if (nsSettings::headless())
        return;
    const double period = 1.0 / 60.0;
    double now = monotonicSeconds();
    const double until = m_last_sync + period;
    if (m_last_sync > 0.0 && now < until) {
        const double wait = until - now;
        timespec ts{static_cast<time_t>(wait),
                    static_cast<long>((wait - static_cast<double>(static_cast<time_t>(wait))) * 1e9)};
        nanosleep(&ts, nullptr);
        now = monotonicSeconds();
    }
    m_last_sync = now;
}

bool clGraphics::saveImage(const char* name) {
    char numbered[32];
    if (!name) {
        std::snprintf(numbered, sizeof numbered, "k3v9_%03d.png", m_shots % 1000);
        name = numbered;
    }
    ++m_shots;
    return saveImage2(name);
}

bool clGraphics::saveImage2(const char* name) {
    if (!name)
        return false;
    m_last_image = name;
    return writeBlackPng(name, m_width, m_height);
}

clDebugText* clDebugText::create(Zuz::Gfx::kvVisualContext*, int entries) {
    auto* text = new clDebugText;
    text->m_entries = entries;
    return text;
}
