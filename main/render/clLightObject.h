#pragma once
// A set of up to 32 lights addressed by one-bit handles. Scenes and views link the whole set into a
// layer: every light's state attribute and light attribute go into the layer's light lists.
#include "engine/attrs/kvLightAttr.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/math/kvVec3f.h"

#include <cstdint>
#include <memory>
#include <vector>

class clLightObject {
public:
    struct clLight {
        std::uint32_t m_handle = 0;
        Zuz::Core::kvSmartPointer<Zuz::Attrs::kvLightStateAttr> m_state;
        Zuz::Core::kvSmartPointer<Zuz::Attrs::kvLightAttr> m_light;
        bool m_flag = false;
    };

    clLightObject() = default;
    clLightObject(const clLightObject&) = delete;
    clLightObject& operator=(const clLightObject&) = delete;

    // The handle of a new light (the lowest free bit), or -1 (as unsigned) when all 32 are taken.
    std::uint32_t create();
    void setState(std::uint32_t handle, bool on);
    void setDirection(std::uint32_t handle, const Zuz::Math::kvVec3f& direction);

    // The lights in creation order.
    int getLightCount() const { return static_cast<int>(m_lights.size()); }
    clLight* getLight(int i) const { return m_lights[static_cast<std::size_t>(i)].get(); }
    std::uint32_t getHandleMask() const { return m_mask; }

private:
    clLight* find(std::uint32_t handle);

    std::uint32_t m_mask = 0;
    std::vector<std::unique_ptr<clLight>> m_lights;
    clLight* m_current = nullptr;
};
