#include "engine/attrs/kvGeometryAttr2.h"

#include "engine/attrs/kvAttrFields.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/gfx/kvCapabilityManager.h"
#include "engine/gfx/kvVisualContext.h"

namespace Zuz::Attrs {

using namespace Core;
using namespace Gfx;
using namespace Attrs::Fields;

KV_IMPLEMENT_CLASS(kvGeometryAttr2, kvVisualAttribute)
KV_FIELDS(kvGeometryAttr2)
KV_OBJECT_FIELD(_vertexArray, kvVertexArray2);
KV_OBJECT_FIELD(_indexArray, kvIndexArray);
KV_OBJECT_FIELD(_stripLengths, kvPrimLengthArray);
enumOf(KV_FIELD(_primType, kvEnumMetaField), &getKV_GFX_DRAWMetaEnum, KV_GFX_DRAW_POINTS);
KV_FIELD(_numPrims, kvUnsignedIntMetaField);
KV_FIELD(_offset, kvUnsignedIntMetaField);
onChange(KV_FIELD(_unitID, kvUnsignedIntMetaField), &kvGeometryAttr2::synchronizeCachedUnitID);
withDefault(KV_FIELD(_drawState, kvBoolMetaField), true);
KV_FIELDS_END

void kvGeometryAttr2::setVertexArray(kvSmartPointer<kvVertexArray2> array) {
    kvSmartPointerAssign(_vertexArray, array.get());
}

void kvGeometryAttr2::setPrimLengthArray(kvSmartPointer<kvPrimLengthArray> lengths) {
    kvSmartPointerAssign(_stripLengths, lengths.get());
}

bool kvGeometryAttr2::configurePrimitive(KV_GFX_DRAW type, unsigned int count, unsigned int offset) {
    _primType = type;
    _numPrims = count;
    _offset = offset;
    kvGeometryPrimitives::configureStrips(_stripLengths, getMemoryPool(), type, count);
    return true;
}

unsigned int kvGeometryAttr2::getNumVerts() const {
    if (_indexArray) {
        const unsigned count = _vertexArray ? _vertexArray->getCount(0) : 0;
        return count > _offset ? count - _offset : 0;
    }
    return kvGeometryPrimitives::vertexCount(_primType, _numPrims, _stripLengths);
}

int kvGeometryAttr2::getUnitCount(kvCapabilityManager* caps) {
    return caps ? caps->getCapability(KV_GFX_CAPABILITY_MAX_VERTEX_STREAM) : 1;
}

void kvGeometryAttr2::apply(kvVisualContext* vc) {
    vc->setVertexArray(_vertexArray, _unitID);
    if (_drawState)
        kvGeometryPrimitives::draw(vc, _indexArray, _stripLengths, _primType, _numPrims, _offset);
}

void kvGeometryAttr2::reset() {
    if (_vertexArray)
        _vertexArray->reset();
    if (_indexArray)
        _indexArray->reset();
}

// ---------------------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvGeometrySetAttr, kvVisualAttribute)
KV_FIELDS(kvGeometrySetAttr)
runTimeShared(KV_OBJECT_FIELD(_vc, kvVisualContext));
runTimeHandle(withDefault(KV_FIELD(_renderListHandle, kvIntMetaField), int32_t(-1)));
KV_OBJECT_FIELD(_geometryAttrList, kvGeometryAttrList);
enumOf(KV_FIELD(_renderListState, kvEnumMetaField), &kvGeometrySetAttr::getATTR_FLAGSMetaEnum,
       kvGeometrySetAttr::IMMEDIATE);
withDefault(KV_FIELD(_drawState, kvBoolMetaField), true);
KV_FIELDS_END

kvMetaEnum* kvGeometrySetAttr::getATTR_FLAGSMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"IMMEDIATE", "USE_RENDER_LIST", "USE_RENDER_LIST_DELETE_ORIGINAL"};
    static const int values[] = {IMMEDIATE, USE_RENDER_LIST, USE_RENDER_LIST_DELETE_ORIGINAL};
    return kvLazyMetaEnum(&meta, "ATTR_FLAGS", names, values, 3);
}

