#pragma once
// A numbered set of views built from a table of view parameters and run in table order: every cull
// in one pass, every draw in a second, so several views can draw one after another into one buffer,
// share scenes, and off-screen buffers can share a depth texture. Screens address views by bit
// masks (bit 1 << view number).
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec4f.h"
#include "main/render/clRenderView.h"

#include <cstdint>
#include <vector>

namespace nsRenderViewManager {

struct clViewParam {
    int m_view;          // 0 to 31
    int m_buffer_source; // an earlier entry whose buffer this view draws into; negative: own-buffer flag
    int m_depth_source;  // an earlier entry whose depth texture the own off-screen buffer shares
    int m_scene_source;  // an earlier entry whose scene this view draws; negative: a new scene
    std::int16_t m_reserved16[2];
    std::uint8_t m_reserved8[4];
    bool m_own_buffer; // with a negative buffer source: a new off-screen buffer, else the main buffer
    int m_buffer_mode; // 0 begin+draw+end, 1 begin+draw, 2 draw+end, other: draw only
};

} // namespace nsRenderViewManager

class clRenderViewManager {
public:
    // Makes the manager from a table of `count` entries when none exists; 1 either way. An entry
    // whose sources do not name earlier entries draws with what it can get: the main buffer, a
    // depth texture of its own, a scene of its own.
    static int create(const nsRenderViewManager::clViewParam* table, int count);
    static clRenderViewManager* getInstance() { return sm_instance; }
    // Ends the manager (its owner does this) and clears the singleton.
    static void destroy();

    clRenderViewManager(const nsRenderViewManager::clViewParam* table, int count);
    ~clRenderViewManager();
    clRenderViewManager(const clRenderViewManager&) = delete;
    clRenderViewManager& operator=(const clRenderViewManager&) = delete;

    void traverse();
    void draw();

    void setProjectionMatrix(unsigned mask, const Zuz::Math::kvMatrix44f& m);
    void setViewMatrix(unsigned mask, const Zuz::Math::kvMatrix44f& m);
    void link(unsigned mask, clModelObject* model, int layer);
    void link(unsigned mask, clModelObjectClone* clone);
    void link(unsigned mask, clLightObject* lights, int layer);
    void setLightStatus(unsigned mask, bool on, int layer);
    void setMaterialDiffuseColor(unsigned mask, const Zuz::Math::kvVec4f& color, int layer);
    void setMaterialAmbientColor(unsigned mask, const Zuz::Math::kvVec4f& color, int layer);
    void setAmbientColor(unsigned mask, const Zuz::Math::kvVec4f& color, int layer);
    void setFogStatus(unsigned mask, bool on, int layer);
    void setFogParam(unsigned mask, const clFogObject& fog, int layer);
    void unlink(clModelObject* model, int layer);
    void unlink(clModelObjectClone* clone);
    void unlink(clLightObject* lights, int layer);

    // The view of a table index; std::out_of_range outside the table.
    clRenderView* getView(int index) const;
    // The scene that view owns, or null when it draws another view's scene.
    clRenderScene* getScene(int index) const;
    int getViewCount() const { return static_cast<int>(m_records.size()); }
    // Buffers the manager made (off-screen, owned).
    int getOwnedBufferCount() const;

private:
    struct stRecord {
        int m_view = 0;
        unsigned m_mask = 0;
        int m_mode = 0;
        bool m_owns_buffer = false;
        bool m_owns_scene = false;
        clRenderBuffer* m_buffer = nullptr;
        clRenderScene* m_scene = nullptr;
        clRenderView* m_render_view = nullptr;
    };
    template <class F> void masked(unsigned mask, F&& f) {
        for (stRecord& r : m_records)
            if (mask & r.m_mask)
                f(*r.m_render_view);
    }

    template <class F> void everyView(F&& f) {
        for (stRecord& r : m_records)
            f(*r.m_render_view);
    }

    std::vector<stRecord> m_records;
    static inline clRenderViewManager* sm_instance = nullptr;
};
