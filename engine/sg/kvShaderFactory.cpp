#include "engine/sg/kvShaderFactory.h"

#include <cstring>

#include "engine/attrs/kvAttrLists.h"
#include "engine/core/io/kvDirEntry.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/sg/kvInterpretedShader.h"
#include "engine/sg/kvShaderFields.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Sg::Fields;

KV_IMPLEMENT_CLASS(kvShaderFactory, kvNamedObject)
KV_FIELDS(kvShaderFactory)
constructed(KV_OBJECT_FIELD(_attrNames, kvNamedObjectList));
constructed(KV_OBJECT_FIELD(_attrTypes, kvNamedObjectList));
enumOf(KV_FIELD(_fileCachingMode, kvEnumMetaField), &kvShaderFactory::getFILE_CACHING_MODEMetaEnum,
       GLOBAL_CACHE);
KV_FIELDS_END

kvMetaEnum* kvShaderFactory::getFILE_CACHING_MODEMetaEnum() {
    static const char* const names[] = {"NO_CACHING", "NON_PERSISTENT_CACHE", "PERSISTENT_CACHE",
                                        "GLOBAL_CACHE"};
    static const int values[] = {0, 1, 2, 3};
    return kvLazyMetaEnum(&FILE_CACHING_MODE_Meta, "FILE_CACHING_MODE", names, values, 4);
}

// The base factory gives one pass that pushes and pops one empty list.
bool kvShaderFactory::configureShader(kvSimpleShader* shader, kvInterpretedShaderData* data,
                                      Gfx::kvCapabilityManager*) {
    if (!shader || !data)
        return false;
    data->removeAll();
    Attrs::kvAttrList* list = Attrs::kvAttrList::_instantiate(data->getMemoryPool());
    if (!list)
        return false;
    data->appendPass(list, list, nullptr);
    list->decrementRefCount();
    shader->reset();
    return true;
}

const char* kvShaderFactory::getInterfaceParameterString(const char*) {
    return "";
}

void kvShaderFactory::setFileCachingMode(FILE_CACHING_MODE mode) {
    if (_fileCachingMode == mode)
        return;
    _fileCachingMode = mode;
    if (mode == NO_CACHING)
        resetFileCache();
}

namespace {
int findNamed(kvNamedObjectList* list, const char* name) {
    for (int i = 0; list && name && i < list->getCount(); ++i)
        if (kvNamedObject* entry = list->get(i);
            entry && entry->getName() && std::strcmp(entry->getName(), name) == 0)
            return i;
    return -1;
}
kvNamedObject* namedObject(kvObject* owner, const char* name) {
    kvNamedObject* object = kvNamedObject::_instantiate(owner->getMemoryPool());
    if (object)
        object->setName(name);
    return object;
}
} // namespace

// One entry per attribute name; naming it again changes its type.
void kvShaderFactory::appendAttr(const char* name, const char* type) {
    if (!name || !type || !_attrNames || !_attrTypes)
        return;
    const int at = findNamed(_attrNames, name);
    if (at >= 0) {
        if (at < _attrTypes->getCount() && _attrTypes->get(at))
            _attrTypes->get(at)->setName(type);
        return;
    }
    kvNamedObject* entry = namedObject(this, name);
    kvNamedObject* kind = namedObject(this, type);
    if (entry && kind) {
        _attrNames->append(entry);
        _attrTypes->append(kind);
    }
    if (entry)
        entry->decrementRefCount();
    if (kind)
        kind->decrementRefCount();
}

KV_IMPLEMENT_OBJECT_LIST(kvShaderFactoryList, kvObjectList, kvShaderFactory)

// kvShaderInfo ---------------------------------------------------------------

KV_IMPLEMENT_CLASS_EX(kvShaderInfo, kvInfo, false, &kvShaderInfo::userRegister, nullptr)
KV_FIELDS(kvShaderInfo)
constructed(KV_OBJECT_FIELD(_factoryList, kvShaderFactoryList));
kvMetaObject::registerClassDestructor(&kvShaderInfo::userUnregister);
KV_FIELDS_END

// A listed factory is written as a reference by name, unless it caches
// persistently (then it goes into the file itself).
bool kvShaderInfo::attemptResolve(kvDirectory* directory, void* object) {
    if (!directory || !object || !_factoryList)
        return false;
    for (int i = 0; i < _factoryList->getCount(); ++i) {
        kvShaderFactory* factory = _factoryList->get(i);
        if (static_cast<void*>(static_cast<kvObject*>(factory)) != object)
            continue;
        if (factory->_fileCachingMode == kvShaderFactory::PERSISTENT_CACHE)
            return false;
        return kvExternalInfoEntry::addToDirectory(directory, this,
                                                   factory->getName() ? factory->getName() : "", object);
    }
    return false;
}

void* kvShaderInfo::resolve(const char* name, kvDirectory*) {
    kvShaderFactory* factory = findFactory(name);
    return factory ? factory : findFactory("empty");
}

void kvShaderInfo::appendFactory(kvShaderFactory* factory) {
    if (!factory)
        return;
    if (!_factoryList)
        _factoryList = kvShaderFactoryList::_instantiate(getMemoryPool());
    if (_factoryList)
        _factoryList->append(factory);
}

void kvShaderInfo::removeFactory(kvShaderFactory* factory) {
    for (int i = 0; _factoryList && factory && i < _factoryList->getCount(); ++i)
        if (_factoryList->get(i) == factory) {
            _factoryList->remove(i);
            return;
        }
}

kvShaderFactory* kvShaderInfo::findFactory(const char* name) const {
    if (!name || !_factoryList)
        return nullptr;
    for (int i = 0; i < _factoryList->getCount(); ++i) {
        kvShaderFactory* factory = _factoryList->get(i);
        if (factory && factory->getName() && std::strcmp(factory->getName(), name) == 0)
            return factory;
    }
    return nullptr;
}

namespace {
kvDirectory* systemDirectory() {
    kvResource* resource = kvResource::getGlobalResource();
    return resource ? resource->getDirectory(kvResource::systemDirectoryName) : nullptr;
}
} // namespace

kvShaderInfo* kvShaderInfo::getShaderInfo() {
    kvDirectory* system = systemDirectory();
    if (!system)
        return nullptr;
    kvInfo* info = system->getInfo(infoName);
    system->release();
    return info && info->isOfType(getClassMeta()) ? static_cast<kvShaderInfo*>(info) : nullptr;
}

void kvShaderInfo::userRegister() {
    kvShaderFactoryList::arkRegister();
    kvDirectory* system = systemDirectory();
    if (!system)
        return;
    if (!system->getInfo(infoName))
        if (kvShaderInfo* info = kvShaderInfo::_instantiate(kvGetMemoryPool(kKVMemoryPoolStatic))) {
            info->setName(infoName);
            system->appendInfo(info);
            info->release();
        }
    system->release();
}

void kvShaderInfo::userUnregister() {
    if (kvDirectory* system = systemDirectory()) {
        system->removeInfo(infoName);
        system->release();
    }
}

} // namespace Zuz::Sg
