#include "main/render/ext/kvGameStateAttrs.h"

#include "engine/attrs/kvAttrFields.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/gfx/kvVisualContext.h"
#include "engine/math/kvMathMetaField.h"

namespace Zuz {

using namespace Core;
using Gfx::kvVisualContext;

namespace {
float renderingTime(const kvVisualContext* vc) {
    return vc ? static_cast<float>(vc->_renderingTime) : 0.0f;
}
} // namespace

KV_IMPLEMENT_CLASS(kvWorldMatrixAttr, Attrs::kvCustomStateCollectionAttr)
KV_FIELDS(kvWorldMatrixAttr)
KV_FIELD(_matrix, Math::kvMatrix44fMetaField);
KV_FIELDS_END

void kvWorldMatrixAttr::apply(kvVisualContext* vc) {
    initStateCollection(vc);
    if (Collection::_handle != -1 && Collection::state())
        Collection::state()->_value = _matrix;
}

void kvWorldMatrixAttr::synchronizeDefault(kvVisualContext* vc) {
    initStateCollection(vc);
    if (Collection::_handle != -1 && Collection::state())
        _matrix = Collection::state()->_value;
}

KV_IMPLEMENT_CLASS(kvEyePositionAttr, Attrs::kvCustomStateCollectionAttr)
KV_FIELDS(kvEyePositionAttr)
KV_FIELD(_position, Math::kvVec3fMetaField);
KV_FIELDS_END

void kvEyePositionAttr::apply(kvVisualContext* vc) {
    initStateCollection(vc);
    if (Collection::_handle != -1 && Collection::state())
        Collection::state()->_value = Math::kvVec4f(_position.x, _position.y, _position.z, 0.0f);
}

void kvEyePositionAttr::synchronizeDefault(kvVisualContext* vc) {
    initStateCollection(vc);
    if (Collection::_handle != -1 && Collection::state()) {
        const Math::kvVec4f& v = Collection::state()->_value;
        _position = Math::kvVec3f(v.x, v.y, v.z);
    }
}

KV_IMPLEMENT_CLASS(kvScaledTimeAttr, Attrs::kvCustomStateCollectionAttr)
KV_FIELDS(kvScaledTimeAttr)
KV_FIELD(_timeScale, kvFloatMetaField)->setDefault(1.0f);
KV_FIELDS_END

void kvScaledTimeAttr::apply(kvVisualContext* vc) {
    initStateCollection(vc);
    if (Collection::_handle != -1 && Collection::state())
        Collection::state()->_value = Math::kvVec4f(renderingTime(vc) * _timeScale, 0.0f, 0.0f, 0.0f);
}

void kvScaledTimeAttr::synchronizeDefault(kvVisualContext* vc) {
    initStateCollection(vc);
}

KV_IMPLEMENT_CLASS(kvWaterParametersAttr, Attrs::kvCustomStateCollectionAttr)
KV_FIELDS(kvWaterParametersAttr)
KV_FIELD(_timeScale, kvFloatMetaField)->setDefault(1.0f);
KV_FIELD(_height, kvFloatMetaField)->setDefault(1.0f);
KV_FIELD(_frequency, kvFloatMetaField)->setDefault(1.0f);
KV_FIELDS_END

void kvWaterParametersAttr::apply(kvVisualContext* vc) {
    initStateCollection(vc);
    if (Collection::_handle != -1 && Collection::state())
        Collection::state()->_value =
            Math::kvVec4f(renderingTime(vc) * _timeScale, _height, _frequency, 0.0f);
}

void kvWaterParametersAttr::synchronizeDefault(kvVisualContext* vc) {
    initStateCollection(vc);
    if (Collection::_handle != -1 && Collection::state()) {
        _height = Collection::state()->_value.y;
        _frequency = Collection::state()->_value.z;
    }
}

namespace {
template <class C> void releaseCollection() {
    C::release();
    C::_handle = -1;
    kvSmartPointerAssign(C::_handleOwner, static_cast<kvVisualContext*>(nullptr));
}
} // namespace

void kvGameStateAttrsRelease() {
    releaseCollection<kvWorldMatrixAttr::Collection>();
    releaseCollection<kvEyePositionAttr::Collection>();
    releaseCollection<kvScaledTimeAttr::Collection>();
    releaseCollection<kvWaterParametersAttr::Collection>();
}

} // namespace Zuz
