#pragma once
// One independently culled and drawn 3D scene: a root group with a fixed block of render state above
// four lit layers, a frustum-cull traversal that turns the graph into a sorted display list once per
// frame, and the scene's own projection and view matrices. Layer numbers 0 to 3 address one layer;
// a negative number addresses all four (in the order 0, 1, 2, 3).
#include "engine/attrs/kvLightAttr.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec4f.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvFrustCullTraversal.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvLightSet.h"

class clModelObject;
class clModelObjectClone;
class clLightObject;
class clFogObject;
class clPointSprite;

namespace Zuz::Gfx {
class kvVisualContext;
}

class clRenderScene {
public:
    // One lit layer.
    struct clSceneData {
        clSceneData();
        ~clSceneData();
        Zuz::Core::kvSmartPointer<Zuz::Sg::kvAttrSet> m_root;
        Zuz::Core::kvSmartPointer<Zuz::Sg::kvGroup> m_content;
        Zuz::Core::kvSmartPointer<Zuz::Attrs::kvLightingStateAttr> m_lighting;
        Zuz::Core::kvSmartPointer<Zuz::Sg::kvLightStateSet> m_light_states;
        Zuz::Core::kvSmartPointer<Zuz::Sg::kvLightSet> m_lights;
        Zuz::Core::kvSmartPointer<Zuz::Attrs::kvSceneAmbientColorAttr> m_ambient;
        Zuz::Core::kvSmartPointer<Zuz::Attrs::kvMaterialAttr> m_material;
        Zuz::Core::kvSmartPointer<Zuz::Attrs::kvFogAttr> m_fog;
        Zuz::Core::kvSmartPointer<Zuz::Attrs::kvFogStateAttr> m_fog_state;
    };

    clRenderScene();
    ~clRenderScene();
    clRenderScene(const clRenderScene&) = delete;
    clRenderScene& operator=(const clRenderScene&) = delete;

    // Frame operations: begin (clock, forget the output), end (cull), draw (replay, any number of
    // times until the next begin or reset).
    void begin();
    void end(Zuz::Gfx::kvVisualContext* unused);
    void draw(Zuz::Gfx::kvVisualContext* context);
    void reset();

    void link(clModelObject* model, int layer);
    void unlink(clModelObject* model, int layer);
    void link(clModelObjectClone* clone, int layer);
    void unlink(clModelObjectClone* clone, int layer);
    void link(Zuz::Sg::kvGroup* group, int layer);
    void unlink(Zuz::Sg::kvGroup* group, int layer);
    void link(Zuz::Sg::kvAttrSet* set, int layer);
    void unlink(Zuz::Sg::kvAttrSet* set, int layer);
    void link(clLightObject* lights, int layer);
    void link(clPointSprite* sprites, int layer);
    void unlink(clPointSprite* sprites, int layer);
    void unlink(clLightObject* lights, int layer);

    void setLightState(bool on, int layer);
    bool getLightState(int layer) const;
    void setAmbientColor(const Zuz::Math::kvVec4f& color, int layer);
    void setMaterialDiffuseColor(const Zuz::Math::kvVec4f& color, int layer);
    void setMaterialAmbientColor(const Zuz::Math::kvVec4f& color, int layer);
    void setFogStatus(bool on, int layer);
    void setFogParam(const clFogObject& fog, int layer);

    void setProjectionMatrix(const Zuz::Math::kvMatrix44f& m) { m_projection = m; }
    const Zuz::Math::kvMatrix44f& getProjectionMatrix() const { return m_projection; }
    void setViewMatrix(const Zuz::Math::kvMatrix44f& m) { m_view = m; }
    const Zuz::Math::kvMatrix44f& getViewMatrix() const { return m_view; }
    void setColorMask(bool red, bool green, bool blue, bool alpha);
    void setAlphaTestState(bool on) { m_alpha_test = on; }
    void setAlphaTestThresold(float threshold) { m_alpha_threshold = threshold; }
    void enableSorter(bool on);

    // Writes the scene's root group to a scene file; false when the write failed.
    bool saveKVB(const char* name);
    void dump() {}

    // The animation time of a frame count: frames x 16666668 ns in single precision.
    static long long frameTime(unsigned frames);

    // Tests and tools look at the graph and the traversal.
    Zuz::Sg::kvGroup* getRoot() const { return m_root.get(); }
    clSceneData* getLayer(int layer) const {
        return layer >= 0 && layer < kLayers ? m_layers[layer] : nullptr;
    }
    Zuz::Sg::kvFrustCullTraversal* getTraversal() const { return m_traversal.get(); }
    bool hasOutput() const { return m_has_output; }

    static constexpr int kLayers = 4;
    static inline int sm_alloc = 0;

private:
    template <class F> void eachLayer(int layer, F&& f) const {
        if (layer < 0) {
            for (clSceneData* data : m_layers)
                f(*data);
        } else if (layer < kLayers) {
            f(*m_layers[layer]);
        }
    }
    void linkNode(Zuz::Sg::kvNode* node, int layer);
    void unlinkNode(Zuz::Sg::kvNode* node, int layer);

    Zuz::Core::kvSmartPointer<Zuz::Sg::kvFrustCullTraversal> m_traversal;
    Zuz::Attrs::kvDisplayListAttr* m_output = nullptr;
    Zuz::Core::kvSmartPointer<Zuz::Sg::kvGroup> m_root;
    Zuz::Core::kvSmartPointer<Zuz::Attrs::kvProjectionMatrixAttr> m_projection_attr;
    Zuz::Core::kvSmartPointer<Zuz::Sg::kvAttrSet> m_state_set;
    Zuz::Core::kvSmartPointer<Zuz::Attrs::kvAlphaFunctionAttr> m_alpha_function;
    Zuz::Core::kvSmartPointer<Zuz::Attrs::kvAlphaStateAttr> m_alpha_state;
    Zuz::Core::kvSmartPointer<Zuz::Attrs::kvColorMaskAttr> m_color_mask;
    clSceneData* m_layers[kLayers] = {};
    Zuz::Math::kvMatrix44f m_projection;
    Zuz::Math::kvMatrix44f m_view;
    bool m_has_output = false;
    bool m_mask_red = true;
    bool m_mask_green = true;
    bool m_mask_blue = true;
    bool m_mask_alpha = true;
    bool m_alpha_test = true;
    float m_alpha_threshold = 0.0f;
};
