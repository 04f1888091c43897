#include "main/render/clLightObject.h"

#include "engine/core/io/kvOutput.h"

using Zuz::Core::kvOutput;

std::uint32_t clLightObject::create() {
    for (unsigned n = 0; n < 32; ++n) {
        const std::uint32_t bit = 1u << n;
        if (m_mask & bit)
            continue;
        auto light = std::make_unique<clLight>();
        light->m_handle = bit;
        light->m_state.adopt(Zuz::Attrs::kvLightStateAttr::_instantiate());
        light->m_light.adopt(Zuz::Attrs::kvLightAttr::_instantiate());
        if (light->m_state && light->m_light)
            Zuz::Core::kvSmartPointerAssign(light->m_state->_light, light->m_light.get());
        m_current = light.get();
        m_lights.push_back(std::move(light));
        m_mask |= bit;
        kvOutput::toStandardOut("clLightObject::create() handle:0x%X\n", bit);
        kvOutput::flushStandardOut();
        return bit;
    }
    kvOutput::toStandardOut("clLightObject::create() ERROR\n");
    kvOutput::flushStandardOut();
    return static_cast<std::uint32_t>(-1);
}

clLightObject::clLight* clLightObject::find(std::uint32_t handle) {
    if (m_current && m_current->m_handle == handle)
        return m_current;
    for (auto& light : m_lights)
        if (light->m_handle == handle)
            return m_current = light.get();
    return nullptr;
}

void clLightObject::setState(std::uint32_t handle, bool on) {
    if (clLight* light = find(handle); light && light->m_state)
        light->m_state->setState(on);
}

void clLightObject::setDirection(std::uint32_t handle, const Zuz::Math::kvVec3f& direction) {
    if (clLight* light = find(handle); light && light->m_light)
        light->m_light->setDirection(direction);
}
