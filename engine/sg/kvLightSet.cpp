#include "engine/sg/kvLightSet.h"

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/sg/kvShaderFields.h"

namespace Zuz::Sg {

using namespace Core;
using Fields::copiedByValue;

namespace {

// A file can make a chain of first parents loop; a real graph is never this deep.
constexpr int kMaxClimb = 1 << 16;

} // namespace

KV_IMPLEMENT_CLASS(kvLightSet, kvNode)
KV_FIELDS(kvLightSet)
copiedByValue(KV_OBJECT_FIELD(_lights, Attrs::kvLightList));
KV_FIELDS_END

void kvLightSet::userInstantiate(bool bootstrap) {
    kvNode::userInstantiate(bootstrap);
}

void kvLightSet::reset() {
    for (int i = 0; _lights && i < _lights->getCount(); ++i)
        if (Attrs::kvLightAttr* light = _lights->get(i))
            light->reset();
}

void kvLightSet::transform(const Math::kvMatrix44f& m) {
    for (int i = 0; _lights && i < _lights->getCount(); ++i) {
        Attrs::kvLightAttr* light = _lights->get(i);
        if (!light)
            continue;
        Math::kvVec3f position;
        Math::kvVec3f direction;
        m.transformPoints(&light->_position, &position, 1);
        m.transformVectors(&light->_direction, &direction, 1);
        light->setPosition(position);
        light->setDirection(direction);
    }
}

KV_IMPLEMENT_CLASS(kvLightStateSet, kvGroup)
KV_FIELDS(kvLightStateSet)
copiedByValue(KV_OBJECT_FIELD(_lightEnables, Attrs::kvLightStateAttrList));
KV_FIELDS_END

void kvLightStateSet::setLightStateAttrs(Attrs::kvLightStateAttrList* list) {
    kvSmartPointerAssign(_lightEnables, list);
}

void kvLightStateSet::reset() {
    for (int i = 0; _lightEnables && i < _lightEnables->getCount(); ++i)
        if (Attrs::kvLightStateAttr* state = _lightEnables->get(i))
            state->reset();
}

Attrs::kvLightAttr* kvLightStateSet::findFirstActiveLight(kvNode* start) {
    int climbed = 0;
    for (kvNode* n = start; n && climbed < kMaxClimb; n = n->getParent(0), ++climbed) {
        if (!n->isOfType(kvLightStateSet::getClassMeta()))
            continue;
        auto* set = static_cast<kvLightStateSet*>(n);
        for (int i = 0; set->_lightEnables && i < set->_lightEnables->getCount(); ++i)
            if (Attrs::kvLightStateAttr* state = set->_lightEnables->get(i);
                state && state->_enabled && state->_light)
                return state->_light;
    }
    return nullptr;
}

} // namespace Zuz::Sg
