#include "engine/sg/kvInterpretedShader.h"

#include <strings.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/attrs/kvAttrLists.h"
#include "engine/core/base/kvEngineSettings.h"
#include "engine/core/io/kvReportHandler.h"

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

// A fresh interpreted processor and no passes: the next traversal asks the
// factory again.
void kvInterpretedShader::reset() {
    kvSimpleShader::reset();
    if (auto* processor = kvInterpretedShaderProcessor::_instantiate(getMemoryPool())) {
        kvSmartPointerAssign(_processor, static_cast<kvShaderProcessor*>(processor));
        processor->release();
    }
    _configured = false;
    if (_passMask)
        _passMask->setBitCount(0);
}

// kvInterpretedShaderProcessor -----------------------------------------------

KV_IMPLEMENT_CLASS(kvInterpretedShaderProcessor, kvShaderProcessor)
KV_NO_FIELDS(kvInterpretedShaderProcessor)

// The factory builds the passes and installs the real processor, which is
// then configured in turn. This processor keeps itself alive meanwhile, since
// the factory replaces it on the shader.
bool kvInterpretedShaderProcessor::configure(kvSimpleShader* shader, Gfx::kvCapabilityManager* capabilities) {
    if (!shader || !shader->_shaderData ||
        !shader->_shaderData->isOfType(kvInterpretedShaderData::getClassMeta()))
        return false;
    auto* data = static_cast<kvInterpretedShaderData*>(shader->_shaderData);
    kvShaderFactory* factory = data->_factory;
    if (!factory || !factory->isOfType(kvShaderFactory::getClassMeta()))
        return false;
    kvSmartPointer<kvShaderProcessor> self(this);
    if (!factory->configureShader(shader, data, capabilities))
        return false;
    kvShaderProcessor* installed = shader->_processor;
    return installed && installed != this && installed->configure(shader, capabilities);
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
    if (_fileCachingMode != PERSISTENT_CACHE && _fileCache)
        _fileCache->removeAll();
}

void kvIniShaderFactory::clean() {
    if (_cachedObjects)
        _cachedObjects->removeAll();
    if (_fileCachingMode != PERSISTENT_CACHE && _fileCache)
        _fileCache->removeAll();
    kvShaderFactory::clean();
}

namespace {

template <class T> void drop(T*& object) {
    if (object)
        object->release();
    object = nullptr;
}

// A definition file of the shader folder, parsed; null when it cannot be read.
kvRegistry* loadRegistry(kvMemoryPool* pool, const char* name) {
    kvStringObj* path = kvIniShaderManager::getShaderFilePath(name);
    if (!path)
        return nullptr;
    kvRegistry* registry = kvRegistry::_instantiate(pool);
    const bool loaded = registry && registry->load(path->get(), nullptr);
    path->release();
    if (!loaded && registry) {
        registry->release();
        registry = nullptr;
    }
    return registry;
}

bool hasKey(kvRegistry* registry, int section, const std::string& key) {
    std::string value;
    return registry->getValue(section, key.c_str(), value, "", false);
}

std::string textOf(kvRegistry* registry, int section, const std::string& key) {
    std::string value;
    registry->getValue(section, key.c_str(), value, "", false);
    return value;
}

std::vector<std::string> listOf(kvRegistry* registry, int section, const std::string& key, bool& present) {
    std::vector<std::string> list;
    present = registry->getValue(section, key.c_str(), &list, false);
    return list;
}

bool isListClass(kvMetaObject* meta) {
    return meta && meta->isOfType(kvObjectList::getClassMeta());
}

} // namespace

bool kvIniShaderFactory::loadImplementationFile(bool force) {
    if (_implementation && !force)
        return true;
    kvRegistry* loaded = loadRegistry(getMemoryPool(), _implementationName.c_str());
    if (!loaded)
        return false;
    drop(_interface);
    drop(_implementation);
    _implementation = loaded;
    return true;
}

