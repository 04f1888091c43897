#pragma once

// Shaders defined by text: a simple shader whose passes a shader factory
// builds from the description files of the shader folder.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/io/kvFolder.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvObjectStringMap.h"
#include "engine/sg/kvShader.h"
#include "engine/sg/kvShaderFactory.h"

namespace Zuz::Sg {

// A simple shader without a processor of its own: its data's factory
// configures it.
class kvInterpretedShader : public kvSimpleShader {
    KV_DECLARE_CLASS(kvInterpretedShader)

public:
    void reset() override;
    KV_FIELD_HANDLES(_processor)
};

class kvInterpretedShaderProcessor : public kvShaderProcessor {
    KV_DECLARE_CLASS(kvInterpretedShaderProcessor)

public:
    bool configure(kvSimpleShader* shader, Gfx::kvCapabilityManager* capabilities) override;
};

class kvInterpretedShaderData : public kvTransientShaderData {
    KV_DECLARE_CLASS(kvInterpretedShaderData)

public:
    kvShaderFactory* _factory = nullptr;
    Core::kvObjectStringMap* _objectMappings = nullptr;
    KV_FIELD_HANDLES(_factory, _objectMappings)
};

// A factory for one implementation of the shader folder.
class kvIniShaderFactory : public kvShaderFactory {
    KV_DECLARE_CLASS(kvIniShaderFactory)

public:
    void postFileRead() override;
    void clean() override;
    bool configureShader(kvSimpleShader* shader, kvInterpretedShaderData* data,
                         Gfx::kvCapabilityManager* capabilities) override;
    const char* getInterfaceParameterString(const char* name) override;
    void resetFileCache() override;
    void preloadFileCache() override;

    // Binds the factory to a definition file of the shader folder: false when
    // the file, its interface section or the interface's "attrs" is missing.
    bool setImplementationName(const char* name);
    bool loadImplementationFile(bool force);
    bool loadInterfaceFile(bool force);
    const char* getConfigurationFileName();
    Core::kvObjectStringMap* getCachedObjects() const { return _cachedObjects; }

    Core::kvStringRef _implementationName;
    Core::kvObjectStringMap* _fileCache = nullptr;
    Core::kvRegistry* _implementation = nullptr;
    Core::kvRegistry* _interface = nullptr;
    Core::kvStringRef _interfaceFileName;
    int32_t _interfaceSection = -1;
    Core::kvMemoryPool* _mp = nullptr;
    kvInterpretedShaderData* _data = nullptr;
    Core::kvObjectStringMap* _cachedObjects = nullptr;
    KV_FIELD_HANDLES(_implementationName, _fileCache, _implementation, _interface, _interfaceFileName,
                     _interfaceSection, _mp, _data, _cachedObjects)

private:
    bool build(kvSimpleShader* shader);
    Core::kvObject* generateObject(const char* section, bool defaultNotConst);
    bool readFieldValue(int section, const std::string& name, Core::kvObject* object,
                        Core::kvMetaField* field);
    Core::kvObject* readObjectValue(int section, const char* key, Core::kvMetaObject* type,
                                    std::vector<std::string>& names);
    Core::kvObject* readSectionObject(const std::string& section, Core::kvMetaObject* type);
    Core::kvObject* makeList(Core::kvMetaObject* type, const std::vector<std::string>& entries,
                             std::vector<std::string>* names);
    bool setValueCheck(Core::kvObject* object, Core::kvMetaField* field, Core::kvObject* value);
    void mapProcessorFields(Core::kvObject* processor,
                            const std::vector<std::pair<std::string, std::string>>& fields,
                            Core::kvObjectList* list, const std::vector<std::string>& names);
};

// Finds the shader folder and registers one factory per implementation with
// the shader directory entry.
class kvIniShaderManager : public Core::kvObject {
    KV_DECLARE_CLASS(kvIniShaderManager)

public:
    static constexpr const char* sectionName = "Shaders";
    static constexpr const char* folderKey = "shaderFilePath";
    static constexpr const char* implementationsKey = "implementations";
    static constexpr const char* descriptionSuffix = ".asd";

    static void userRegister();
    static void userUnregister();
    static void refreshFactoryList();
    // The subfolder of dir named "shaders" (case ignored), or null.
    static Core::kvStringObj* findShaderPath(const char* dir);
    // The path of a readable file of the shader folder, or null.
    static Core::kvStringObj* getShaderFilePath(const char* name);

    static Core::kvFolder* _shaderFolder;
};

} // namespace Zuz::Sg
