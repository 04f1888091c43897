#include "main/render/ext/kvViewSpaceProcessor.h"

#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/sg/kvAttrStackManager.h"
#include "engine/sg/kvCommonTraversal.h"

namespace Zuz {

using namespace Core;

KV_IMPLEMENT_CLASS(kvViewSpaceProcessor, Sg::kvShaderProcessor)
KV_FIELDS(kvViewSpaceProcessor)
KV_OBJECT_FIELD(_eyePosition, kvEyePositionAttr);
KV_OBJECT_FIELD(_worldTransform, kvWorldMatrixAttr);
KV_FIELDS_END

bool kvViewSpaceProcessor::configure(Sg::kvSimpleShader*, Gfx::kvCapabilityManager*) {
    return true;
}

void kvViewSpaceProcessor::update(Sg::kvSimpleShader*, Sg::kvCommonTraversal* traversal) {
    if (!traversal)
        return;
    const Math::kvMatrix44f& inverseView = traversal->_viewMatInv;
    if (_eyePosition)
        _eyePosition->_position = Math::kvVec3f(inverseView.m[12], inverseView.m[13], inverseView.m[14]);
    if (!_worldTransform)
        return;
    Sg::kvAttrStackManager* stacks = traversal->getAttrStackManager();
    Attrs::kvAttr* current =
        stacks ? stacks->getCurrentAttr(Attrs::kvModelViewMatrixAttr::getClassMeta(), 0) : nullptr;
    if (!current || !current->isOfType(Attrs::kvModelViewMatrixAttr::getClassMeta()))
        return;
    _worldTransform->_matrix.multiply(static_cast<Attrs::kvModelViewMatrixAttr*>(current)->_m, inverseView);
}

} // namespace Zuz
