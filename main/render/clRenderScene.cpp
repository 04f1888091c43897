#include "main/render/clRenderScene.h"

#include "main/render/clPointSprite.h"

#include "engine/core/io/kvKVBFile.h"
#include "engine/sg/kvSceneInfo.h"
#include "engine/sg/kvSorter.h"
#include "engine/sg/kvTransform.h"
#include "main/render/clFogObject.h"
#include "main/render/clGraphics.h"
#include "main/render/clLightObject.h"
#include "main/render/clModelObject.h"
#include "main/render/clModelObjectClone.h"
#include "main/render/nsScreenDefault.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Math;
using namespace Zuz::Sg;

namespace {

template <class T> kvSmartPointer<T> made() {
    kvSmartPointer<T> p;
    p.adopt(T::_instantiate());
    return p;
}

kvAttrList* listOf(std::initializer_list<kvAttr*> attrs) {
    kvAttrList* list = kvAttrList::_instantiate();
    for (kvAttr* a : attrs)
        list->append(a);
    return list;
}

kvMatrix44f defaultProjection(float farPlane) {
    kvMatrix44f m;
    m.makePerspectiveProjectionRadians(0.7853982f, -3.14159265f / 180.0f,
                                       nsScreenDefault::BACKBUFFER_XSIZE / nsScreenDefault::BACKBUFFER_YSIZE,
                                       0.1f, farPlane);
    return m;
}

} // namespace

clRenderScene::clSceneData::clSceneData()
    : m_root(made<kvAttrSet>()), m_content(made<kvGroup>()), m_lighting(made<kvLightingStateAttr>()),
      m_light_states(made<kvLightStateSet>()), m_lights(made<kvLightSet>()),
      m_ambient(made<kvSceneAmbientColorAttr>()), m_material(made<kvMaterialAttr>()),
      m_fog(made<kvFogAttr>()), m_fog_state(made<kvFogStateAttr>()) {
    m_lighting->setState(true);
    m_ambient->set(kvVec4f(0, 0, 0, 1));
    m_material->setDiffuse(kvVec4f(1, 1, 1, 1));
    m_material->setAmbient(kvVec4f(0, 0, 0, 1));
    m_fog_state->setState(false);
    kvAttrList* attrs =
        listOf({m_lighting.get(), m_ambient.get(), m_material.get(), m_fog.get(), m_fog_state.get()});
    m_root->setAttrs(attrs);
    attrs->release();
    kvSmartPointer<kvLightStateAttrList> enables = made<kvLightStateAttrList>();
    m_light_states->setLightStateAttrs(enables.get());
    kvSmartPointer<kvLightList> lights = made<kvLightList>();
    kvSmartPointerAssign(m_lights->_lights, lights.get());
    m_light_states->appendChild(m_content.get());
    m_root->appendChild(m_light_states.get());
    m_root->appendChild(m_lights.get());
}

clRenderScene::clSceneData::~clSceneData() {
    // The reverse of the field order.
    m_fog_state = nullptr;
    m_fog = nullptr;
    m_material = nullptr;
    m_ambient = nullptr;
    m_lights = nullptr;
    m_light_states = nullptr;
    m_lighting = nullptr;
    m_content = nullptr;
    m_root = nullptr;
}

