#include "engine/sg/kvInterpretedShader.h"

#include <string>
#include <vector>

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/core/object/kvStringRefList.h"
#include "engine/sg/kvShaderFields.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Sg::Fields;

// kvInterpretedShader --------------------------------------------------------

KV_IMPLEMENT_CLASS(kvInterpretedShader, kvSimpleShader)
KV_FIELDS(kvInterpretedShader)
notSaved(KV_REDECLARE_OBJECT_FIELD(_processor, kvShaderProcessor));
KV_FIELDS_END

// The factory builds the passes again at the next configuration.
void kvInterpretedShader::reset() {
    if (_shaderData)
        _shaderData->removeAll();
    kvSimpleShader::reset();
}

// kvInterpretedShaderProcessor -----------------------------------------------

KV_IMPLEMENT_CLASS(kvInterpretedShaderProcessor, kvShaderProcessor)
KV_NO_FIELDS(kvInterpretedShaderProcessor)

bool kvInterpretedShaderProcessor::configure(kvSimpleShader* shader, Gfx::kvCapabilityManager* capabilities) {
    if (!shader || !shader->_shaderData ||
        !shader->_shaderData->isOfType(kvInterpretedShaderData::getClassMeta()))
        return false;
    auto* data = static_cast<kvInterpretedShaderData*>(shader->_shaderData);
    // The factory may come from a scene file: use it only if it is one.
    kvShaderFactory* factory = data->_factory;
    return factory && factory->isOfType(kvShaderFactory::getClassMeta()) &&
           factory->configureShader(shader, data, capabilities);
}

// kvInterpretedShaderData ----------------------------------------------------

KV_IMPLEMENT_CLASS(kvInterpretedShaderData, kvTransientShaderData)
KV_FIELDS(kvInterpretedShaderData)
KV_OBJECT_FIELD(_factory, kvShaderFactory);
constructed(KV_OBJECT_FIELD(_objectMappings, Core::kvObjectStringMap));
KV_FIELDS_END

// kvIniShaderFactory ---------------------------------------------------------

KV_IMPLEMENT_CLASS(kvIniShaderFactory, kvShaderFactory)
KV_FIELDS(kvIniShaderFactory)
KV_FIELD(_implementationName, kvStringMetaField);
constructed(KV_OBJECT_FIELD(_fileCache, Core::kvObjectStringMap));
notSaved(KV_OBJECT_FIELD(_implementation, Core::kvRegistry));
notSaved(KV_OBJECT_FIELD(_interface, Core::kvRegistry));
notSaved(KV_FIELD(_interfaceFileName, kvStringMetaField));
notSaved(KV_FIELD(_interfaceSection, kvIntMetaField))->setDefault(-1);
notSaved(KV_OBJECT_FIELD(_mp, Core::kvMemoryPool));
notSaved(KV_OBJECT_FIELD(_data, kvInterpretedShaderData));
notSaved(constructed(KV_OBJECT_FIELD(_cachedObjects, Core::kvObjectStringMap)));
KV_FIELDS_END

void kvIniShaderFactory::postFileRead() {
    kvShaderFactory::postFileRead();
    _interfaceSection = -1;
}

void kvIniShaderFactory::clean() {
    if (_cachedObjects)
        _cachedObjects->removeAll();
    kvShaderFactory::clean();
}

// Without the implementation's description loaded there is nothing to build:
// the shader stays unconfigured.
bool kvIniShaderFactory::configureShader(kvSimpleShader* shader, kvInterpretedShaderData* data,
                                         Gfx::kvCapabilityManager*) {
    if (!shader || !data)
        return false;
    if (data->_factory != this)
        kvSmartPointerAssign(data->_factory, static_cast<kvShaderFactory*>(this));
    return false;
}

const char* kvIniShaderFactory::getInterfaceParameterString(const char*) {
    return nullptr;
}

void kvIniShaderFactory::resetFileCache() {
    if (_fileCache)
        _fileCache->removeAll();
    if (_cachedObjects)
        _cachedObjects->removeAll();
}

void kvIniShaderFactory::preloadFileCache() {}

// kvIniShaderManager ---------------------------------------------------------

KV_IMPLEMENT_CLASS_EX(kvIniShaderManager, kvObject, false, &kvIniShaderManager::userRegister, nullptr)
KV_FIELDS(kvIniShaderManager)
kvMetaObject::registerClassDestructor(&kvIniShaderManager::userUnregister);
KV_FIELDS_END

kvFolder* kvIniShaderManager::_shaderFolder = nullptr;

void kvIniShaderManager::userRegister() {
    refreshFactoryList();
}

void kvIniShaderManager::userUnregister() {
    if (_shaderFolder)
        _shaderFolder->release();
    _shaderFolder = nullptr;
}

namespace {

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Implementation names: the registry's list, else the description files of
// the folder.
std::vector<std::string> implementationNames(kvRegistry* registry, int section, kvFolder* folder) {
    std::vector<std::string> names;
    if (registry && section >= 0 &&
        registry->getValue(section, kvIniShaderManager::implementationsKey, &names, false))
        return names;
    names.clear();
    if (!folder)
        return names;
    kvStringRefList* files = folder->getFiles();
    if (!files)
        return names;
    const std::string suffix = kvIniShaderManager::descriptionSuffix;
    for (int i = 0; i < files->getCount(); ++i) {
        const char* file = files->get(i).get();
        if (file && endsWith(file, suffix))
            names.emplace_back(file, std::string(file).size() - suffix.size());
    }
    files->release();
    return names;
}

} // namespace

// The module registers this class before the shader entry's class: register
// that first, or the hook at start-up would never find the entry.
void kvIniShaderManager::refreshFactoryList() {
    kvShaderInfo::arkRegister();
    kvShaderInfo* info = kvShaderInfo::getShaderInfo();
    if (!info)
        return;
    kvRegistry* registry = kvRegistry::getMainRegistry();
    const int section = registry ? registry->findSection(sectionName, false) : -1;
    std::string path;
    if (registry && section >= 0)
        registry->getValue(section, folderKey, path, "", false);
    userUnregister();
    if (!path.empty())
        if ((_shaderFolder = kvStandardFolder::_instantiate()))
            _shaderFolder->setFolderName(path.c_str());
    for (const std::string& name : implementationNames(registry, section, _shaderFolder)) {
        if (name.empty() || info->findFactory(name.c_str()))
            continue;
        kvIniShaderFactory* factory = kvIniShaderFactory::_instantiate(info->getMemoryPool());
        if (!factory)
            continue;
        factory->setName(name.c_str());
        factory->_implementationName.set(name.c_str());
        info->appendFactory(factory);
        factory->release();
    }
}

} // namespace Zuz::Sg
