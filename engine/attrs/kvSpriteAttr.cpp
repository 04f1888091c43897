#include "engine/attrs/kvSpriteAttr.h"

#include "engine/attrs/kvAttrFields.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/gfx/kvVisualContext.h"

namespace Zuz::Attrs {

using namespace Core;
using namespace Gfx;
using namespace Attrs::Fields;

namespace {
// Asked while an instance is being destroyed: it no longer counts itself.
bool lastInstance(kvMetaObject* meta) {
    return !meta || meta->getInstanceCount(true) == 0;
}
} // namespace

kvObject* kvSpriteAttr::_extension = nullptr;
kvObject* kvPointSpriteSizeAttr::_extension = nullptr;

KV_IMPLEMENT_CLASS(kvSpriteAttr, kvVisualAttribute)
KV_FIELDS(kvSpriteAttr)
enumOf(KV_FIELD(_spriteType, kvEnumMetaField), &kvPointSpriteExt::getKV_GFX_SPRITE_TYPEMetaEnum, 0);
KV_FIELD(_numPrims, kvUnsignedIntMetaField);
KV_FIELD(_offset, kvUnsignedIntMetaField);
KV_OBJECT_FIELD(_vertexArray, kvVertexArray);
enumOf(KV_FIELD(_spriteSpace, kvEnumMetaField), &kvPointSpriteExt::getKV_GFX_SPRITE_SIZE_SPACEMetaEnum, 0);
withDefault(KV_FIELD(_autoVertexShader, kvBoolMetaField), true);
KV_FIELDS_END

void kvSpriteAttr::configurePointSprite(kvPointSpriteExt::KV_GFX_SPRITE_TYPE type, unsigned int count,
                                        unsigned int first) {
    _spriteType = type;
    _numPrims = count;
    _offset = first;
}

void kvSpriteAttr::apply(kvVisualContext* vc) {
    vc->setVertexArray(_vertexArray);
    auto* ext = static_cast<kvPointSpriteExt*>(_extension);
    if (!ext)
        return;
    ext->setSizeSpace(kvPointSpriteExt::KV_GFX_SPRITE_SIZE_SPACE(_spriteSpace));
    ext->beginSpriteDraw();
    ext->drawSprites(int(_numPrims), int(_offset));
    ext->endSpriteDraw();
}

void kvSpriteAttr::synchronizeDefault(kvVisualContext* vc) {
    if (!_extension)
        _extension = vc->getExt("kvPointSpriteExt");
}

void kvSpriteAttr::reset() {
    _extension = nullptr;
    if (_vertexArray)
        _vertexArray->reset();
}

void kvSpriteAttr::userDestruct() {
    if (lastInstance(getMeta()))
        _extension = nullptr;
    kvVisualAttribute::userDestruct();
}

KV_IMPLEMENT_CLASS(kvPointSpriteSizeAttr, kvVisualAttribute)
KV_FIELDS(kvPointSpriteSizeAttr)
withDefault(KV_FIELD(_size, kvFloatMetaField), 0.1f);
KV_FIELDS_END

void kvPointSpriteSizeAttr::apply(kvVisualContext*) {
    if (auto* ext = static_cast<kvPointSpriteExt*>(_extension))
        ext->setSize(_size);
}

void kvPointSpriteSizeAttr::synchronizeDefault(kvVisualContext* vc) {
    if (!_extension)
        _extension = vc->getExt("kvPointSpriteExt");
}

void kvPointSpriteSizeAttr::userDestruct() {
    if (lastInstance(getMeta()))
        _extension = nullptr;
    kvVisualAttribute::userDestruct();
}

} // namespace Zuz::Attrs