clRenderScene::clRenderScene() {
    ++sm_alloc;
    m_traversal = made<kvFrustCullTraversal>();
    m_traversal->_modeMask |= kvFrustCullTraversal::FRUST_CULL;
    if (clGraphics* g = clGraphics::getInstance())
        if (Gfx::kvVisualContext* vc = g->getRenderBuffer()->getVisualContext())
            m_traversal->setVisualContext(vc);
    if (kvSorter* sorter = m_traversal->getSorter()) {
        sorter->_mode |= kvSorter::SORT_TRANSPARENT_DISTANCE;
        sorter->_transparencyDrawMode = kvSorter::TRANSPARENCY_DRAW_NO_DEPTH_WRITE;
    }

    m_root = made<kvGroup>();
    m_state_set = made<kvAttrSet>();
    m_projection_attr = made<kvProjectionMatrixAttr>();
    m_alpha_function = made<kvAlphaFunctionAttr>();
    m_alpha_function->setAlphaFunc(Gfx::KV_GFX_ALPHA_FUNCTION_GREATER);
    m_alpha_function->setRefValue(0.0f);
    m_alpha_state = made<kvAlphaStateAttr>();
    m_alpha_state->setState(true);
    kvSmartPointer<kvCullFaceAttr> cull = made<kvCullFaceAttr>();
    cull->setState(true);
    cull->setMode(Gfx::KV_GFX_CULL_FACE_MODE_BACK);
    kvSmartPointer<kvDepthWriteStateAttr> depthWrite = made<kvDepthWriteStateAttr>();
    depthWrite->setState(true);
    kvSmartPointer<kvDepthStateAttr> depthTest = made<kvDepthStateAttr>();
    depthTest->setState(true);
    m_color_mask = made<kvColorMaskAttr>();
    m_color_mask->setMask(true, true, true, true);
    kvAttrList* attrs = listOf({m_projection_attr.get(), m_alpha_function.get(), m_alpha_state.get(),
                                cull.get(), depthWrite.get(), depthTest.get(), m_color_mask.get()});
    m_state_set->setAttrs(attrs);
    attrs->release();
    m_root->appendChild(m_state_set.get());

    for (clSceneData*& layer : m_layers) {
        layer = new clSceneData;
        m_state_set->appendChild(layer->m_root.get());
    }

    m_projection = defaultProjection(4000.0f);
    m_view = kvMatrix44f::identityMatrix;
    m_traversal->_userTimeState = true;
    m_traversal->setTimeAsLong(0);
    m_traversal->reset();
}

clRenderScene::~clRenderScene() {
    if (m_traversal)
        m_traversal->reset();
    m_output = nullptr;
    for (clSceneData*& layer : m_layers) {
        delete layer;
        layer = nullptr;
    }
    --sm_alloc;
    m_color_mask = nullptr;
    m_alpha_state = nullptr;
    m_alpha_function = nullptr;
    m_state_set = nullptr;
    m_projection_attr = nullptr;
    m_root = nullptr;
    m_traversal = nullptr;
}

long long clRenderScene::frameTime(unsigned frames) {
    const float product = static_cast<float>(frames) * 16666668.0f;
    return static_cast<long long>(product);
}

void clRenderScene::begin() {
    const clGraphics* g = clGraphics::getInstance();
    m_traversal->setTimeAsLong(frameTime(g ? g->getFrameCount() : 0u));
    reset();
}

void clRenderScene::reset() {
    m_traversal->reset();
    m_output = nullptr;
    m_has_output = false;
}

void clRenderScene::end(Gfx::kvVisualContext*) {
    m_color_mask->setMask(m_mask_red, m_mask_green, m_mask_blue, m_mask_alpha);
    m_alpha_state->setState(m_alpha_test);
    m_alpha_function->setRefValue(m_alpha_threshold);
    m_projection_attr->setMatrix(m_projection);
    m_traversal->setViewMatrix(&m_view);
    m_traversal->apply(m_root.get());
    m_output = m_traversal->getOutput();
    m_has_output = true;
}

void clRenderScene::draw(Gfx::kvVisualContext* context) {
    if (!m_has_output || !m_output || !context)
        return;
    context->setViewMatrixHint(m_view);
    kvMatrix44f saved;
    context->getMatrix(Gfx::KV_GFX_MATRIX_STACK_PROJECTION, saved);
    context->setMatrix(Gfx::KV_GFX_MATRIX_STACK_PROJECTION, m_projection);
    m_output->apply(context);
    context->setMatrix(Gfx::KV_GFX_MATRIX_STACK_PROJECTION, saved);
}

// ---- content ---------------------------------------------------------------------------

void clRenderScene::linkNode(kvNode* node, int layer) {
    if (!node)
        return;
    eachLayer(layer, [node](clSceneData& d) { d.m_content->appendChild(node); });
}

void clRenderScene::unlinkNode(kvNode* node, int layer) {
    if (!node)
        return;
    eachLayer(layer, [node](clSceneData& d) { d.m_content->removeChild(node); });
}

void clRenderScene::link(clModelObject* model, int layer) {
    if (!model)
        return;
    linkNode(model->getModelObject(), layer);
    eachLayer(layer, [model](clSceneData&) { ++model->m_link_count; });
}

void clRenderScene::unlink(clModelObject* model, int layer) {
    if (!model)
        return;
    unlinkNode(model->getModelObject(), layer);
    model->m_link_count = 0;
}