// The interface section: in the implementation file itself or in the file
// its "Interface" section names.
bool kvIniShaderFactory::loadInterfaceFile(bool force) {
    if (!force && _interface && _interfaceSection >= 0)
        return true;
    if (!loadImplementationFile(force))
        return false;
    drop(_interface);
    _interfaceSection = -1;
    const int section = _implementation->findSection("Interface", false);
    if (section < 0)
        return false;
    const std::string file = textOf(_implementation, section, "fileName");
    const std::string name = textOf(_implementation, section, "section");
    if (name.empty())
        return false;
    const std::string interfaceFile = file.empty() ? std::string(_implementationName.c_str()) : file;
    kvRegistry* registry = _implementation;
    if (strcasecmp(interfaceFile.c_str(), _implementationName.c_str()) != 0) {
        registry = loadRegistry(getMemoryPool(), interfaceFile.c_str());
        if (!registry)
            return false;
    }
    const int index = registry->findSection(name.c_str(), false);
    if (index < 0) {
        if (registry != _implementation)
            registry->release();
        return false;
    }
    // Each field holds its own reference, also when both name the implementation file.
    if (registry == _implementation)
        registry->ref();
    _interface = registry;
    _interfaceSection = index;
    _interfaceFileName.set(interfaceFile.c_str());
    return true;
}

bool kvIniShaderFactory::setImplementationName(const char* name) {
    _implementationName.set(name ? name : "");
    drop(_interface);
    drop(_implementation);
    _interfaceFileName.set("");
    _interfaceSection = -1;
    if (_fileCache)
        _fileCache->removeAll();
    if (!name || !*name || !loadInterfaceFile(true))
        return false;
    setName(_interface->getSectionName(_interfaceSection));
    bool present = false;
    const std::vector<std::string> attrs = listOf(_interface, _interfaceSection, "attrs", present);
    if (!present)
        return false;
    for (const std::string& attr : attrs) {
        const std::string type = textOf(_interface, _interfaceSection, attr + ".type");
        if (type.empty()) {
            kvReportWarning("attr \"%s\" has no type.  Ignoring.", attr.c_str());
            continue;
        }
        appendAttr(attr.c_str(), type.c_str());
    }
    return true;
}

const char* kvIniShaderFactory::getConfigurationFileName() {
    if (!_implementation)
        return nullptr;
    const int section = _implementation->findSection("configuration", false);
    kvRegistryValue* value = section >= 0 ? _implementation->findValue(section, "fileName", false) : nullptr;
    return value ? value->getValueText() : nullptr;
}

const char* kvIniShaderFactory::getInterfaceParameterString(const char* name) {
    if (!name || !_interface || _interfaceSection < 0)
        return nullptr;
    kvRegistryValue* value = _interface->findValue(_interfaceSection, name, false);
    return value ? value->getValueText() : nullptr;
}

// Stores value into the field: an object reference of the field's class, or
// for a plain field the "_value" field of the same kind of the value object.
bool kvIniShaderFactory::setValueCheck(kvObject* object, kvMetaField* field, kvObject* value) {
    if (auto* reference = dynamic_cast<kvObjectRefMetaField*>(field)) {
        if (value && reference->_metaObject && !value->isOfType(reference->_metaObject))
            return false;
        reference->set(object, value);
        return true;
    }
    kvMetaField* inner = value ? value->getMeta()->getMetaField("_value") : nullptr;
    if (!inner || inner->getMeta() != field->getMeta())
        return false;
    const kvStringRef text = value->getFieldByString(inner);
    return field->setByString(object, text.get() ? text.get() : "", nullptr) > 0;
}

kvObject* kvIniShaderFactory::readSectionObject(const std::string& section, kvMetaObject* type) {
    kvObject* made = generateObject(section.c_str(), false);
    if (made && type && !made->isOfType(type)) {
        made->release();
        return nullptr;
    }
    return made;
}

// A list of the given class from section names, each entry's object made.
kvObject* kvIniShaderFactory::makeList(kvMetaObject* type, const std::vector<std::string>& entries,
                                       std::vector<std::string>* names) {
    auto* list = static_cast<kvObjectList*>(type->createInstance(_mp));
    if (!list)
        return nullptr;
    kvMetaObject* element = list->getElementType();
    for (const std::string& entry : entries) {
        kvObject* made = readSectionObject(entry, element);
        if (!made) {
            list->release();
            return nullptr;
        }
        list->append(made);
        made->release();
        if (names)
            names->push_back(entry);
    }
    return list;
}

