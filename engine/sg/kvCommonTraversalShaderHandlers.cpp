// Render-walk handlers of the shader nodes. Effect and shadow shaders run
// their own shading; multi-pass shaders push each pass's state around their
// children; back-end shaders configure themselves first and may gather their
// output into one compound render package.

#include "engine/attrs/kvAttr.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/gfx/kvCapabilityManager.h"
#include "engine/sg/kvCommonTraversal.h"
#include "engine/sg/kvCommonTraversalNodeHandlers.h"
#include "engine/sg/kvShader.h"
#include "engine/sg/kvShaderNodes.h"
#include "engine/sg/kvShadowShaders.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Attrs;
using Math::kvMatrix44f;

namespace {

kvCommonTraversal* common(kvTraversal* t) {
    return static_cast<kvCommonTraversal*>(t);
}

void pushList(kvAttrStackManager* stacks, kvAttrList* list) {
    for (int i = 0; list && i < list->getCount(); ++i)
        if (kvAttr* a = list->get(i))
            stacks->pushAttr(a);
}

void popList(kvAttrStackManager* stacks, kvAttrList* list) {
    for (int i = list ? list->getCount() - 1 : -1; i >= 0; --i)
        if (kvAttr* a = list->get(i))
            stacks->popAttr(a);
}

} // namespace

KV_TRAVERSAL_RETURN kvCommonTraverseProjectiveShadowShader(kvTraversal* traversal, kvObject* node) {
    static_cast<kvProjectiveShadowShader*>(node)->shade(common(traversal));
    return KV_TRAVERSAL_CONTINUE;
}

KV_TRAVERSAL_RETURN kvCommonTraverseSelfShadowShader(kvTraversal* traversal, kvObject* node) {
    static_cast<kvSelfShadowShader*>(node)->shade(common(traversal));
    return KV_TRAVERSAL_CONTINUE;
}

KV_TRAVERSAL_RETURN kvCommonTraverseDOFShader(kvTraversal* traversal, kvObject* node) {
    static_cast<kvDOFShader*>(node)->shade(common(traversal));
    return KV_TRAVERSAL_CONTINUE;
}

KV_TRAVERSAL_RETURN kvCommonTraverseEnvironmentMapShader2(kvTraversal* traversal, kvObject* node) {
    auto* shader = static_cast<kvEnvironmentMapShader2*>(node);
    shader->setSelfShadowState(false);
    shader->shade(common(traversal));
    return KV_TRAVERSAL_CONTINUE;
}

KV_TRAVERSAL_RETURN kvSelfShadowEnvironmentMapShader2(kvTraversal* traversal, kvObject* node) {
    auto* shader = static_cast<kvEnvironmentMapShader2*>(node);
    shader->setSelfShadowState(true);
    shader->shade(common(traversal));
    return KV_TRAVERSAL_CONTINUE;
}

KV_TRAVERSAL_RETURN kvCommonTraverseCartoonShader(kvTraversal* traversal, kvObject* node) {
    static_cast<kvCartoonShader*>(node)->shade(common(traversal));
    return KV_TRAVERSAL_CONTINUE;
}

KV_TRAVERSAL_RETURN kvCommonTraverseBumpMapShader(kvTraversal* traversal, kvObject* node) {
    static_cast<kvBumpMapShader*>(node)->shade(common(traversal));
    return KV_TRAVERSAL_CONTINUE;
}

KV_TRAVERSAL_RETURN kvCommonTraversePlanarShadowShader(kvTraversal* traversal, kvObject* node) {
    static_cast<kvPlanarShadowShader*>(node)->shade(common(traversal));
    return KV_TRAVERSAL_CONTINUE;
}

