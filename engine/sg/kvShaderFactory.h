#pragma once

// Shader factories (which build a simple shader's passes from a description)
// and the resource manager's directory entry that lists them.

#include <cstdint>

#include "engine/core/io/kvDirectory.h"
#include "engine/core/object/kvNamedObject.h"

namespace Zuz::Core {
class kvMetaEnum;
}
namespace Zuz::Gfx {
class kvCapabilityManager;
}

namespace Zuz::Sg {

class kvSimpleShader;
class kvInterpretedShaderData;

class kvShaderFactory : public Core::kvNamedObject {
    KV_DECLARE_CLASS(kvShaderFactory)

public:
    enum FILE_CACHING_MODE : int32_t {
        NO_CACHING = 0,
        NON_PERSISTENT_CACHE = 1,
        PERSISTENT_CACHE = 2,
        GLOBAL_CACHE = 3,
    };
    static Core::kvMetaEnum* getFILE_CACHING_MODEMetaEnum();
    static inline Core::kvMetaEnum* FILE_CACHING_MODE_Meta = nullptr;

    // Fills the shader's data for this factory's implementation; false when
    // the factory cannot build it.
    virtual bool configureShader(kvSimpleShader* shader, kvInterpretedShaderData* data,
                                 Gfx::kvCapabilityManager* capabilities);
    virtual const char* getInterfaceParameterString(const char* name);
    virtual void setFileCachingMode(FILE_CACHING_MODE mode);
    void appendAttr(const char* name, const char* type);
    virtual void resetFileCache() {}
    virtual void preloadFileCache() {}

    Core::kvNamedObjectList* _attrNames = nullptr;
    Core::kvNamedObjectList* _attrTypes = nullptr;
    int32_t _fileCachingMode = GLOBAL_CACHE;
    KV_FIELD_HANDLES(_attrNames, _attrTypes, _fileCachingMode)
};

KV_OBJECT_LIST_CLASS(kvShaderFactoryList, kvShaderFactory)

// The resource manager's entry for shaders: the factories, found by name.
class kvShaderInfo : public Core::kvInfo {
    KV_DECLARE_CLASS(kvShaderInfo)

public:
    static constexpr const char* infoName = "shaderInfo";

    bool attemptResolve(Core::kvDirectory* directory, void* object) override;
    // The factory of that name (not counted for the caller), or null.
    void* resolve(const char* name, Core::kvDirectory* directory) override;

    void appendFactory(kvShaderFactory* factory);
    void removeFactory(kvShaderFactory* factory);
    kvShaderFactory* findFactory(const char* name) const;

    // The one entry of the system directory, or null (not counted).
    static kvShaderInfo* getShaderInfo();
    static void userRegister();
    static void userUnregister();

    kvShaderFactoryList* _factoryList = nullptr;
    KV_FIELD_HANDLES(_factoryList)
};

} // namespace Zuz::Sg
