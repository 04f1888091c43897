#include "engine/attrs/kvAttrPool.h"

#include <functional>

#include "engine/attrs/kvAttrFields.h"
#include "engine/attrs/kvLightAttr.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvSmartPointer.h"

namespace Zuz::Attrs {

using namespace Core;
using namespace Attrs::Fields;

kvAttrPool* kvAttrPool::staticAttrPool = nullptr;

KV_IMPLEMENT_CLASS(kvAttrPool, kvObject)
KV_FIELDS(kvAttrPool)
constructed(KV_OBJECT_FIELD(_metaList, kvMetaObjectList));
constructed(KV_OBJECT_FIELD(_nonSharableMetaList, kvMetaObjectList));
constructed(KV_OBJECT_FIELD(_attributeList, kvAttrListList));
kvMetaObject::registerClassDestructor(&kvAttrPool::userUnregister);
KV_FIELDS_END

void kvAttrPool::userResetFields(bool deep) {
    kvObject::userResetFields(deep);
    if (!_nonSharableMetaList)
        return;
    addNonSharableType(kvTextureBindAttr::getClassMetaSafe());
    addNonSharableType(kvTextureAttr::getClassMetaSafe());
    addNonSharableType(kvLightAttr::getClassMetaSafe());
    addNonSharableType(kvLightStateAttr::getClassMetaSafe());
}

kvAttrPool* kvAttrPool::getStaticAttrPool() {
    if (!staticAttrPool)
        staticAttrPool = _instantiate(kvCoreHeap::poolByHandle(kKVMemoryPoolStatic));
    return staticAttrPool;
}

void kvAttrPool::userUnregister() {
    if (staticAttrPool)
        staticAttrPool->release();
    staticAttrPool = nullptr;
}

void kvAttrPool::addNonSharableType(kvMetaObject* meta) {
    if (!meta || !_nonSharableMetaList)
        return;
    for (int i = 0; i < _nonSharableMetaList->getCount(); ++i)
        if (_nonSharableMetaList->get(i) == meta)
            return;
    _nonSharableMetaList->append(meta);
}

kvSmartPointer<kvAttr> kvAttrPool::getSharedAttr(kvAttr* attr) {
    if (!attr)
        return kvSmartPointer<kvAttr>();
    kvMetaObject* meta = attr->getMeta();
    for (int i = 0; i < _nonSharableMetaList->getCount(); ++i)
        if (_nonSharableMetaList->get(i) == meta)
            return kvSmartPointer<kvAttr>(attr);

    // Binary search on the classes' identity order.
    const std::less<const void*> before;
    int lo = 0, hi = _metaList->getCount();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (before(_metaList->get(mid), meta))
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == _metaList->getCount() || _metaList->get(lo) != meta) {
        kvAttrList* list = kvAttrList::_instantiate(getMemoryPool());
        // The lists hold references: the inserted entries take one each.
        kvObject* entries[2] = {meta, list};
        meta->ref();
        _metaList->insert(lo, 1, &entries[0], unsigned(sizeof(kvObject*)));
        _attributeList->insert(lo, 1, &entries[1], unsigned(sizeof(kvObject*)));
    }
    kvAttrList* pooled = _attributeList->get(lo);
    for (int i = 0; i < pooled->getCount(); ++i)
        if (kvAttr* candidate = pooled->get(i); candidate && candidate->isAlikeShallow(attr))
            return kvSmartPointer<kvAttr>(candidate);

    kvSmartPointer<kvObject> copy =
        attr->createCopyRefFromMemoryPool(getMemoryPool(), kvObject::kShallowCopy);
    auto* shared = static_cast<kvAttr*>(copy.get());
    if (!shared)
        return kvSmartPointer<kvAttr>();
    pooled->append(shared);
    return kvSmartPointer<kvAttr>(shared);
}

void kvAttrPool::reset() {
    for (kvObjectList* list :
         {static_cast<kvObjectList*>(_metaList), static_cast<kvObjectList*>(_attributeList),
          static_cast<kvObjectList*>(_nonSharableMetaList)}) {
        if (!list)
            continue;
        list->setCount(0);
        list->clean();
    }
}

} // namespace Zuz::Attrs
