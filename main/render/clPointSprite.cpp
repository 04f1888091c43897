#include "main/render/clPointSprite.h"

#include "engine/attrs/kvAttr.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvSpriteAttr.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/gfx/kvImage.h"
#include "engine/gfx/kvPointSpriteExt.h"
#include "engine/gfx/kvVisualContext.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvSwitch.h"
#include "main/render/clGraphics.h"
#include "main/render/clRenderBuffer.h"

#include <algorithm>
#include <cstdio>

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Gfx;
using namespace Zuz::Math;
using namespace Zuz::Sg;

namespace {

template <class T> kvSmartPointer<T> makeObject() {
    kvSmartPointer<T> object;
    object.adopt(static_cast<T*>(T::_instantiate()));
    return object;
}

constexpr std::uint32_t kFormat = 0x00210005u;
constexpr std::uint32_t kRotatableFormat = 0x01210005u;

} // namespace

clPointSprite::clPointSprite(int n, bool rotatable)
    : m_capacity(std::max(n, 0)), m_count(std::max(n, 0)), m_rotatable(rotatable) {
    m_node = makeObject<kvAttrSet>();
    m_switch = makeObject<kvSwitch>();
    m_texture = makeObject<kvTextureAttr>();
    m_texture_bind = makeObject<kvTextureBindAttr>();
    m_texture_state = makeObject<kvTextureStateAttr>();
    m_blend_func = makeObject<kvBlendFunctionAttr>();

    auto alphaState = makeObject<kvAlphaStateAttr>();
    alphaState->setState(true);
    auto alphaFunc = makeObject<kvAlphaFunctionAttr>();
    alphaFunc->setAlphaFunc(KV_GFX_ALPHA_FUNCTION_GREATER);
    alphaFunc->setRefValue(0.1f);
    auto blendState = makeObject<kvBlendStateAttr>();
    blendState->setState(true);
    m_blend_func->setSource(KV_GFX_BLENDING_FUNCTION_SOURCE_ALPHA);
    m_blend_func->setDestination(KV_GFX_BLENDING_FUNCTION_ONE_MINUS_SOURCE_ALPHA);
    auto lighting = makeObject<kvLightingStateAttr>();
    lighting->setState(false);
    m_texture_state->setState(false);
    kvAttrList* list = kvAttrList::_instantiate();
    for (kvAttr* a : std::initializer_list<kvAttr*>{alphaState.get(), alphaFunc.get(), blendState.get(),
                                                    m_blend_func.get(), lighting.get(), m_texture_bind.get(),
                                                    m_texture_state.get()})
        list->append(a);
    m_node->setAttrs(list);
    list->release();
    m_node->appendChild(m_switch.get());

    const kvVertexFormat format(rotatable ? kRotatableFormat : kFormat);
    kvVisualContext* context = nullptr;
    if (clGraphics* graphics = clGraphics::getInstance(); graphics && graphics->getRenderBuffer())
        context = graphics->getRenderBuffer()->getVisualContext();
    if (context)
        if (kvContextExt* ext = context->getExt("kvPointSpriteExt");
            ext && ext->isOfType(kvPointSpriteExt::getClassMeta()))
            m_extension = static_cast<kvPointSpriteExt*>(ext);
    if (!m_extension) {
        // Without a render context nothing can be drawn: the batch stays empty.
        std::fprintf(stderr, "clPointSprite : no point-sprite extension\n");
        m_capacity = m_count = 0;
        return;
    }
    if (!m_extension->isHardwareSpriteSupported(format))
        std::fprintf(stderr, "clPointSprite : SW Processing.....\n");
    m_extension->setSizeSpace(kvPointSpriteExt::KV_GFX_SPRITE_SIZE_WORLD_COORDINATE);

    for (int first = 0; first < m_capacity; first += kBlockSize) {
        const int count = std::min(kBlockSize, m_capacity - first);
        auto array = makeObject<kvVertexArray>();
        m_extension->configure(array.get(), format, static_cast<unsigned>(count), 4, nullptr);
        m_extension->bindArrays(array.get(), nullptr);
        for (int slot = 0; slot < count; ++slot) {
            const auto s = static_cast<unsigned>(slot);
            m_extension->setPointSpriteSize(s, kvVec2f(1, 1));
            m_extension->setColor(s, kvVec4f(0, 0, 0, 0));
            m_extension->setTextureCoord(0, s, kvVec2f(0, 0));
            m_extension->setTextureCoord(1, s, kvVec2f(1, 1));
        }
        auto sprite = makeObject<kvSpriteAttr>();
        kvSmartPointerAssign(sprite->_vertexArray, array.get());
        sprite->configurePointSprite(kvPointSpriteExt::KV_GFX_SPRITE_TYPE_POINTS,
                                     static_cast<unsigned>(count), 0);
        auto geometry = makeObject<kvGeometry>();
        kvAttrList* attrs = kvAttrList::_instantiate();
        attrs->append(sprite.get());
        geometry->setAttrs(attrs);
        attrs->release();
        m_switch->appendChild(geometry.get());
        m_arrays.push_back(array);
    }
    if (m_switch->_childMask)
        m_switch->_childMask->setAll();
}

