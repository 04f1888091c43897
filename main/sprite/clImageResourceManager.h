#pragma once
// Least form of the sprite image table: it knows the compiled-in list of
// picture files and counts the loads and releases asked of it; it loads no
// picture yet.
#include "tables/sprite/ImageTables.h"

class clImageResourceManager {
public:
    using stFileData = nsImage::stFileData;

    static void create(const stFileData* files, int count);
    static clImageResourceManager* getInstance() { return sm_instance; }
    static void destroy();
    // Loads queued images and performs queued releases (once per frame and before each screen).
    static void update();
    // Frees every loaded image.
    static void freeAll(bool all, bool now);

    const stFileData* m_files = nullptr;
    int m_count = 0;
    int m_updates = 0;
    int m_frees = 0;

private:
    static inline clImageResourceManager* sm_instance = nullptr;
};

namespace Zuz::Gfx {
class kvVisualContext;
}

// Least form of the per-frame sprite draw lists: the graphics object owns one (512 entries), opens
// each frame's list, closes it and draws it over the 3D picture.
class clSpriteManager {
public:
    explicit clSpriteManager(int capacity = 512) : m_capacity(capacity) {}
    void begin() { ++m_begins; }
    void end() { ++m_ends; }
    void draw(Zuz::Gfx::kvVisualContext*) { ++m_draws; }
    int m_capacity;
    int m_begins = 0;
    int m_ends = 0;
    int m_draws = 0;

    // Drops every queued draw entry.
    static void freeDrawEntry() { ++sm_frees; }
    static inline int sm_frees = 0;
};