bool kvIniShaderFactory::readFieldValue(int section, const std::string& name, kvObject* object,
                                        kvMetaField* field) {
    kvRegistry* r = _implementation;
    int kinds = 0;
    bool ok = true;
    if (hasKey(r, section, name + ".userValue")) {
        ++kinds;
        kvObject* value =
            _data && _data->_objectMappings
                ? _data->_objectMappings->findObject(textOf(r, section, name + ".userValue").c_str())
                : nullptr;
        ok = ok && value && setValueCheck(object, field, value);
    }
    if (hasKey(r, section, name + ".value")) {
        ++kinds;
        const std::string text = textOf(r, section, name + ".value");
        auto* reference = dynamic_cast<kvObjectRefMetaField*>(field);
        if (reference && isListClass(reference->_metaObject)) {
            bool present = false;
            const std::vector<std::string> entries = listOf(r, section, name + ".value", present);
            kvObject* list = makeList(reference->_metaObject, entries, nullptr);
            ok = ok && list;
            if (list) {
                reference->set(object, list);
                list->release();
            }
        } else if (reference) {
            kvObject* made = readSectionObject(text, reference->_metaObject);
            ok = ok && made;
            if (made) {
                reference->set(object, made);
                made->release();
            }
        } else {
            ok = ok && field->setByString(object, text.c_str(), nullptr) > 0;
        }
    }
    if (hasKey(r, section, name + ".file")) {
        ++kinds;
        ok = false; // whole-file string values are not read by this factory
    }
    if (hasKey(r, section, name + ".function")) {
        ++kinds;
        kvObject* function = generateObject(textOf(r, section, name + ".function").c_str(), false);
        kvObject* result = function && function->isOfType(kvShaderFunction::getClassMeta())
                               ? static_cast<kvShaderFunction*>(function)->apply()
                               : nullptr;
        ok = ok && function && function->isOfType(kvShaderFunction::getClassMeta()) &&
             setValueCheck(object, field, result);
        if (result)
            result->release();
        if (function)
            function->release();
    }
    if (kinds != 1 || !ok)
        return false;
    if (field->_invarianceFunction)
        reinterpret_cast<void (*)(kvObject*)>(field->_invarianceFunction)(object);
    return true;
}

// The object of a section, with a reference for the caller; a const section's
// object is made once per factory and shared.
kvObject* kvIniShaderFactory::generateObject(const char* name, bool defaultNotConst) {
    kvRegistry* r = _implementation;
    const int section = r && name ? r->findSection(name, false) : -1;
    if (section < 0)
        return nullptr;
    kvMetaObject* type = kvMetaObject::findType(textOf(r, section, "type").c_str());
    if (!type)
        return nullptr;
    bool isConst = !defaultNotConst;
    r->getValue(section, "const", isConst, !defaultNotConst, false);
    if (isConst && _cachedObjects)
        if (kvObject* cached = _cachedObjects->findObject(name); cached && cached->getMeta() == type) {
            cached->incrementRefCount();
            return cached;
        }
    kvObject* object = type->createInstance(_mp);
    if (!object)
        return nullptr;
    bool present = false;
    for (const std::string& fieldName : listOf(r, section, "fields", present)) {
        kvMetaField* field = type->getMetaField(fieldName.c_str());
        if (!field || !readFieldValue(section, fieldName, object, field)) {
            object->release();
            return nullptr;
        }
    }
    if (isConst && _cachedObjects)
        _cachedObjects->addObject(name, object);
    return object;
}

// A pass list: section names under key or key.value (or a user value).
kvObject* kvIniShaderFactory::readObjectValue(int section, const char* key, kvMetaObject* type,
                                              std::vector<std::string>& names) {
    names.clear();
    kvRegistry* r = _implementation;
    const std::string base = key;
    const bool user = hasKey(r, section, base + ".userValue");
    const bool plain = hasKey(r, section, base);
    const bool valued = hasKey(r, section, base + ".value");
    if (hasKey(r, section, base + ".file") || int(user) + int(plain || valued) > 1 || (plain && valued))
        return nullptr;
    if (user) {
        const std::string mapped = textOf(r, section, base + ".userValue");
        kvObject* value =
            _data && _data->_objectMappings ? _data->_objectMappings->findObject(mapped.c_str()) : nullptr;
        if (!value || !value->isOfType(type))
            return nullptr;
        value->incrementRefCount();
        names.push_back(mapped);
        return value;
    }
    if (!plain && !valued)
        return nullptr;
    bool present = false;
    const std::vector<std::string> entries = listOf(r, section, plain ? base : base + ".value", present);
    if (isListClass(type))
        return makeList(type, entries, &names);
    if (entries.size() != 1)
        return nullptr;
    names.push_back(entries[0]);
    return readSectionObject(entries[0], type);
}

