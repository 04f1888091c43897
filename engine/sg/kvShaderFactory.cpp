#include "engine/sg/kvShaderFactory.h"

#include <cstring>

#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaObject.h"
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

bool kvShaderFactory::configureShader(kvSimpleShader*, kvInterpretedShaderData*, Gfx::kvCapabilityManager*) {
    return false;
}

const char* kvShaderFactory::getInterfaceParameterString(const char*) {
    return nullptr;
}

KV_IMPLEMENT_OBJECT_LIST(kvShaderFactoryList, kvObjectList, kvShaderFactory)

// kvShaderInfo ---------------------------------------------------------------

KV_IMPLEMENT_CLASS_EX(kvShaderInfo, kvInfo, false, &kvShaderInfo::userRegister, nullptr)
KV_FIELDS(kvShaderInfo)
constructed(KV_OBJECT_FIELD(_factoryList, kvShaderFactoryList));
kvMetaObject::registerClassDestructor(&kvShaderInfo::userUnregister);
KV_FIELDS_END

bool kvShaderInfo::attemptResolve(kvDirectory*, void*) {
    return false;
}

void* kvShaderInfo::resolve(const char* name, kvDirectory*) {
    return findFactory(name);
}

void kvShaderInfo::appendFactory(kvShaderFactory* factory) {
    if (!factory)
        return;
    if (!_factoryList)
        _factoryList = kvShaderFactoryList::_instantiate(getMemoryPool());
    if (_factoryList)
        _factoryList->append(factory);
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
