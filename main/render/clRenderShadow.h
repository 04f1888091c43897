#pragma once
// Stencil shadows: a set of shadow volumes, each following the world matrix of the object casting
// it, drawn through a small scene of their own. The stencil model file supplies the two passes:
// every volume is drawn once under its group "STENCIL_INC" and once under "STENCIL_DEC", with
// whatever states that file's attributes set.
#include "engine/core/object/kvSmartPointer.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec3f.h"

#include <map>
#include <memory>

class clModelObject;
class clRenderScene;
namespace Zuz::Sg {
class kvAttrSet;
class kvGroup;
} // namespace Zuz::Sg

class clRenderShadow {
public:
    static constexpr const char* kStencilModel = "data/system/alpha_stencil.kvb";

    class clShadow {
    public:
        Zuz::Sg::kvGroup* m_group = nullptr;
        const Zuz::Math::kvVec3f* m_common_offset = nullptr;
        const Zuz::Math::kvMatrix44f* m_matrix = nullptr;
        Zuz::Math::kvVec3f m_scale;
        Zuz::Math::kvVec3f m_offset;
        clModelObject* m_own = nullptr;
        clModelObject* m_borrowed = nullptr;

        clModelObject* volume() const { return m_own ? m_own : m_borrowed; }
    };

    clRenderShadow();
    ~clRenderShadow();
    clRenderShadow(const clRenderShadow&) = delete;
    clRenderShadow& operator=(const clRenderShadow&) = delete;

    int createShadow(const Zuz::Math::kvMatrix44f* matrix, const char* path, const Zuz::Math::kvVec3f& scale,
                     const Zuz::Math::kvVec3f& offset);
    int createShadow(const Zuz::Math::kvMatrix44f* matrix, clModelObject* volume,
                     const Zuz::Math::kvVec3f& scale, const Zuz::Math::kvVec3f& offset);
    void freeShadow(int id);
    void visibleShadow(int id, bool visible);
    void update();
    void travers(const Zuz::Math::kvMatrix44f& projection, const Zuz::Math::kvMatrix44f& view);
    void draw();
    Zuz::Sg::kvAttrSet* getSceneGraph() const;

    void setCommonOffset(const Zuz::Math::kvVec3f& offset) { m_common_offset = offset; }
    // False when the stencil model lacks one of its two pass groups (no shadow is then drawn).
    bool hasPasses() const { return m_passes == 2; }
    const clShadow* getShadow(int id) const;

private:
    int add(std::unique_ptr<clShadow> shadow);

    std::unique_ptr<clRenderScene> m_scene;
    std::unique_ptr<clModelObject> m_stencil;
    Zuz::Core::kvSmartPointer<Zuz::Sg::kvGroup> m_group;
    int m_next_id = 0;
    std::map<int, std::unique_ptr<clShadow>> m_shadows;
    Zuz::Math::kvVec3f m_common_offset{0, 0, 0};
    int m_passes = 0;
};
