#include "engine/attrs/kvMorphAttrs.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/attrs/kvAttrFields.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/math/kvMathLibrary.h"

namespace Zuz::Attrs {

using namespace Core;
using namespace Gfx;
using namespace Math;
using namespace Attrs::Fields;

bool kvVector3MorphData::_normalizeMorphTarget = false;

KV_IMPLEMENT_CLASS_EX(kvVec3fAlignedList, kvVec3fList, false, &kvVec3fAlignedList::userRegister, nullptr)
KV_FIELDS(kvVec3fAlignedList)
kvSetUpListBlockField(KV_REDECLARE_FIELD(_data, kvMemoryRefMetaField), kvVec3fMetaField::getMetaField());
KV_FIELDS_END

void kvVec3fAlignedList::userRegister() {
    if (kvResource* resource = kvResource::getGlobalResource())
        resource->addAlignmentPair("VertexData", 16);
    if (auto* data = static_cast<kvMemoryRefMetaField*>(k_data))
        data->setAlignmentType("VertexData");
}

KV_IMPLEMENT_ABSTRACT_CLASS(kvMorphData, kvObject)
KV_NO_FIELDS(kvMorphData)

KV_IMPLEMENT_OBJECT_LIST(kvMorphDataList, kvObjectList, kvMorphData)

KV_IMPLEMENT_CLASS(kvVector3MorphData, kvMorphData)
KV_FIELDS(kvVector3MorphData)
KV_OBJECT_FIELD(_base, kvVec3fAlignedList);
constructed(KV_OBJECT_FIELD(_targets, kvVec3fListList));
KV_FIELD(_targetCount, kvIntMetaField);
KV_FIELD(_vertexCount, kvIntMetaField);
constructed(KV_OBJECT_FIELD(_activeTargets, kvPointerList));
constructed(KV_OBJECT_FIELD(_activeCoeff, kvFloatList));
notSaved(KV_FIELD(_activeCount, kvIntMetaField));
enumOf(KV_FIELD(_component, kvEnumMetaField), &getKV_GFX_VERTEX_COMPONENTMetaEnum, KV_GFX_POSITION);
withDefault(KV_FIELD(_dirty, kvBoolMetaField), true);
KV_FIELDS_END

void kvVector3MorphData::setActiveCount(int n) {
    if (n < 0 || n == _activeCount || !_activeTargets || !_activeCoeff)
        return;
    _dirty = true;
    const int old = _activeTargets->getCount();
    _activeTargets->setCount(n);
    _activeCoeff->setCount(n);
    for (int i = old; i < n; ++i) {
        (*_activeTargets)[i] = nullptr;
        (*_activeCoeff)[i] = 0.0f;
    }
    _activeCount = n;
}

void kvVector3MorphData::setActiveTargetCoefficient(int slot, float weight) {
    if (slot < 0 || slot >= _activeCount)
        return;
    float& current = (*_activeCoeff)[slot];
    if (std::fabs(current - weight) > 5e-7f) {
        _dirty = true;
        current = weight;
    }
}

float kvVector3MorphData::getActiveTargetCoefficient(int slot) const {
    return slot >= 0 && slot < _activeCount ? (*_activeCoeff)[slot] : 0.0f;
}

void kvVector3MorphData::setActiveTargetIndex(int slot, int target) {
    if (slot < 0 || slot >= _activeCount || !_targets || target < 0 || target >= _targets->getCount())
        return;
    kvVec3fList* list = _targets->get(target);
    void* elements = list ? list->data() : nullptr;
    if ((*_activeTargets)[slot] != elements) {
        (*_activeTargets)[slot] = elements;
        _dirty = true;
    }
}

void kvVector3MorphData::morph(kvVertexArray* vertices) {
    if (!_dirty)
        return;
    _dirty = false;
    if (_activeCount == 0 || !vertices || !_base)
        return;
    // The counts come from files: blend no more vectors than every list and
    // the destination hold.
    unsigned count = unsigned(std::max(_vertexCount, 0));
    count = std::min(count, unsigned(_base->getCount()));
    std::vector<const kvVec3f*> targets;
    for (int s = 0; s < _activeCount; ++s) {
        const void* elements = (*_activeTargets)[s];
        if (!elements)
            return;
        for (int t = 0; t < _targets->getCount(); ++t)
            if (kvVec3fList* list = _targets->get(t); list && list->data() == elements)
                count = std::min(count, unsigned(list->getCount()));
        targets.push_back(static_cast<const kvVec3f*>(elements));
    }
    kvComponentEditInfo info(KV_GFX_VERTEX_COMPONENT(_component), 0);
    vertices->getEditableComponent(&info, 0);
    if (!info._data)
        return;
    count = std::min(count, info._vertexCount ? info._vertexCount : vertices->_numVerts);
    const unsigned stride = info._stride ? info._stride : unsigned(sizeof(kvVec3f));
    if (kvVectorMorphing::_vectorMorphingFunction)
        kvVectorMorphing::_vectorMorphingFunction(_base->data(), targets.data(), _activeCoeff->data(), count,
                                                  unsigned(_activeCount), static_cast<kvVec3f*>(info._data),
                                                  stride);
    const bool direction =
        _component == KV_GFX_NORMAL || _component == KV_GFX_BINORMAL || _component == KV_GFX_TANGENT;
    if (direction && _normalizeMorphTarget)
        for (unsigned v = 0; v < count; ++v) {
            auto* d = reinterpret_cast<kvVec3f*>(static_cast<char*>(info._data) + size_t(v) * stride);
            const float length = std::sqrt(d->x * d->x + d->y * d->y + d->z * d->z);
            if (length > 0)
                *d = kvVec3f(d->x / length, d->y / length, d->z / length);
        }
    vertices->commitComponentEdits(info, 0);
}

KV_IMPLEMENT_CLASS(kvMorphedGeometryAttr, kvVisualAttribute)
KV_FIELDS(kvMorphedGeometryAttr)
KV_OBJECT_FIELD(_geometry, kvGeometryAttr);
constructed(KV_OBJECT_FIELD(_morphList, kvMorphDataList));
KV_FIELDS_END

void kvMorphedGeometryAttr::apply(kvVisualContext* vc) {
    if (!_geometry)
        return;
    if (kvVertexArray* vertices = _geometry->_vertexArray) {
        vertices->setUsageFlags(vertices->_usageFlags | KV_GFX_USAGE_UPDATE_AFTER_DRAW);
        for (int i = 0; _morphList && i < _morphList->getCount(); ++i)
            if (kvMorphData* data = _morphList->get(i))
                data->morph(vertices);
    }
    _geometry->apply(vc);
}

} // namespace Zuz::Attrs
