#include "engine/attrs/kvAttrDefaultManager.h"

#include "engine/attrs/kvAttrFields.h"
#include "engine/attrs/kvAttrPool.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/gfx/kvVisualContext.h"

namespace Zuz::Attrs {

using namespace Core;
using namespace Gfx;
using namespace Attrs::Fields;

KV_IMPLEMENT_ABSTRACT_CLASS(kvAttrDefaultManager, kvObject)
KV_NO_FIELDS(kvAttrDefaultManager)

KV_IMPLEMENT_CLASS(kvVisualContextAttrDefaultManager, kvAttrDefaultManager)
KV_FIELDS(kvVisualContextAttrDefaultManager)
runTimeShared(KV_OBJECT_FIELD(_visualContext, kvVisualContext));
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvGenericAttrDefaultManager, kvAttrDefaultManager)
KV_NO_FIELDS(kvGenericAttrDefaultManager)

KV_IMPLEMENT_CLASS(kvFileAttrDefaultManager, kvAttrDefaultManager)
KV_NO_FIELDS(kvFileAttrDefaultManager)

kvSmartPointer<kvAttr> kvAttrDefaultManager::getSharedDefaultAttr(kvMetaObject* meta, int unit) const {
    kvSmartPointer<kvAttr> made = createDefaultAttr(meta, unit);
    if (!made)
        return made;
    return kvAttrPool::getStaticAttrPool()->getSharedAttr(made.get());
}

namespace {

// A new instance of meta when it is an attribute class, else null.
kvSmartPointer<kvAttr> makeAttr(kvMetaObject* meta, kvMemoryPool* pool) {
    if (!meta || !meta->isOfType(kvAttr::getClassMetaSafe()))
        return {};
    kvSmartPointer<kvObject> made = pool ? meta->createInstanceRef(pool) : meta->createInstanceRef();
    if (!made || !made->isOfType(kvAttr::getClassMeta()))
        return {};
    return kvSmartPointer<kvAttr>(static_cast<kvAttr*>(made.get()));
}

} // namespace

kvSmartPointer<kvAttr> kvVisualContextAttrDefaultManager::createDefaultAttr(kvMetaObject* meta,
                                                                            int unit) const {
    if (!meta || !_visualContext)
        return {};
    kvSmartPointer<kvAttr> attr = makeAttr(meta, getMemoryPool());
    if (!attr)
        return attr;
    attr->setUnitID(short(unit));
    attr->synchronizeDefault(_visualContext);
    return attr;
}

kvSmartPointer<kvAttr> kvGenericAttrDefaultManager::createDefaultAttr(kvMetaObject* meta, int) const {
    return makeAttr(meta, nullptr);
}

} // namespace Zuz::Attrs
