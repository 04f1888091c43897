#pragma once
// A render buffer paired with a render scene and a camera of its own; it knows whether it culls the
// scene, whether it begins and ends the buffer, and what it clears.
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec4f.h"

class clRenderBuffer;
class clRenderScene;
class clModelObject;
class clModelObjectClone;
class clLightObject;
class clFogObject;

class clRenderView {
public:
    clRenderView(clRenderBuffer* buffer, bool ownsBuffer, clRenderScene* scene, bool traverseActive);
    ~clRenderView() {}

    void traverseBegin();
    void traverseEnd();
    void beginDraw();
    void draw();
    void endDraw();

    void setActive(bool draw, bool traverse) {
        m_draw_active = draw;
        m_traverse_active = traverse;
    }
    void setBufferClear(bool color, bool depth) {
        m_clear_color = color;
        m_clear_depth = depth;
    }
    void setProjectionMatrix(const Zuz::Math::kvMatrix44f& m) { m_projection = m; }
    const Zuz::Math::kvMatrix44f& getProjectionMatrix() const { return m_projection; }
    void setViewMatrix(const Zuz::Math::kvMatrix44f& m) { m_view = m; }
    const Zuz::Math::kvMatrix44f& getViewMatrix() const { return m_view; }

    void link(clModelObject* model, int layer);
    void unlink(clModelObject* model, int layer);
    void link(clModelObjectClone* clone);
    void unlink(clModelObjectClone* clone);
    void link(clLightObject* lights, int layer);
    void unlink(clLightObject* lights, int layer);
    void setLightStatus(bool on, int layer);
    void setAmbientColor(const Zuz::Math::kvVec4f& color, int layer);
    void setMaterialDiffuseColor(const Zuz::Math::kvVec4f& color, int layer);
    void setMaterialAmbientColor(const Zuz::Math::kvVec4f& color, int layer);
    void setFogStatus(bool on, int layer);
    void setFogParam(const clFogObject& fog, int layer);

    int getTextureHandle() const;
    int getDepthTextureHandle() const;
    clRenderBuffer* getRenderBuffer() const { return m_buffer; }
    clRenderScene* getRenderScene() const { return m_scene; }
    bool isDrawActive() const { return m_draw_active; }
    bool isTraverseActive() const { return m_traverse_active; }
    bool isClearColor() const { return m_clear_color; }
    bool isClearDepth() const { return m_clear_depth; }

private:
    bool ready() const { return m_buffer && m_scene; }

    clRenderBuffer* m_buffer;
    clRenderScene* m_scene;
    bool m_draw_active = true;
    bool m_traverse_active;
    bool m_clear_color = true;
    bool m_clear_depth = true;
    Zuz::Math::kvMatrix44f m_projection;
    Zuz::Math::kvMatrix44f m_view;
};
