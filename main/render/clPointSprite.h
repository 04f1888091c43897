#pragma once
// A batch of up to N camera-facing textured points (particles, light dots) drawn through the render
// context's point-sprite extension, as one small subtree a render scene links like a model. Sprites
// sit in blocks of 64, one vertex array and one geometry each; blocks wholly beyond the count in use
// are switched off, sprites beyond it inside a block made transparent.
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvGfxEnums.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/math/kvVec2f.h"
#include "engine/math/kvVec3f.h"
#include "engine/math/kvVec4f.h"

#include <vector>

namespace Zuz::Attrs {
class kvBlendFunctionAttr;
class kvTextureAttr;
class kvTextureBindAttr;
class kvTextureStateAttr;
} // namespace Zuz::Attrs
namespace Zuz::Gfx {
class kvImage;
class kvPointSpriteExt;
} // namespace Zuz::Gfx
namespace Zuz::Sg {
class kvAttrSet;
class kvSwitch;
} // namespace Zuz::Sg

class clPointSprite {
public:
    using tdBlendFunc = int;
    static constexpr int kBlockSize = 64;

    clPointSprite(int n, bool rotatable);
    ~clPointSprite();
    clPointSprite(const clPointSprite&) = delete;
    clPointSprite& operator=(const clPointSprite&) = delete;

    Zuz::Sg::kvAttrSet* getNode() const { return m_node.get(); }
    int setNum(int num);
    int getNum() const { return m_count; }
    int getCapacity() const { return m_capacity; }

    void setPosition(const Zuz::Math::kvVec3f& p);
    void setPosition(int i, const Zuz::Math::kvVec3f& p);
    void setColor(const Zuz::Math::kvVec4f& c);
    void setColor(int i, const Zuz::Math::kvVec4f& c);
    void setSize(const Zuz::Math::kvVec2f& s);
    void setSize(int i, const Zuz::Math::kvVec2f& s);
    void setRotate(float radians);
    void setRotate(int i, float radians);
    void setTextureCoord(const Zuz::Math::kvVec2f& corner0, const Zuz::Math::kvVec2f& corner1);
    void setTextureCoord(int i, const Zuz::Math::kvVec2f& corner0, const Zuz::Math::kvVec2f& corner1);

    static Zuz::Gfx::KV_GFX_BLENDING_FUNCTION getBlendFunc(tdBlendFunc f);
    void setBlendFunc(tdBlendFunc src, tdBlendFunc dst);
    void setBlendFuncSource(tdBlendFunc src);
    void setBlendFuncDestination(tdBlendFunc dst);
    void setTexture(Zuz::Attrs::kvTextureAttr* texture);
    void setImage(Zuz::Gfx::kvImage* image);

    Zuz::Sg::kvSwitch* getSwitch() const { return m_switch.get(); }
    Zuz::Gfx::kvPointSpriteExt* getExtension() const { return m_extension.get(); }
    Zuz::Gfx::kvVertexArray* getBlockArray(int block) const {
        return m_arrays[static_cast<std::size_t>(block)].get();
    }

private:
    // Makes the block of sprite i the extension's current array; its slot, or -1 when i is not in use.
    int select(int i) const;
    void setMaskBit(int block, bool on);

    int m_capacity = 0;
    int m_count = 0;
    Zuz::Core::kvSmartPointer<Zuz::Gfx::kvPointSpriteExt> m_extension;
    Zuz::Core::kvSmartPointer<Zuz::Sg::kvAttrSet> m_node;
    Zuz::Core::kvSmartPointer<Zuz::Sg::kvSwitch> m_switch;
    std::vector<Zuz::Core::kvSmartPointer<Zuz::Gfx::kvVertexArray>> m_arrays;
    Zuz::Core::kvSmartPointer<Zuz::Attrs::kvTextureAttr> m_texture;
    Zuz::Core::kvSmartPointer<Zuz::Attrs::kvTextureBindAttr> m_texture_bind;
    Zuz::Core::kvSmartPointer<Zuz::Attrs::kvTextureStateAttr> m_texture_state;
    Zuz::Core::kvSmartPointer<Zuz::Attrs::kvBlendFunctionAttr> m_blend_func;
    bool m_rotatable = false;
};