clPointSprite::~clPointSprite() {
    m_blend_func = nullptr;
    m_texture_state = nullptr;
    m_texture_bind = nullptr;
    m_texture = nullptr;
    m_switch = nullptr;
    m_node = nullptr;
    m_arrays.clear();
    m_extension = nullptr;
}

int clPointSprite::select(int i) const {
    if (i < 0 || i >= m_count || !m_extension)
        return -1;
    m_extension->bindArrays(m_arrays[static_cast<std::size_t>(i / kBlockSize)].get(), nullptr);
    return i % kBlockSize;
}

void clPointSprite::setMaskBit(int block, bool on) {
    if (!m_switch || !m_switch->_childMask)
        return;
    m_switch->_childMask->setBit(static_cast<std::uint32_t>(block), on);
}

int clPointSprite::setNum(int num) {
    num = std::clamp(num, 0, m_capacity);
    if (num == m_count)
        return num;
    bool blockOff = false;
    for (int i = 0; i < m_capacity; ++i) {
        if (i % kBlockSize == 0) {
            const int block = i / kBlockSize;
            if (blockOff || i >= num) {
                blockOff = true;
                setMaskBit(block, false);
                i += kBlockSize - 1;
                continue;
            }
            setMaskBit(block, true);
            m_extension->bindArrays(m_arrays[static_cast<std::size_t>(block)].get(), nullptr);
        }
        if (i >= num)
            m_extension->setColor(static_cast<unsigned>(i % kBlockSize), kvVec4f(0, 0, 0, 0));
    }
    m_count = num;
    return num;
}

void clPointSprite::setPosition(const kvVec3f& p) {
    for (int i = 0; i < m_count; ++i)
        setPosition(i, p);
}

void clPointSprite::setPosition(int i, const kvVec3f& p) {
    if (const int slot = select(i); slot >= 0)
        m_extension->setPosition(static_cast<unsigned>(slot), p);
}

void clPointSprite::setColor(const kvVec4f& c) {
    for (int i = 0; i < m_count; ++i)
        setColor(i, c);
}

void clPointSprite::setColor(int i, const kvVec4f& c) {
    if (const int slot = select(i); slot >= 0)
        m_extension->setColor(static_cast<unsigned>(slot), c);
}

void clPointSprite::setSize(const kvVec2f& s) {
    for (int i = 0; i < m_count; ++i)
        setSize(i, s);
}

void clPointSprite::setSize(int i, const kvVec2f& s) {
    if (const int slot = select(i); slot >= 0)
        m_extension->setPointSpriteSize(static_cast<unsigned>(slot), s);
}

void clPointSprite::setRotate(float radians) {
    for (int i = 0; i < m_count; ++i)
        setRotate(i, radians);
}

void clPointSprite::setRotate(int i, float radians) {
    if (!m_rotatable)
        return;
    if (const int slot = select(i); slot >= 0)
        m_extension->setPointSpriteRadian(static_cast<unsigned>(slot), radians);
}

void clPointSprite::setTextureCoord(const kvVec2f& corner0, const kvVec2f& corner1) {
    for (int i = 0; i < m_count; ++i)
        setTextureCoord(i, corner0, corner1);
}

void clPointSprite::setTextureCoord(int i, const kvVec2f& corner0, const kvVec2f& corner1) {
    if (const int slot = select(i); slot >= 0) {
        m_extension->setTextureCoord(0, static_cast<unsigned>(slot), corner0);
        m_extension->setTextureCoord(1, static_cast<unsigned>(slot), corner1);
    }
}

KV_GFX_BLENDING_FUNCTION clPointSprite::getBlendFunc(tdBlendFunc f) {
    if (f < 0 || f > 10)
        return KV_GFX_BLENDING_FUNCTION_ONE;
    return static_cast<KV_GFX_BLENDING_FUNCTION>(f);
}

void clPointSprite::setBlendFunc(tdBlendFunc src, tdBlendFunc dst) {
    setBlendFuncSource(src);
    setBlendFuncDestination(dst);
}

void clPointSprite::setBlendFuncSource(tdBlendFunc src) {
    m_blend_func->setSource(getBlendFunc(src));
}

void clPointSprite::setBlendFuncDestination(tdBlendFunc dst) {
    m_blend_func->setDestination(getBlendFunc(dst));
}

void clPointSprite::setTexture(kvTextureAttr* texture) {
    m_texture->reset();
    m_texture_bind->setTexture(texture);
    m_texture_state->setState(texture != nullptr);
}

void clPointSprite::setImage(kvImage* image) {
    if (!image) {
        m_texture_bind->setTexture(nullptr);
        m_texture_state->setState(false);
        return;
    }
    m_texture->reset();
    m_texture->setMagnificationFilter(KV_GFX_TEXTURE_FILTER_LINEAR);
    m_texture->setMinificationFilter(KV_GFX_TEXTURE_FILTER_LINEAR);
    m_texture->setWrapS(KV_GFX_TEXTURE_WRAP_REPEAT);
    m_texture->setWrapT(KV_GFX_TEXTURE_WRAP_REPEAT);
    m_texture->_source = KV_GFX_TEXTURE_SOURCE_IMAGE;
    m_texture->setImage(image, 0);
    m_texture_bind->setTexture(m_texture.get());
    m_texture_state->setState(true);
}
