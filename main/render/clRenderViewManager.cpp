#include "main/render/clRenderViewManager.h"

#include "main/render/clGraphics.h"
#include "main/render/clRenderBuffer.h"
#include "main/render/clRenderScene.h"
#include "main/render/nsScreenDefault.h"

#include <stdexcept>

int clRenderViewManager::create(const nsRenderViewManager::clViewParam* table, int count) {
    if (!sm_instance)
        new clRenderViewManager(table, count);
    return 1;
}

void clRenderViewManager::destroy() {
    delete sm_instance;
    sm_instance = nullptr;
}

clRenderViewManager::clRenderViewManager(const nsRenderViewManager::clViewParam* table, int count) {
    sm_instance = this;
    if (!table || count <= 0)
        return;
    clGraphics* const graphics = clGraphics::getInstance();
    clRenderBuffer* const main = graphics ? graphics->getRenderBuffer() : nullptr;
    const int width = static_cast<int>(nsScreenDefault::BACKBUFFER_XSIZE);
    const int height = static_cast<int>(nsScreenDefault::BACKBUFFER_YSIZE);
    m_records.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const nsRenderViewManager::clViewParam& p = table[i];
        // A source must name an earlier entry; anything else counts as none.
        auto earlier = [i](int source) { return source >= 0 && source < i; };
        stRecord r;
        r.m_view = p.m_view;
        r.m_mask = p.m_view >= 0 && p.m_view < 32 ? 1u << p.m_view : 0u;
        r.m_mode = p.m_buffer_mode;
        clRenderBuffer* buffer = nullptr;
        if (earlier(p.m_buffer_source)) {
            buffer = m_records[static_cast<std::size_t>(p.m_buffer_source)].m_render_view->getRenderBuffer();
        } else if (!p.m_own_buffer) {
            buffer = main;
        } else {
            const bool shares = earlier(p.m_depth_source);
            const int depth = shares ? m_records[static_cast<std::size_t>(p.m_depth_source)]
                                           .m_render_view->getDepthTextureHandle()
                                     : -1;
            buffer = new clRenderBuffer(main, width, height, 16, !shares, depth, 1, 1, 0);
            r.m_owns_buffer = true;
            r.m_buffer = buffer;
        }
        clRenderScene* scene = nullptr;
        if (earlier(p.m_scene_source)) {
            scene = m_records[static_cast<std::size_t>(p.m_scene_source)].m_render_view->getRenderScene();
        } else {
            scene = new clRenderScene;
            r.m_owns_scene = true;
            r.m_scene = scene;
        }
        r.m_render_view = new clRenderView(buffer, r.m_owns_buffer, scene, r.m_owns_scene);
        r.m_render_view->setBufferClear(p.m_buffer_mode <= 1, true);
        m_records.push_back(r);
    }
}

clRenderViewManager::~clRenderViewManager() {
    while (!m_records.empty()) {
        stRecord& r = m_records.back();
        delete r.m_render_view;
        delete r.m_buffer;
        delete r.m_scene;
        m_records.pop_back();
    }
    if (sm_instance == this)
        sm_instance = nullptr;
}

void clRenderViewManager::traverse() {
    for (stRecord& r : m_records) {
        r.m_render_view->traverseBegin();
        r.m_render_view->traverseEnd();
    }
}

void clRenderViewManager::draw() {
    for (stRecord& r : m_records) {
        clRenderView& v = *r.m_render_view;
        switch (r.m_mode) {
        case 0:
            v.beginDraw();
            v.draw();
            v.endDraw();
            break;
        case 1:
            v.beginDraw();
            v.draw();
            break;
        case 2:
            v.draw();
            v.endDraw();
            break;
        default:
            v.draw();
            break;
        }
    }
}

void clRenderViewManager::setProjectionMatrix(unsigned mask, const Zuz::Math::kvMatrix44f& m) {
    masked(mask, [&m](clRenderView& v) { v.setProjectionMatrix(m); });
}
void clRenderViewManager::setViewMatrix(unsigned mask, const Zuz::Math::kvMatrix44f& m) {
    masked(mask, [&m](clRenderView& v) { v.setViewMatrix(m); });
}
void clRenderViewManager::link(unsigned mask, clModelObject* model, int layer) {
    masked(mask, [=](clRenderView& v) { v.link(model, layer); });
}
void clRenderViewManager::link(unsigned mask, clModelObjectClone* clone) {
    masked(mask, [=](clRenderView& v) { v.link(clone); });
}
void clRenderViewManager::link(unsigned mask, clLightObject* lights, int layer) {
    masked(mask, [=](clRenderView& v) { v.link(lights, layer); });
}
void clRenderViewManager::setLightStatus(unsigned mask, bool on, int layer) {
    masked(mask, [=](clRenderView& v) { v.setLightStatus(on, layer); });
}
void clRenderViewManager::setMaterialDiffuseColor(unsigned mask, const Zuz::Math::kvVec4f& color, int layer) {
    masked(mask, [&](clRenderView& v) { v.setMaterialDiffuseColor(color, layer); });
}
void clRenderViewManager::setMaterialAmbientColor(unsigned mask, const Zuz::Math::kvVec4f& color, int layer) {
    masked(mask, [&](clRenderView& v) { v.setMaterialAmbientColor(color, layer); });
}
void clRenderViewManager::setAmbientColor(unsigned mask, const Zuz::Math::kvVec4f& color, int layer) {
    masked(mask, [&](clRenderView& v) { v.setAmbientColor(color, layer); });
}
void clRenderViewManager::setFogStatus(unsigned mask, bool on, int layer) {
    masked(mask, [=](clRenderView& v) { v.setFogStatus(on, layer); });
}
void clRenderViewManager::setFogParam(unsigned mask, const clFogObject& fog, int layer) {
    masked(mask, [&](clRenderView& v) { v.setFogParam(fog, layer); });
}
void clRenderViewManager::unlink(clModelObject* model, int layer) {
    everyView([=](clRenderView& v) { v.unlink(model, layer); });
}
void clRenderViewManager::unlink(clModelObjectClone* clone) {
    everyView([=](clRenderView& v) { v.unlink(clone); });
}
void clRenderViewManager::unlink(clLightObject* lights, int layer) {
    everyView([=](clRenderView& v) { v.unlink(lights, layer); });
}

clRenderView* clRenderViewManager::getView(int index) const {
    if (index < 0 || index >= getViewCount())
        throw std::out_of_range("clRenderViewManager: view index outside the table");
    return m_records[static_cast<std::size_t>(index)].m_render_view;
}

clRenderScene* clRenderViewManager::getScene(int index) const {
    if (index < 0 || index >= getViewCount())
        throw std::out_of_range("clRenderViewManager: view index outside the table");
    return m_records[static_cast<std::size_t>(index)].m_scene;
}

int clRenderViewManager::getOwnedBufferCount() const {
    int n = 0;
    for (const stRecord& r : m_records)
        n += r.m_owns_buffer ? 1 : 0;
    return n;
}
