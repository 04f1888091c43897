#include "engine/core/object/kvContext.h"

#include <cstring>

#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringMetaField.h"

namespace Zuz::Core {

KV_IMPLEMENT_CLASS(kvContextExtInfo, kvObject)
KV_FIELDS(kvContextExtInfo)
KV_OBJECT_FIELD(_pMeta, kvMetaObject);
KV_FIELD(_pName, kvStringMetaField);
{
    kvMemoryRefMetaField* vendor = KV_FIELD(_pVendorName, kvMemoryRefMetaField);
    vendor->_memType = kvCharMetaField::getMetaField();
    vendor->_destruct = true;
}
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvContextExtInfoList, kvObjectList, kvContextExtInfo)
KV_IMPLEMENT_OBJECT_LIST(kvContextExtList, kvObjectList, kvContextExt)
KV_IMPLEMENT_OBJECT_LIST(kvContextList, kvNonRefCountedObjectList, kvContext)

KV_IMPLEMENT_ABSTRACT_CLASS(kvContext, kvObject)
KV_FIELDS(kvContext)
KV_OBJECT_FIELD(_pExtList, kvContextExtInfoList);
KV_FIELD(_iNumExts, kvIntMetaField);
KV_OBJECT_FIELD(_pExtInstances, kvContextExtList)->_construct = true;
KV_FIELDS_END

KV_IMPLEMENT_ABSTRACT_CLASS(kvContextExt, kvContext)
KV_NO_FIELDS(kvContextExt)

void kvContext::appendExtInfo(kvMetaObject* meta) {
    kvContextExtInfo* info = kvContextExtInfo::_instantiate(getMemoryPool());
    if (!info)
        return;
    kvSmartPointerAssign(info->_pMeta, meta);
    info->_pName.set(meta->getName());
    _pExtList->append(info);
    info->release();
}

void kvContext::generateExtList() {
    if (_pExtList)
        return;
    kvContextExtInfoList* list = kvContextExtInfoList::_instantiate(getMemoryPool());
    kvSmartPointerAssignNoRef(_pExtList, list);
    kvMetaObject* base = kvMetaObject::findType("kvContextExt");
    _iNumExts = base ? base->getDerivedTypeCount() - 1 : 0;
    for (int i = 0; i < _iNumExts && _pExtList; ++i)
        appendExtInfo(base->getDerivedType(i + 1));
}

kvContextExtInfoList* kvContext::getExtList() {
    generateExtList();
    return _pExtList && _pExtList->getCount() ? _pExtList : nullptr;
}

kvMetaObject* kvContext::getExtMeta(const char* name) {
    generateExtList();
    if (!_pExtList || !name)
        return nullptr;
    for (int i = 0; i < _pExtList->getCount(); ++i) {
        kvContextExtInfo* info = _pExtList->get(i);
        if (info && info->_pName.get() && std::strcmp(info->_pName.get(), name) == 0)
            return info->_pMeta;
    }
    // Extension classes registered after the table was built.
    kvMetaObject* base = kvMetaObject::findType("kvContextExt");
    for (int i = 1; base && i < base->getDerivedTypeCount(); ++i) {
        kvMetaObject* meta = base->getDerivedType(i);
        if (meta && std::strcmp(meta->getName(), name) == 0) {
            appendExtInfo(meta);
            ++_iNumExts;
            return meta;
        }
    }
    return nullptr;
}

kvContextExt* kvContext::findExtInstance(const kvMetaObject* meta) const {
    if (!_pExtInstances || !meta)
        return nullptr;
    const int at = _pExtInstances->findByMeta(meta, 0);
    return at >= 0 ? _pExtInstances->get(at) : nullptr;
}

kvContextExt* kvContext::getExt(const char* name) {
    kvMetaObject* meta = getExtMeta(name);
    if (!meta)
        return nullptr;
    if (kvContextExt* found = findExtInstance(meta))
        return found;
    kvObject* made = meta->createInstance(getMemoryPool());
    kvContextExt* ext =
        made && made->isOfType(kvContextExt::_Meta) ? static_cast<kvContextExt*>(made) : nullptr;
    if (!ext) {
        if (made)
            made->release();
        return nullptr;
    }
    if (!ext->checkContextRequirements(this)) {
        ext->release();
        return nullptr;
    }
    if (!_pExtInstances) {
        ext->release();
        return nullptr;
    }
    _pExtInstances->append(ext);
    ext->release();
    ext->setContext(this);
    return ext;
}

} // namespace Zuz::Core