// One pass per set bit of the pass mask: the pass's model-view (its own
// matrix on top of the current one) and attributes are pushed around child
// i (one child per pass) or all children. Inheriting passes keep their state
// until every pass has run.
KV_TRAVERSAL_RETURN kvCommonTraverseShader(kvTraversal* traversal, kvObject* node) {
    kvCommonTraversal* t = common(traversal);
    auto* shader = static_cast<kvShader*>(node);
    const int children = shader->getChildCount();
    if (children == 0)
        return KV_TRAVERSAL_CONTINUE;
    kvAttrStackManager* stacks = t->_attrStack;
    kvMatrix44f current = kvMatrix44f::identityMatrix;
    if (auto* mv = static_cast<kvModelViewMatrixAttr*>(
            stacks->getCurrentAttr(kvModelViewMatrixAttr::getClassMeta())))
        current = mv->_m;
    const int passes = shader->getPassCount();
    auto popPass = [&](int pass) {
        popList(stacks, shader->_attrLists->get(pass));
        if (kvAttr* mvm = shader->getModelViewMatrix(pass))
            stacks->popAttr(mvm);
    };
    for (int pass = 0; pass < passes; ++pass) {
        if (!shader->getPassState(pass))
            continue;
        if (auto* mvm = static_cast<kvModelViewMatrixAttr*>(shader->getModelViewMatrix(pass))) {
            if (const kvMatrix44f* own = shader->getMatrix(pass))
                mvm->_m.multiply(*own, current);
            else
                mvm->_m = current;
            stacks->pushAttr(mvm);
        }
        pushList(stacks, shader->_attrLists->get(pass));
        if (shader->_childMode == kvShader::ALL_PER_PASS) {
            for (int c = 0; c < children; ++c)
                traversal->dispatch(shader->getChild(c));
        } else {
            traversal->dispatch(shader->getChild(pass % children));
        }
        if (!shader->_passInherit)
            popPass(pass);
    }
    if (shader->_passInherit)
        for (int pass = passes - 1; pass >= 0; --pass)
            if (shader->getPassState(pass))
                popPass(pass);
    return KV_TRAVERSAL_CONTINUE;
}

KV_TRAVERSAL_RETURN kvCommonTraverseShader2(kvTraversal* traversal, kvObject* node) {
    kvCommonTraversal* t = common(traversal);
    auto* shader = static_cast<kvShader2*>(node);
    // A shader the back end cannot run shows its children unshaded.
    if (shader->configureRequired() && !shader->configure(t->_capabilityManager))
        return kvTraverseGroup(traversal, node);
    shader->update(t);
    const bool compound = shader->getRenderPackageState() && t->_sorter;
    if (compound)
        t->_sorter->beginCompoundRenderPackage(shader->isTransparent(), false);
    const KV_TRAVERSAL_RETURN r = shader->shade(t);
    if (compound)
        t->_sorter->endCompoundRenderPackage();
    return r;
}

// Every pass walks the children under its own state; the passes sort as one unit.
KV_TRAVERSAL_RETURN kvCommonTraverseMultiTextureShader(kvTraversal* traversal, kvObject* node) {
    kvCommonTraversal* t = common(traversal);
    auto* shader = static_cast<kvMultiTextureShader*>(node);
    if (!shader->_isOptimized) {
        if (t->_capabilityManager)
            shader->_numTextureStages =
                uint16_t(t->_capabilityManager->getCapability(Gfx::KV_GFX_CAPABILITY_MAX_TEXTURE_STAGES));
        shader->optimizePasses();
    }
    if (t->_sorter)
        t->_sorter->beginCompoundRenderPackage(false, false);
    kvAttrListList* passes = shader->_platformAttrLists;
    for (int pass = 0; passes && pass < passes->getCount(); ++pass) {
        kvAttrList* list = passes->get(pass);
        pushList(t->_attrStack, list);
        kvTraverseGroup(traversal, node);
        popList(t->_attrStack, list);
    }
    if (t->_sorter)
        t->_sorter->endCompoundRenderPackage();
    return KV_TRAVERSAL_CONTINUE;
}

} // namespace Zuz::Sg
