#include "engine/attrs/kvAttr.h"

#include "engine/attrs/kvDisplayListAttr.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvSmartPointer.h"

namespace Zuz::Attrs {

using namespace Core;

int16_t kvAttr::_gNextAttrIndex = 0;
kvObject* kvAttr::_statisticContext = nullptr;

namespace {

// Every concrete attribute class gets the next index, in registry order.
void assignAttrIndex(kvMetaObject* meta) {
    kvMetaObject* attr = kvAttr::getClassMeta();
    if (!meta || !attr || meta->_abstractState || !meta->isOfType(attr))
        return;
    meta->_id = kvAttr::_gNextAttrIndex++;
}

} // namespace

void kvAttr::userRegister() {
    kvMetaObject::registerClassDestructor(&kvAttr::userUnregister);
    kvMetaObject::registerClassRegistrationCallback(&assignAttrIndex);
}

void kvAttr::userUnregister() {
    if (_statisticContext)
        _statisticContext->release();
    _statisticContext = nullptr;
    _gNextAttrIndex = 0;
}

KV_IMPLEMENT_CLASS_EX(kvAttr, kvObject, true, &kvAttr::userRegister, nullptr)
KV_FIELDS(kvAttr)
KV_FIELD(_cachedUnitID, kvShortMetaField);
if (auto* index = KV_FIELD(_cachedAttrIndex, kvShortMetaField)) {
    index->setDefault(int16_t(-1));
    index->_persistent = false;
}
KV_FIELDS_END

KV_IMPLEMENT_ABSTRACT_CLASS(kvVisualAttribute, kvAttr)
KV_NO_FIELDS(kvVisualAttribute)

KV_IMPLEMENT_OBJECT_LIST(kvAttrList, kvObjectList, kvAttr)
KV_IMPLEMENT_OBJECT_LIST(kvNonRefCountedAttrList, kvNonRefCountedObjectList, kvAttr)
KV_IMPLEMENT_OBJECT_LIST(kvAttrListList, kvObjectList, kvAttrList)

void kvAttr::cacheAttrIndex() {
    if (kvMetaObject* meta = getMeta())
        _cachedAttrIndex = int16_t(meta->_id);
}

void kvAttr::userResetFields(bool deep) {
    kvObject::userResetFields(deep);
    cacheAttrIndex();
}

void kvAttr::postFileRead() {
    kvObject::postFileRead();
    _cachedUnitID = 0;
    cacheAttrIndex();
}

bool kvAttr::compile(void* parameters) const {
    auto* p = static_cast<kvDisplayListAttrParameters*>(parameters);
    if (p->_compileMode != KV_DISPLAY_LIST_ATTR_COMPILE_ATTRIBUTE)
        return true;
    p->recordDefault(this);
    return true;
}

} // namespace Zuz::Attrs