void clRenderScene::link(clPointSprite* sprites, int layer) {
    if (sprites)
        linkNode(sprites->getNode(), layer);
}

void clRenderScene::unlink(clPointSprite* sprites, int layer) {
    if (sprites)
        unlinkNode(sprites->getNode(), layer);
}

void clRenderScene::link(clModelObjectClone* clone, int layer) {
    if (clone)
        linkNode(clone->getModelObject(), layer);
}

void clRenderScene::unlink(clModelObjectClone* clone, int layer) {
    if (clone)
        unlinkNode(clone->getModelObject(), layer);
}

void clRenderScene::link(kvGroup* group, int layer) {
    linkNode(group, layer);
}

void clRenderScene::unlink(kvGroup* group, int layer) {
    unlinkNode(group, layer);
}

void clRenderScene::link(kvAttrSet* set, int layer) {
    linkNode(set, layer);
}

void clRenderScene::unlink(kvAttrSet* set, int layer) {
    unlinkNode(set, layer);
}

void clRenderScene::link(clLightObject* lights, int layer) {
    if (!lights)
        return;
    eachLayer(layer, [lights](clSceneData& d) {
        for (int i = 0; i < lights->getLightCount(); ++i) {
            const clLightObject::clLight* light = lights->getLight(i);
            d.m_light_states->_lightEnables->append(light->m_state.get());
            d.m_lights->_lights->append(light->m_light.get());
        }
    });
}

void clRenderScene::unlink(clLightObject* lights, int layer) {
    if (!lights)
        return;
    eachLayer(layer, [lights](clSceneData& d) {
        for (int i = 0; i < lights->getLightCount(); ++i) {
            const clLightObject::clLight* light = lights->getLight(i);
            d.m_light_states->_lightEnables->removeByValue(light->m_state.get());
            d.m_lights->_lights->removeByValue(light->m_light.get());
        }
    });
}

// ---- per-layer state -------------------------------------------------------------------

void clRenderScene::setLightState(bool on, int layer) {
    eachLayer(layer, [on](clSceneData& d) { d.m_lighting->setState(on); });
}

bool clRenderScene::getLightState(int layer) const {
    const clSceneData* d = getLayer(layer);
    return d && d->m_lighting->_enabled;
}

void clRenderScene::setAmbientColor(const kvVec4f& color, int layer) {
    eachLayer(layer, [&color](clSceneData& d) { d.m_ambient->set(color); });
}

void clRenderScene::setMaterialDiffuseColor(const kvVec4f& color, int layer) {
    eachLayer(layer, [&color](clSceneData& d) { d.m_material->setDiffuse(color); });
}

void clRenderScene::setMaterialAmbientColor(const kvVec4f& color, int layer) {
    eachLayer(layer, [&color](clSceneData& d) { d.m_material->setAmbient(color); });
}

void clRenderScene::setFogStatus(bool on, int layer) {
    eachLayer(layer, [on](clSceneData& d) { d.m_fog_state->setState(on); });
}

void clRenderScene::setFogParam(const clFogObject& fog, int layer) {
    eachLayer(layer, [&fog](clSceneData& d) {
        d.m_fog->_mode = Gfx::KV_GFX_FOG_MODE_LINEAR;
        d.m_fog->_nearVal = fog.m_near;
        d.m_fog->_farVal = fog.m_far;
        d.m_fog->_density = fog.m_density;
        d.m_fog->_color = kvVec4f(fog.m_red, fog.m_green, fog.m_blue, fog.m_alpha);
    });
}

void clRenderScene::setColorMask(bool red, bool green, bool blue, bool alpha) {
    m_mask_red = red;
    m_mask_green = green;
    m_mask_blue = blue;
    m_mask_alpha = alpha;
}

void clRenderScene::enableSorter(bool on) {
    if (on)
        if (kvSorter* sorter = m_traversal->getSorter())
            sorter->_mode |= kvSorter::SORT_TRANSPARENT_DISTANCE;
}

bool clRenderScene::saveKVB(const char* name) {
    if (!name)
        return false;
    kvSmartPointer<kvKVBFile> file = made<kvKVBFile>();
    kvSmartPointer<kvSceneInfo> info = made<kvSceneInfo>();
    info->setName(name);
    info->setSceneGraph(m_root.get());
    info->updateAnimationTime();
    info->updateTextureList();
    file->appendInfo(info.get());
    return file->writeFile(name) > 0;
}
