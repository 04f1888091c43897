#include "main/render/nsLightObject.h"

#include "engine/attrs/kvLightAttr.h"
#include "engine/gfx/kvGfxEnums.h"
#include "engine/math/kvVec4f.h"
#include "main/render/clLightObject.h"
#include "main/render/nsDescriptionGetter.h"

#include <cmath>

using namespace Zuz;
using namespace Zuz::Math;

namespace {

kvVec4f colour(clLuaObject& lua, const char* getter, int light) {
    float c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = static_cast<float>(nsDescriptionGetter::number(lua, getter, {light, k}));
    return kvVec4f(c[0], c[1], c[2], c[3]);
}

} // namespace

int nsLightObject::LightSetFromLua(clLuaObject& lua, clLightObject* lights, int n) {
    const int count = static_cast<int>(nsDescriptionGetter::number(lua, "LightParamMemberGet"));
    if (count < 1 || count < n || !lights)
        return -1;
    if (n < 1)
        n = count;
    int first = -1;
    for (int i = 0; i < n; ++i) {
        (void)nsDescriptionGetter::string(lua, "LightParamTypeGet", {i});
        const kvVec4f diffuse = colour(lua, "LightParamDiffuseGet", i);
        const kvVec4f ambient = colour(lua, "LightParamAmbientGet", i);
        const kvVec4f specular = colour(lua, "LightParamSpecularGet", i);
        float d[3];
        for (int k = 0; k < 3; ++k)
            d[k] = static_cast<float>(nsDescriptionGetter::number(lua, "LightParamDirectionGet", {i, k}));
        const float length2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        kvVec3f direction = kZeroDirection;
        if (length2 > 0 && std::isfinite(length2)) {
            const float scale = 1.0f / std::sqrt(length2);
            direction = kvVec3f(d[0] * scale, d[1] * scale, d[2] * scale);
        }
        const std::uint32_t handle = lights->create();
        if (handle != static_cast<std::uint32_t>(-1)) {
            clLightObject::clLight* light = lights->getLight(lights->getLightCount() - 1);
            Attrs::kvLightAttr* attr = light->m_light.get();
            attr->_lightType = Gfx::KV_GFX_LIGHT_TYPE_DIRECTIONAL;
            attr->_changed = true;
            attr->setAmbient(ambient);
            attr->setDiffuse(diffuse);
            attr->setSpecular(specular);
            attr->setDirection(direction);
            light->m_state->setState(true);
        }
        if (i == 0)
            first = handle == static_cast<std::uint32_t>(-1) ? -1 : static_cast<int>(handle);
    }
    return first;
}
