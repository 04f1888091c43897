#include "engine/attrs/kvRenderDestinationAttr.h"

#include "engine/attrs/kvAttrFields.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvGfxTypes.h"
#include "engine/gfx/kvVisualContext.h"

namespace Zuz::Attrs {

using namespace Core;
using namespace Gfx;
using namespace Attrs::Fields;

namespace {
enum { kInherit = 0, kAutonomous = 1, kUseDefault = 2 };
enum { kAutoCreate = 0, kUseSpecified = 1 };
} // namespace

KV_IMPLEMENT_CLASS(kvRenderDestinationAttr, kvVisualAttribute)
KV_FIELDS(kvRenderDestinationAttr)
notSaved(enumOf(KV_FIELD(_iCreateMode, kvEnumMetaField),
                &kvRenderDestinationAttr::getRENDERDESTINATION_CREATE_MODEMetaEnum, kInherit));
notSaved(enumOf(KV_FIELD(_iTexCreateMode, kvEnumMetaField),
                &kvRenderDestinationAttr::getRENDERDESTINATION_TEXTURE_CREATE_MODEMetaEnum, kAutoCreate));
runTimeHandle(withDefault(KV_FIELD(_iRDHandle, kvIntMetaField), int32_t(-1)));
notSaved(KV_FIELD(_bEnabled, kvBoolMetaField));
notSaved(withDefault(KV_FIELD(_iPrevRDHandle, kvIntMetaField), int32_t(-1)));
notSaved(KV_OBJECT_FIELD(_pTex, kvTextureAttr));
enumOf(KV_FIELD(_iType, kvEnumMetaField), &getKV_GFX_RENDERDESTINATION_TYPEMetaEnum,
       KV_GFX_RENDERDESTINATION_DOUBLE_BUFFERED_VISUAL);
notSaved(withDefault(KV_FIELD(_iSizeX, kvIntMetaField), int32_t(-1)));
notSaved(withDefault(KV_FIELD(_iSizeY, kvIntMetaField), int32_t(-1)));
notSaved(withDefault(KV_FIELD(_iColorBitCount, kvIntMetaField), int32_t(-1)));
notSaved(withDefault(KV_FIELD(_iAlphaBitCount, kvIntMetaField), int32_t(-1)));
notSaved(withDefault(KV_FIELD(_iDepthBitCount, kvIntMetaField), int32_t(-1)));
notSaved(withDefault(KV_FIELD(_iStencilBitCount, kvIntMetaField), int32_t(-1)));
runTimeShared(KV_OBJECT_FIELD(_vc, kvVisualContext));
KV_FIELDS_END

kvMetaEnum* kvRenderDestinationAttr::getRENDERDESTINATION_CREATE_MODEMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"RENDERDESTINATION_CREATE_MODE_INHERIT",
                                        "RENDERDESTINATION_CREATE_MODE_AUTONOMOUS",
                                        "RENDERDESTINATION_CREATE_MODE_USE_DEFAULT"};
    static const int values[] = {0, 1, 2};
    return kvLazyMetaEnum(&meta, "RENDERDESTINATION_CREATE_MODE", names, values, 3);
}

kvMetaEnum* kvRenderDestinationAttr::getRENDERDESTINATION_TEXTURE_CREATE_MODEMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"RENDERDESTINATION_TEXTURE_CREATE_MODE_AUTO_CREATE",
                                        "RENDERDESTINATION_TEXTURE_CREATE_MODE_USE_SPECIFIED"};
    static const int values[] = {0, 1};
    return kvLazyMetaEnum(&meta, "RENDERDESTINATION_TEXTURE_CREATE_MODE", names, values, 2);
}

