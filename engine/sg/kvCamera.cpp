#include "engine/sg/kvCamera.h"

#include "engine/attrs/kvAttrFields.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/sg/kvShaderNodes.h"

namespace Zuz::Sg {

using namespace Core;
using Gfx::Fields::enumOf;

KV_IMPLEMENT_CLASS(kvCamera, kvNode)
KV_FIELDS(kvCamera)
enumOf(KV_FIELD(_cameraType, kvEnumMetaField), &kvCamera::getCameraTypeMetaEnum, CameraPoint);
KV_FIELD(_horizontalFieldOfView, kvFloatMetaField)->setDefault(45.0f);
KV_FIELD(_nearPlane, kvFloatMetaField);
KV_FIELD(_farPlane, kvFloatMetaField);
KV_FIELD(_deadfield1, kvBoolMetaField);
KV_FIELD(_left, kvFloatMetaField);
KV_FIELD(_right, kvFloatMetaField);
KV_FIELD(_top, kvFloatMetaField);
KV_FIELD(_bottom, kvFloatMetaField);
enumOf(KV_FIELD(_projectionType, kvEnumMetaField), &kvCamera::getCameraProjectionTypeMetaEnum,
       CameraPerspective);
KV_FIELDS_END

kvMetaEnum* kvCamera::getCameraTypeMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"CameraPoint", "CameraTarget"};
    static const int values[] = {0, 1};
    return kvLazyMetaEnum(&meta, "CameraType", names, values, 2);
}

kvMetaEnum* kvCamera::getCameraProjectionTypeMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"CameraPerspective", "CameraOrthographic"};
    static const int values[] = {0, 1};
    return kvLazyMetaEnum(&meta, "CameraProjectionType", names, values, 2);
}

KV_IMPLEMENT_CLASS(kvDOFCamera, kvCamera)
KV_FIELDS(kvDOFCamera)
KV_FIELD(_focusDistance, kvFloatMetaField)->setDefault(5.0f);
KV_FIELD(_blurriness, kvFloatMetaField)->setDefault(2.0f);
KV_OBJECT_FIELD(_shader, kvDOFShader)->_refCounted = false;
KV_FIELDS_END

void kvDOFCamera::activate() {
    if (!_shader)
        return;
    _shader->_bEnabled = true;
    _shader->_fBlurriness = _blurriness;
    _shader->_fFocusRange = _focusDistance;
    _shader->_fHFOV = _horizontalFieldOfView;
    _shader->_fVFOV = -1.0f;
    _shader->_fNearClip = _nearPlane;
    _shader->_fFarClip = _farPlane;
    _shader->_fAspectRatio = 4.0f / 3.0f;
    _shader->_bChanged = true;
}

void kvDOFCamera::deactivate() {
    if (_shader)
        _shader->_bEnabled = false;
}

} // namespace Zuz::Sg
