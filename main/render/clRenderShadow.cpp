#include "main/render/clRenderShadow.h"

#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvTransform.h"
#include "main/render/clGraphics.h"
#include "main/render/clModelObject.h"
#include "main/render/clRenderBuffer.h"
#include "main/render/clRenderScene.h"

#include <cstdio>

using namespace Zuz;
using namespace Zuz::Math;
using namespace Zuz::Sg;

namespace {

Gfx::kvVisualContext* mainContext() {
    clGraphics* graphics = clGraphics::getInstance();
    return graphics && graphics->getRenderBuffer() ? graphics->getRenderBuffer()->getVisualContext()
                                                   : nullptr;
}

} // namespace

clRenderShadow::clRenderShadow()
    : m_scene(std::make_unique<clRenderScene>()),
      m_stencil(std::make_unique<clModelObject>(kStencilModel, false)) {
    m_group.adopt(static_cast<kvGroup*>(kvGroup::_instantiate()));
    for (const char* pass : {"STENCIL_INC", "STENCIL_DEC"}) {
        kvNode* node = m_stencil->getNode(pass, kvGroup::getClassMeta());
        if (node && node->getMeta() == kvGroup::getClassMeta()) {
            static_cast<kvGroup*>(node)->appendChild(m_group.get());
            ++m_passes;
        }
    }
    if (m_passes != 2)
        std::fprintf(stderr, "clRenderShadow : %s lacks STENCIL_INC or STENCIL_DEC\n", kStencilModel);
    m_scene->link(m_stencil.get(), 0);
}

clRenderShadow::~clRenderShadow() {
    while (!m_shadows.empty())
        freeShadow(m_shadows.begin()->first);
    m_scene->unlink(m_stencil.get(), 0);
    m_group = nullptr;
    m_stencil.reset();
    m_scene.reset();
}

int clRenderShadow::add(std::unique_ptr<clShadow> shadow) {
    if (clModelObject* volume = shadow->volume())
        m_group->appendChild(volume->getModelObject());
    const int id = m_next_id++;
    m_shadows[id] = std::move(shadow);
    return id;
}

int clRenderShadow::createShadow(const kvMatrix44f* matrix, const char* path, const kvVec3f& scale,
                                 const kvVec3f& offset) {
    auto shadow = std::make_unique<clShadow>();
    shadow->m_group = m_group.get();
    shadow->m_common_offset = &m_common_offset;
    shadow->m_matrix = matrix;
    shadow->m_scale = scale;
    shadow->m_offset = offset;
    shadow->m_own = new clModelObject(path, true);
    return add(std::move(shadow));
}

int clRenderShadow::createShadow(const kvMatrix44f* matrix, clModelObject* volume, const kvVec3f& scale,
                                 const kvVec3f& offset) {
    auto shadow = std::make_unique<clShadow>();
    shadow->m_group = m_group.get();
    shadow->m_common_offset = &m_common_offset;
    shadow->m_matrix = matrix;
    shadow->m_scale = scale;
    shadow->m_offset = offset;
    shadow->m_borrowed = volume;
    return add(std::move(shadow));
}

void clRenderShadow::freeShadow(int id) {
    if (id < 0)
        return;
    const auto it = m_shadows.find(id);
    if (it == m_shadows.end())
        return;
    clShadow& shadow = *it->second;
    if (clModelObject* volume = shadow.volume())
        m_group->removeChild(volume->getModelObject());
    delete shadow.m_own;
    m_shadows.erase(it);
}

void clRenderShadow::visibleShadow(int id, bool visible) {
    if (id < 0)
        return;
    const auto it = m_shadows.find(id);
    if (it != m_shadows.end() && it->second->volume())
        it->second->volume()->changeVisible(visible, nullptr);
}

const clRenderShadow::clShadow* clRenderShadow::getShadow(int id) const {
    const auto it = m_shadows.find(id);
    return it == m_shadows.end() ? nullptr : it->second.get();
}

void clRenderShadow::update() {
    for (auto& [id, shadow] : m_shadows) {
        if (!shadow->m_matrix)
            continue;
        kvMatrix44f m = *shadow->m_matrix;
        m.preScale(shadow->m_scale);
        kvVec3f t;
        m.getTranslation(t);
        t = kvVec3f(t.x + shadow->m_offset.x + m_common_offset.x,
                    t.y + shadow->m_offset.y + m_common_offset.y,
                    t.z + shadow->m_offset.z + m_common_offset.z);
        m.setTranslation(t);
        if (shadow->m_own)
            shadow->m_own->setPostureMatrix(m);
        if (shadow->m_borrowed)
            shadow->m_borrowed->setPostureMatrix(m);
    }
}

void clRenderShadow::travers(const kvMatrix44f& projection, const kvMatrix44f& view) {
    m_scene->setProjectionMatrix(projection);
    m_scene->setViewMatrix(view);
    m_scene->begin();
    m_scene->end(mainContext());
}

void clRenderShadow::draw() {
    if (Gfx::kvVisualContext* context = mainContext())
        m_scene->draw(context);
}

kvAttrSet* clRenderShadow::getSceneGraph() const {
    kvNode* node = m_stencil->getNode("sceneGraph", kvAttrSet::getClassMeta());
    return node && node->isOfType(kvAttrSet::getClassMeta()) ? static_cast<kvAttrSet*>(node) : nullptr;
}