// A processor field named by section refers to the object made from that
// section in a pass.
void kvIniShaderFactory::mapProcessorFields(kvObject* processor,
                                            const std::vector<std::pair<std::string, std::string>>& fields,
                                            kvObjectList* list, const std::vector<std::string>& names) {
    for (int i = 0; processor && list && i < list->getCount() && size_t(i) < names.size(); ++i)
        for (const auto& [value, fieldName] : fields) {
            if (value != names[size_t(i)])
                continue;
            auto* field =
                dynamic_cast<kvObjectRefMetaField*>(processor->getMeta()->getMetaField(fieldName.c_str()));
            kvObject* object = list->get(i);
            if (field && object && (!field->_metaObject || object->isOfType(field->_metaObject)))
                field->set(processor, object);
        }
}

bool kvIniShaderFactory::build(kvSimpleShader* shader) {
    kvRegistry* r = _implementation;
    _data->removeAll();
    shader->reset();
    const int configuration = r->findSection("configuration", false);
    if (configuration < 0)
        return false;
    if (_data->_objectMappings) {
        _data->_objectMappings->removeByName("shader_childList");
        if (shader->_childList)
            _data->_objectMappings->addObject("shader_childList", shader->_childList);
    }
    const int implementation = r->findSection(textOf(r, configuration, "implementation").c_str(), false);
    bool present = false;
    const std::vector<std::string> passes =
        implementation >= 0 ? listOf(r, implementation, "passes", present) : std::vector<std::string>();
    if (implementation < 0 || !present)
        return false;

    kvSmartPointer<kvShaderProcessor> processor;
    std::vector<std::pair<std::string, std::string>> processorFields;
    const std::string processorSection = textOf(r, implementation, "processor");
    if (!processorSection.empty()) {
        kvObject* made = generateObject(processorSection.c_str(), true);
        if (made && made->isOfType(kvShaderProcessor::getClassMeta()))
            processor.adopt(static_cast<kvShaderProcessor*>(made));
        else if (made)
            made->release();
        const int section = r->findSection(processorSection.c_str(), false);
        bool listed = false;
        for (const std::string& field : listOf(r, section, "fields", listed)) {
            if (hasKey(r, section, field + ".value"))
                processorFields.emplace_back(textOf(r, section, field + ".value"), field);
            else if (hasKey(r, section, field + ".function"))
                processorFields.emplace_back(textOf(r, section, field + ".function"), field);
        }
    }
    if (!processor.get())
        processor.adopt(kvShaderProcessor::_instantiate(_mp));
    if (!processor.get())
        return false;
    bool renderPackage = false;
    if (r->getValue(implementation, "useRenderPackage", renderPackage, false, false))
        shader->setRenderPackageState(renderPackage);
    shader->setShaderProcessor(processor.get());
    _data->setPassCount(int(passes.size()));
    for (size_t i = 0; i < passes.size(); ++i) {
        shader->setPassState(int(i), true);
        const int section = r->findSection(passes[i].c_str(), false);
        if (section < 0)
            return false;
        std::vector<std::string> pushNames, popNames, childNames;
        kvSmartPointer<kvObject> push, pop, children;
        push.adopt(readObjectValue(section, "pushAttrs", Attrs::kvAttrList::getClassMeta(), pushNames));
        if (push.get()) {
            pop.adopt(readObjectValue(section, "popAttrs", Attrs::kvAttrList::getClassMeta(), popNames));
            if (!pop.get())
                return false;
        } else {
            push.adopt(readObjectValue(section, "attrs", Attrs::kvAttrList::getClassMeta(), pushNames));
            if (!push.get())
                return false;
            pop = push.get();
            popNames = pushNames;
        }
        children.adopt(readObjectValue(section, "childNodes", kvNodeList::getClassMeta(), childNames));
        mapProcessorFields(processor.get(), processorFields, static_cast<kvObjectList*>(push.get()),
                           pushNames);
        mapProcessorFields(processor.get(), processorFields, static_cast<kvObjectList*>(pop.get()), popNames);
        mapProcessorFields(processor.get(), processorFields, static_cast<kvObjectList*>(children.get()),
                           childNames);
        _data->setPushList(int(i), static_cast<Attrs::kvAttrList*>(push.get()));
        _data->setPopList(int(i), static_cast<Attrs::kvAttrList*>(pop.get()));
        _data->setChildList(int(i), static_cast<kvNodeList*>(children.get()));
    }
    return true;
}