void kvGeometrySetAttr::setVisualContext(kvVisualContext* vc) {
    kvSmartPointerAssign(_vc, vc);
}

void kvGeometrySetAttr::applyGeometries(kvVisualContext* vc) {
    if (!_geometryAttrList)
        return;
    for (int i = 0; i < _geometryAttrList->getCount(); ++i)
        if (kvObject* entry = _geometryAttrList->kvObjectList::get(i);
            entry && entry->isOfType(kvAttr::getClassMeta()))
            static_cast<kvAttr*>(entry)->apply(vc);
}

bool kvGeometrySetAttr::buildRenderList(kvVisualContext* vc) {
    const int handle = vc->createRenderList();
    if (handle < 0) {
        _renderListState = IMMEDIATE;
        return false;
    }
    vc->beginRenderListDraw(handle);
    bool recorded = true;
    for (int i = 0; _geometryAttrList && i < _geometryAttrList->getCount(); ++i) {
        kvObject* entry = _geometryAttrList->kvObjectList::get(i);
        if (!entry || !entry->isOfType(kvGeometryAttr::getClassMeta())) {
            recorded = false;
            break;
        }
        static_cast<kvGeometryAttr*>(entry)->apply(vc);
    }
    if (!vc->endRenderListDraw() || !recorded) {
        vc->deleteRenderList(handle);
        _renderListState = IMMEDIATE;
        return false;
    }
    setVisualContext(vc);
    _renderListHandle = handle;
    // Every entry was checked to be a geometry while recording.
    if (_renderListState == USE_RENDER_LIST_DELETE_ORIGINAL)
        for (int i = 0; _geometryAttrList && i < _geometryAttrList->getCount(); ++i)
            if (kvVertexArray* array =
                    static_cast<kvGeometryAttr*>(_geometryAttrList->kvObjectList::get(i))->_vertexArray)
                array->userDestruct();
    return true;
}

void kvGeometrySetAttr::apply(kvVisualContext* vc) {
    if (_renderListState != IMMEDIATE) {
        if (_renderListHandle == -1)
            buildRenderList(vc);
        if (_renderListHandle >= 0 && _drawState && vc->executeRenderList(_renderListHandle))
            return;
    }
    if (_drawState)
        applyGeometries(vc);
}

void kvGeometrySetAttr::setup(kvVisualContext* vc) {
    if (_renderListState != IMMEDIATE && _renderListHandle == -1)
        buildRenderList(vc);
}

void kvGeometrySetAttr::reset() {
    for (int i = 0; _geometryAttrList && i < _geometryAttrList->getCount(); ++i)
        if (kvObject* entry = _geometryAttrList->kvObjectList::get(i);
            entry && entry->isOfType(kvAttr::getClassMeta()))
            static_cast<kvAttr*>(entry)->reset();
    if (_renderListHandle != -1 && _vc)
        _vc->deleteRenderList(_renderListHandle);
    _renderListHandle = -1;
    setVisualContext(nullptr);
}

void kvGeometrySetAttr::userDestruct() {
    reset();
    kvVisualAttribute::userDestruct();
}

// ---------------------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvGeometryMaskAttr, kvVisualAttribute)
KV_FIELDS(kvGeometryMaskAttr)
withDefault(KV_FIELD(_mask, kvUnsignedIntMetaField), 0xFFFFFFFFu);
KV_FIELDS_END

void kvGeometryMaskAttr::apply(kvVisualContext* vc) {
    vc->setVertexMask(kvVertexComponentFilter(_mask));
}
void kvGeometryMaskAttr::synchronizeDefault(kvVisualContext* vc) {
    _mask = vc->getVertexMask()._mask;
}

} // namespace Zuz::Attrs
