#include "main/render/clRenderView.h"

#include "main/render/clRenderBuffer.h"
#include "main/render/clRenderScene.h"
#include "main/render/nsScreenDefault.h"

clRenderView::clRenderView(clRenderBuffer* buffer, bool, clRenderScene* scene, bool traverseActive)
    : m_buffer(buffer), m_scene(scene), m_traverse_active(traverseActive),
      m_view(Zuz::Math::kvMatrix44f::identityMatrix) {
    m_projection.makePerspectiveProjectionRadians(
        0.7853982f, -3.14159265f / 180.0f,
        nsScreenDefault::BACKBUFFER_XSIZE / nsScreenDefault::BACKBUFFER_YSIZE, 0.1f, 3000.0f);
}

void clRenderView::traverseBegin() {
    if (!ready() || !m_traverse_active)
        return;
    m_scene->setProjectionMatrix(m_projection);
    m_scene->setViewMatrix(m_view);
}

void clRenderView::traverseEnd() {
    if (!ready() || !m_traverse_active)
        return;
    m_scene->begin();
    m_scene->end(m_buffer->getVisualContext());
}

void clRenderView::beginDraw() {
    if (ready() && m_draw_active)
        m_buffer->begin(m_clear_color, m_clear_depth, false);
}

void clRenderView::draw() {
    if (ready())
        m_scene->draw(m_buffer->getVisualContext());
}

void clRenderView::endDraw() {
    if (ready() && m_draw_active)
        m_buffer->end();
}

void clRenderView::link(clModelObject* model, int layer) {
    if (m_scene)
        m_scene->link(model, layer);
}
void clRenderView::unlink(clModelObject* model, int layer) {
    if (m_scene)
        m_scene->unlink(model, layer);
}
void clRenderView::link(clModelObjectClone* clone) {
    if (m_scene)
        m_scene->link(clone, 0);
}
void clRenderView::unlink(clModelObjectClone* clone) {
    if (m_scene)
        m_scene->unlink(clone, 0);
}
void clRenderView::link(clLightObject* lights, int layer) {
    if (m_scene)
        m_scene->link(lights, layer);
}
void clRenderView::unlink(clLightObject* lights, int layer) {
    if (m_scene)
        m_scene->unlink(lights, layer);
}
void clRenderView::setLightStatus(bool on, int layer) {
    if (m_scene)
        m_scene->setLightState(on, layer);
}
void clRenderView::setAmbientColor(const Zuz::Math::kvVec4f& color, int layer) {
    if (m_scene)
        m_scene->setAmbientColor(color, layer);
}
void clRenderView::setMaterialDiffuseColor(const Zuz::Math::kvVec4f& color, int layer) {
    if (m_scene)
        m_scene->setMaterialDiffuseColor(color, layer);
}
void clRenderView::setMaterialAmbientColor(const Zuz::Math::kvVec4f& color, int layer) {
    if (m_scene)
        m_scene->setMaterialAmbientColor(color, layer);
}
void clRenderView::setFogStatus(bool on, int layer) {
    if (m_scene)
        m_scene->setFogStatus(on, layer);
}
void clRenderView::setFogParam(const clFogObject& fog, int layer) {
    if (m_scene)
        m_scene->setFogParam(fog, layer);
}

int clRenderView::getTextureHandle() const {
    return m_buffer ? m_buffer->getTextureHandle() : -1;
}

int clRenderView::getDepthTextureHandle() const {
    return m_buffer ? m_buffer->getDepthTextureHandle() : -1;
}