// Builds the passes and the processor from the definition; without it, or
// when the build fails, the shader gets the base one-pass configuration.
bool kvIniShaderFactory::configureShader(kvSimpleShader* shader, kvInterpretedShaderData* data,
                                         Gfx::kvCapabilityManager* capabilities) {
    if (!shader || !data)
        return false;
    if (data->_factory != this)
        kvSmartPointerAssign(data->_factory, static_cast<kvShaderFactory*>(this));
    bool built = false;
    if (loadImplementationFile(true)) {
        _data = data;
        _mp = shader->getMemoryPool();
        built = build(shader);
    }
    if (!built)
        kvShaderFactory::configureShader(shader, data, capabilities);
    _data = nullptr;
    _mp = nullptr;
    return built;
}

void kvIniShaderFactory::resetFileCache() {
    if (_fileCache)
        _fileCache->removeAll();
}

void kvIniShaderFactory::preloadFileCache() {
    if (_fileCachingMode != NO_CACHING)
        loadInterfaceFile(false);
}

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

bool hasSuffix(const std::string& text, const std::string& tail) {
    if (text.size() <= tail.size())
        return false;
    return strcasecmp(text.c_str() + text.size() - tail.size(), tail.c_str()) == 0;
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
    for (int i = 0; i < files->getCount(); ++i) {
        const char* file = files->get(i).get();
        if (file && hasSuffix(file, kvIniShaderManager::descriptionSuffix))
            names.emplace_back(file);
    }
    files->release();
    return names;
}

} // namespace

kvStringObj* kvIniShaderManager::findShaderPath(const char* dir) {
    if (!dir)
        return nullptr;
    kvSmartPointer<kvStandardFolder> folder;
    folder.adopt(kvStandardFolder::_instantiate());
    if (!folder.get())
        return nullptr;
    folder->setFolderName(dir);
    kvStringRefList* subs = folder->getSubFolders();
    kvStringObj* found = nullptr;
    for (int i = 0; subs && i < subs->getCount() && !found; ++i) {
        const char* name = subs->get(i).get();
        if (name && strcasecmp(name, "shaders") == 0)
            found = folder->getPathToFile(name);
    }
    if (subs)
        subs->release();
    return found;
}

kvStringObj* kvIniShaderManager::getShaderFilePath(const char* name) {
    if (!_shaderFolder || !name || !*name)
        return nullptr;
    kvStringObj* path = _shaderFolder->getPathToFile(name);
    if (!path)
        return nullptr;
    if (FILE* f = std::fopen(path->get(), "r")) {
        std::fclose(f);
        return path;
    }
    path->release();
    return nullptr;
}

// The shader folder (configured, else a "shaders" folder of the working
// directory or the engine's path) and one factory per definition file it
// can use; a definition that cannot be used is refused with a message.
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
    if (path.empty())
        for (const std::string& dir : {std::string("."), kvEngineSettings::enginePath()})
            if (kvStringObj* found = findShaderPath(dir.c_str())) {
                path = found->get();
                found->release();
                break;
            }
    userUnregister();
    if (!path.empty())
        if ((_shaderFolder = kvStandardFolder::_instantiate()))
            _shaderFolder->setFolderName(path.c_str());
    for (const std::string& name : implementationNames(registry, section, _shaderFolder)) {
        if (name.empty())
            continue;
        kvIniShaderFactory* factory = kvIniShaderFactory::_instantiate(info->getMemoryPool());
        if (!factory)
            continue;
        if (!factory->setImplementationName(name.c_str())) {
            kvReportError("shader definition \"%s\" cannot be used: no readable file with an interface "
                          "section listing its attributes",
                          name.c_str());
            factory->release();
            continue;
        }
        if (kvShaderFactory* old = info->findFactory(factory->getName())) {
            if (old->_fileCachingMode == kvShaderFactory::GLOBAL_CACHE &&
                factory->_fileCachingMode == kvShaderFactory::GLOBAL_CACHE &&
                old->isOfType(kvIniShaderFactory::getClassMeta()) && factory->_fileCache)
                factory->_fileCache->copy(static_cast<kvIniShaderFactory*>(old)->_fileCache);
            info->removeFactory(old);
        }
        info->appendFactory(factory);
        factory->release();
    }
}

} // namespace Zuz::Sg
