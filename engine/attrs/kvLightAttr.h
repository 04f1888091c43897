#pragma once

// A light source, which owns a light slot on the render context, and the
// attribute that switches one light on or off.

#include <cstdint>

#include "engine/attrs/kvAttr.h"
#include "engine/gfx/kvGfxEnums.h"
#include "engine/math/kvVec3f.h"
#include "engine/math/kvVec4f.h"

namespace Zuz::Attrs {

class kvLightAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvLightAttr)
    KV_ATTR_OVERLOADS

public:
    void userDestruct() override;
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext* vc) override;
    void reset() override;

    virtual void setDiffuse(const Math::kvVec4f& c);
    virtual void setAmbient(const Math::kvVec4f& c);
    virtual void setSpecular(const Math::kvVec4f& c);
    virtual void setPosition(const Math::kvVec3f& p);
    virtual void setDirection(const Math::kvVec3f& d);
    virtual void setCutoffAngle(float degrees);
    virtual void setFalloffRate(float rate);
    virtual void setAttenuation(const Math::kvVec3f& a);
    virtual void setVisualContext(Gfx::kvVisualContext* vc);

    static void lightChanged(Core::kvObject* o);

    int32_t _lightType = 1;
    int32_t _lightId = -1;
    Math::kvVec3f _position;
    Math::kvVec4f _ambient;
    Math::kvVec4f _diffuse;
    Math::kvVec4f _specular;
    Math::kvVec3f _direction;
    float _falloff = 0;
    float _cutoff = 180.0f;
    Math::kvVec3f _attenuation;
    float _shininess = 0;
    Math::kvVec3f _cachedPosition;
    Math::kvVec3f _cachedDirection;
    Gfx::kvVisualContext* _vc = nullptr;
    bool _changed = true;
    bool _cacheable = true;
    KV_FIELD_HANDLES(_lightType, _lightId, _position, _ambient, _diffuse, _specular, _direction, _falloff,
                     _cutoff, _attenuation, _shininess, _cachedPosition, _cachedDirection, _vc, _changed,
                     _cacheable)
};

class kvLightStateAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvLightStateAttr)
    KV_ATTR_OVERLOADS

public:
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext* vc) override;
    void setup(Gfx::kvVisualContext* vc) override;
    bool compile(void* parameters) const override;
    virtual void setState(bool on) { _enabled = on; }

    kvLightAttr* _light = nullptr;
    bool _enabled = true;
    Core::kvObject* _internal = nullptr;
    KV_FIELD_HANDLES(_light, _enabled, _internal)
};

KV_OBJECT_LIST_CLASS(kvLightList, kvLightAttr)
KV_OBJECT_LIST_CLASS(kvLightStateAttrList, kvLightStateAttr)

} // namespace Zuz::Attrs
