#include "engine/attrs/kvLightAttr.h"

#include "engine/attrs/kvAttrFields.h"
#include "engine/attrs/kvAttrRecord.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvVisualContext.h"

namespace Zuz::Attrs {

using namespace Core;
using namespace Gfx;
using namespace Math;
using namespace Attrs::Fields;

KV_IMPLEMENT_CLASS(kvLightAttr, kvVisualAttribute)
KV_FIELDS(kvLightAttr)
auto changed = &kvLightAttr::lightChanged;
onChange(enumOf(KV_FIELD(_lightType, kvEnumMetaField), &getKV_GFX_LIGHT_TYPEMetaEnum,
                KV_GFX_LIGHT_TYPE_POINT),
         changed);
runTimeHandle(withDefault(KV_FIELD(_lightId, kvIntMetaField), int32_t(-1)));
onChange(KV_FIELD(_position, kvVec3fMetaField), changed);
onChange(withDefault(KV_FIELD(_ambient, kvVec4fMetaField), kvVec4f(0.6f, 0.6f, 0.6f, 1.0f)), changed);
onChange(withDefault(KV_FIELD(_diffuse, kvVec4fMetaField), kvVec4f(1, 1, 1, 1)), changed);
onChange(withDefault(KV_FIELD(_specular, kvVec4fMetaField), kvVec4f(0, 0, 0, 1)), changed);
onChange(withDefault(KV_FIELD(_direction, kvVec3fMetaField), kvVec3f(0, 0, 1)), changed);
onChange(KV_FIELD(_falloff, kvFloatMetaField), changed);
onChange(withDefault(KV_FIELD(_cutoff, kvFloatMetaField), 180.0f), changed);
onChange(withDefault(KV_FIELD(_attenuation, kvVec3fMetaField), kvVec3f(1, 0, 0)), changed);
onChange(KV_FIELD(_shininess, kvFloatMetaField), changed);
KV_FIELD(_cachedPosition, kvVec3fMetaField);
withDefault(KV_FIELD(_cachedDirection, kvVec3fMetaField), kvVec3f(0, 0, -1));
runTimeShared(KV_OBJECT_FIELD(_vc, kvVisualContext));
notSaved(withDefault(KV_FIELD(_changed, kvBoolMetaField), true));
notSaved(withDefault(KV_FIELD(_cacheable, kvBoolMetaField), true));
KV_FIELDS_END

void kvLightAttr::lightChanged(kvObject* o) {
    static_cast<kvLightAttr*>(o)->_changed = true;
}

void kvLightAttr::setDiffuse(const kvVec4f& c) {
    _diffuse = c, _changed = true;
}
void kvLightAttr::setAmbient(const kvVec4f& c) {
    _ambient = c, _changed = true;
}
void kvLightAttr::setSpecular(const kvVec4f& c) {
    _specular = c, _changed = true;
}
void kvLightAttr::setPosition(const kvVec3f& p) {
    _position = p, _changed = true;
}
void kvLightAttr::setDirection(const kvVec3f& d) {
    _direction = d, _changed = true;
}
void kvLightAttr::setCutoffAngle(float degrees) {
    _cutoff = degrees, _changed = true;
}
void kvLightAttr::setFalloffRate(float rate) {
    _falloff = rate, _changed = true;
}
void kvLightAttr::setAttenuation(const kvVec3f& a) {
    _attenuation = a, _changed = true;
}
void kvLightAttr::setVisualContext(kvVisualContext* vc) {
    kvSmartPointerAssign(_vc, vc);
}

void kvLightAttr::apply(kvVisualContext* vc) {
    if (_lightId == -1) {
        _lightId = vc->createLight(KV_GFX_LIGHT_TYPE(_lightType));
        setVisualContext(vc);
        _changed = true;
    }
    if (!_cacheable || _changed) {
        vc->setLightAmbient(_lightId, _ambient);
        vc->setLightDiffuse(_lightId, _diffuse);
        vc->setLightSpecular(_lightId, _specular);
        if (_lightType == KV_GFX_LIGHT_TYPE_POINT) {
            vc->setLightAttenuation(_lightId, _attenuation);
        } else if (_lightType == KV_GFX_LIGHT_TYPE_SPOT) {
            vc->setLightCutoffAngle(_lightId, _cutoff);
            vc->setLightFalloffRate(_lightId, _falloff);
            vc->setLightAttenuation(_lightId, _attenuation);
        }
        _changed = false;
    }
    switch (_lightType) {
    case KV_GFX_LIGHT_TYPE_DIRECTIONAL:
        vc->setLightDirection(_lightId, _direction);
        break;
    case KV_GFX_LIGHT_TYPE_POINT:
        vc->setLightPosition(_lightId, _position);
        break;
    case KV_GFX_LIGHT_TYPE_SPOT:
        vc->setLightDirection(_lightId, _direction);
        vc->setLightPosition(_lightId, _position);
        break;
    default:
        break;
    }
}

void kvLightAttr::synchronizeDefault(kvVisualContext*) {
    _lightId = -1;
    _changed = true;
    _cacheable = true;
}

void kvLightAttr::reset() {
    if (_lightId != -1 && _vc)
        _vc->deleteLight(_lightId);
    _lightId = -1;
    setVisualContext(nullptr);
    _changed = true;
    _cacheable = true;
}

void kvLightAttr::userDestruct() {
    reset();
    kvVisualAttribute::userDestruct();
}

// ---------------------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvLightStateAttr, kvVisualAttribute)
KV_FIELDS(kvLightStateAttr)
KV_OBJECT_FIELD(_light, kvLightAttr);
withDefault(KV_FIELD(_enabled, kvBoolMetaField), true);
notSaved(KV_OBJECT_FIELD(_internal, kvObject));
KV_FIELDS_END

void kvLightStateAttr::apply(kvVisualContext* vc) {
    if (!_light)
        return;
    if (_light->_lightId == -1)
        _light->apply(vc);
    vc->setLightState(_light->_lightId, _enabled);
}

void kvLightStateAttr::setup(kvVisualContext* vc) {
    if (_light)
        _light->setup(vc);
}

void kvLightStateAttr::synchronizeDefault(kvVisualContext* vc) {
    if (_light)
        setState(vc->getLightState(_light->_lightId));
}

// Without a light there is no slot to name: the attribute itself is recorded.
bool kvLightStateAttr::compile(void* raw) const {
    auto* p = static_cast<kvDisplayListAttrParameters*>(raw);
    if (p->_compileMode != KV_DISPLAY_LIST_ATTR_COMPILE_ATTRIBUTE)
        return true;
    if (!_light) {
        p->recordDefault(this);
        return true;
    }
    p->appendCommand(KV_DISPLAY_LIST_ATTR_CMD_LIGHT_STATE);
    p->_word[0] = uint32_t(_light->_lightId);
    p->_byte[0] = _enabled ? 1 : 0;
    p->_kind = 16;
    p->_keep = true;
    p->storeParameters(this);
    return true;
}

KV_IMPLEMENT_OBJECT_LIST(kvLightList, kvObjectList, kvLightAttr)
KV_IMPLEMENT_OBJECT_LIST(kvLightStateAttrList, kvObjectList, kvLightStateAttr)

} // namespace Zuz::Attrs
