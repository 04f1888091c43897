#include "engine/sg/kvAttrSet.h"

#include "engine/attrs/kvAttrFields.h"
#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvGeometryAttr2.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/gfx/kvVisualContext.h"

namespace Zuz::Sg {

using namespace Core;
using Attrs::kvGeometryAttr;

namespace {

// The attribute as a geometry attribute, null for any other class.
kvGeometryAttr* asGeometry(Attrs::kvAttr* attr) {
    return attr && attr->isOfType(kvGeometryAttr::getClassMeta()) ? static_cast<kvGeometryAttr*>(attr)
                                                                  : nullptr;
}

bool carriesBlendWeights(const kvGeometryAttr* geometry) {
    return geometry->_vertexArray && geometry->_vertexArray->getVertexFormat().getWeightCount() != 0;
}

// Stream geometry is skinned when its vertex array holds weights; classes
// derived from it are not looked at.
bool streamCarriesWeights(Attrs::kvAttr* attr) {
    if (!attr || attr->getMeta() != Attrs::kvGeometryAttr2::getClassMeta())
        return false;
    auto* stream = static_cast<Attrs::kvGeometryAttr2*>(attr);
    return stream->_vertexArray &&
           stream->_vertexArray->findVertexData(Gfx::kvVertexData::KV_VERTEX_COMPONENT_WEIGHT, 0) != nullptr;
}

} // namespace

KV_IMPLEMENT_CLASS(kvAttrSet, kvGroup)
KV_FIELDS(kvAttrSet)
if (auto* attributes = KV_OBJECT_FIELD(_attributes, Attrs::kvAttrList)) {
    attributes->_construct = true;
    attributes->_deepCopyMethod = kvMetaField::kCopyByValue;
    attributes->_shallowCopyMethod = kvMetaField::kCopyByValueShallow;
}
KV_FIELD(_trigger, kvBoolMetaField);
KV_FIELDS_END

void kvAttrSet::setAttrs(Attrs::kvAttrList* list) {
    kvSmartPointerAssign(_attributes, list);
}

void kvAttrSet::reset() {
    for (int i = 0; i < getAttrCount(); ++i)
        if (Attrs::kvAttr* attr = getAttr(i))
            attr->reset();
}

KV_IMPLEMENT_CLASS_EX(kvGeometry, kvAttrSet, false, &kvGeometry::userRegister, nullptr)
KV_FIELDS(kvGeometry)
Attrs::Fields::withDefault(KV_REDECLARE_FIELD(_trigger, kvBoolMetaField), true);
Attrs::Fields::notSaved(KV_OBJECT_FIELD(_renderList, Attrs::kvRenderListAttr));
KV_FIELDS_END

// The geometry set is a run-time field of its own, added once when the
// class registers. Copies and comparisons leave it alone: each node keeps
// the set it was made with.
void kvGeometry::userRegister() {
    if (!_Meta || _Meta->getMetaField("_geoSet"))
        return;
    Attrs::kvGeometrySetAttr::arkRegister();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    const int offset = int(offsetof(kvGeometry, _geoSet));
#pragma GCC diagnostic pop
    kvFieldDeclarer fields(_Meta);
    if (auto* geoSet =
            fields.declareObjectRef("_geoSet", &k_geoSet, offset, &Attrs::kvGeometrySetAttr::getClassTypeLazy,
                                    &Attrs::kvGeometrySetAttr::arkRegister)) {
        geoSet->_construct = true;
        Attrs::Fields::notCompared(Attrs::Fields::notCopied(Attrs::Fields::notSaved(geoSet)));
    }
    fields.finish();
}

int kvGeometry::renderListStateFromFlags() const {
    if (hasSkinnedAttr())
        return 0;
    if (_flags & USE_RENDER_LIST_DELETE_ORIGINAL)
        return 2;
    if (_flags & USE_RENDER_LIST)
        return 1;
    return 0;
}

void kvGeometry::updateRenderListState() {
    if (_geoSet)
        _geoSet->_renderListState = renderListStateFromFlags();
}

bool kvGeometry::createRenderList(Gfx::kvVisualContext* vc) {
    if (!_geoSet || !vc)
        return false;
    if (_geoSet->_renderListHandle != -1)
        return true;
    if (hasSkinnedAttr())
        return false;
    const int handle = vc->createRenderList();
    if (handle < 0)
        return false;
    vc->beginRenderListDraw(handle);
    for (int i = 0; i < getAttrCount(); ++i)
        if (Attrs::kvAttr* attr = getAttr(i))
            attr->apply(vc);
    if (!vc->endRenderListDraw())
        return false;
    _geoSet->setVisualContext(vc);
    _geoSet->_renderListHandle = handle;
    return true;
}

void kvGeometry::deleteRenderList(Gfx::kvVisualContext* vc) {
    if (!_geoSet || !vc || _geoSet->_renderListHandle == -1)
        return;
    vc->deleteRenderList(_geoSet->_renderListHandle);
    _geoSet->_renderListHandle = -1;
}

void kvGeometry::setFlags(int bits, bool on) {
    kvAttrSet::setFlags(bits, on);
    updateRenderListState();
}

void kvGeometry::setFlags(int flags) {
    kvAttrSet::setFlags(flags);
    updateRenderListState();
}

void kvGeometry::postFileRead() {
    kvAttrSet::postFileRead();
    updateRenderListState();
}

void kvGeometry::reset() {
    kvAttrSet::reset();
    if (_geoSet)
        _geoSet->reset();
}

bool kvGeometry::hasSkinnedAttr() const {
    for (int i = 0; i < getAttrCount(); ++i)
        if (kvGeometryAttr* geometry = asGeometry(getAttr(i));
            geometry ? carriesBlendWeights(geometry) : streamCarriesWeights(getAttr(i)))
            return true;
    return false;
}

void kvGeometry::transform(const Math::kvMatrix44f& m) {
    for (int i = 0; i < getAttrCount(); ++i)
        if (kvGeometryAttr* geometry = asGeometry(getAttr(i));
            geometry && geometry->_vertexArray && !carriesBlendWeights(geometry))
            geometry->transform(m);
}

int kvGeometry::getTotalTriangles() const {
    int total = 0;
    for (int i = 0; i < getAttrCount(); ++i) {
        Attrs::kvAttr* attr = getAttr(i);
        if (!attr)
            continue;
        kvGeometryAttr* geometry = asGeometry(attr);
        if (!geometry) {
            ++total;
            continue;
        }
        if (geometry->_primType == Gfx::KV_GFX_DRAW_TRIANGLES) {
            total += int(geometry->_numPrims);
        } else if (geometry->_primType == Gfx::KV_GFX_DRAW_TRIANGLE_STRIP) {
            // Each strip of n vertices makes n - 2 triangles; a damaged count
            // adds nothing rather than taking from the total.
            const long long verts = geometry->_vertexArray ? geometry->_vertexArray->_numVerts : 0;
            const long long strips = verts - 2LL * geometry->_numPrims;
            if (strips > 0)
                total += int(strips);
        }
    }
    return total;
}

void kvGeometry::updateUsageFlags(unsigned bits, bool set) {
    for (int i = 0; i < getAttrCount(); ++i) {
        kvGeometryAttr* geometry = asGeometry(getAttr(i));
        if (!geometry || !geometry->_vertexArray)
            continue;
        const unsigned old = geometry->_vertexArray->_usageFlags;
        geometry->_vertexArray->setUsageFlags(set ? old | bits : old & bits);
    }
}

KV_IMPLEMENT_OBJECT_LIST(kvNonRefCountedAttrSetList, kvNonRefCountedObjectList, kvAttrSet)
KV_IMPLEMENT_OBJECT_LIST(kvGeometryList, kvObjectList, kvGeometry)

} // namespace Zuz::Sg