void kvRenderDestinationAttr::apply(kvVisualContext* vc) {
    if (!_bEnabled)
        return;
    _iPrevRDHandle = vc->getCurrentRenderDestination();
    if (_iRDHandle < 0) {
        if (_iCreateMode != kAutonomous) {
            int w = 0, h = 0;
            vc->getRenderDestinationSize(_iPrevRDHandle, &w, &h);
            _iSizeX = w;
            _iSizeY = h;
            _iColorBitCount = vc->getColorBitsPerPixel(_iPrevRDHandle);
            _iAlphaBitCount = vc->getAlphaBitsPerPixel(_iPrevRDHandle);
            _iDepthBitCount = vc->getDepthBitsPerPixel(_iPrevRDHandle);
            _iStencilBitCount = vc->getStencilBitsPerPixel(_iPrevRDHandle);
        }
        if (_iCreateMode == kUseDefault) {
            _iRDHandle = _iPrevRDHandle;
        } else {
            kvRenderDestinationFormat format;
            format._type = KV_GFX_RENDERDESTINATION_TYPE(_iType);
            format._width = _iSizeX;
            format._height = _iSizeY;
            format._colorBits = _iColorBitCount;
            format._alphaBits = _iAlphaBitCount;
            format._depthBits = _iDepthBitCount;
            format._stencilBits = _iStencilBitCount;
            _iRDHandle = vc->createRenderDestination(&format);
        }
    }
    kvSmartPointerAssign(_vc, vc);
}

void kvRenderDestinationAttr::synchronizeDefault(kvVisualContext* vc) {
    const int current = vc->getCurrentRenderDestination();
    _iRDHandle = current;
    _iColorBitCount = vc->getColorBitsPerPixel(current);
    _iAlphaBitCount = vc->getAlphaBitsPerPixel(current);
    _iDepthBitCount = vc->getDepthBitsPerPixel(current);
    _iStencilBitCount = vc->getStencilBitsPerPixel(current);
    int w = 0, h = 0;
    vc->getRenderDestinationSize(current, &w, &h);
    _iSizeX = w;
    _iSizeY = h;
}

void kvRenderDestinationAttr::reset() {
    if (_iCreateMode == kUseDefault)
        return;
    if (_vc && _iRDHandle >= 0)
        _vc->deleteRenderDestination(_iRDHandle);
    kvSmartPointerAssign(_vc, static_cast<kvVisualContext*>(nullptr));
    _iRDHandle = -1;
}

void kvRenderDestinationAttr::userDestruct() {
    reset();
    kvVisualAttribute::userDestruct();
}

// ---------------------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvSetRenderDestinationAttr, kvVisualAttribute)
KV_FIELDS(kvSetRenderDestinationAttr)
KV_OBJECT_FIELD(_pRDAttr, kvRenderDestinationAttr);
KV_FIELDS_END

void kvSetRenderDestinationAttr::apply(kvVisualContext* vc) {
    kvRenderDestinationAttr* d = _pRDAttr;
    if (!d)
        return;
    if (d->_iRDHandle < 0)
        d->apply(vc);
    if (d->_iRDHandle < 0)
        return;
    if (d->_iType != KV_GFX_RENDERDESTINATION_TEXTURE) {
        vc->setRenderDestination(d->_iRDHandle, KV_GFX_BUFFER_SELECT_BACK_BUFFER);
        return;
    }
    kvTextureAttr* t = d->_pTex;
    if (!t)
        return;
    if (t->_source != KV_GFX_TEXTURE_SOURCE_BUFFER) {
        t->reset();
        t->_source = KV_GFX_TEXTURE_SOURCE_BUFFER;
    }
    if (t->_texId >= 0) {
        int id = t->_texId;
        vc->setRenderDestination(d->_iRDHandle, &id, KV_GFX_BUFFER_SELECT_BACK_BUFFER);
    } else if (d->_iTexCreateMode == kAutoCreate) {
        int id = -1;
        vc->setRenderDestination(d->_iRDHandle, &id, KV_GFX_BUFFER_SELECT_BACK_BUFFER);
        t->_texId = id;
    }
}

void kvSetRenderDestinationAttr::synchronizeDefault(kvVisualContext* vc) {
    if (!_pRDAttr)
        _pRDAttr = kvRenderDestinationAttr::_instantiate(getMemoryPool());
    _pRDAttr->synchronizeDefault(vc);
}

void kvSetRenderDestinationAttr::reset() {
    if (_pRDAttr)
        _pRDAttr->reset();
}

void kvSetRenderDestinationAttr::userDestruct() {
    reset();
    kvVisualAttribute::userDestruct();
}

} // namespace Zuz::Attrs
