#pragma once

// Shared libraries opened at run time and the loader that opens them.

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvObjectList.h"

namespace Zuz::Core {

// Creating a kvLibrary gives a kvLinuxLibrary.
class kvLibrary : public kvObject {
    KV_DECLARE_CLASS(kvLibrary)

public:
    static void userRegister();
    using RegisterFunction = int (*)();
    // Calls the library's registration function; 0 without one.
    int registerAll();

    RegisterFunction _registerFunction = nullptr;
    KV_FIELD_HANDLES(_registerFunction)
};

class kvLinuxLibrary : public kvLibrary {
    KV_DECLARE_CLASS(kvLinuxLibrary)

public:
    void* _handle = nullptr;
    KV_FIELD_HANDLES(_handle)
};

KV_OBJECT_LIST_CLASS(kvLibraryList, kvLibrary)

// Creating a kvLibraryLoader gives a kvLinuxLibraryLoader.
class kvLibraryLoader : public kvObject {
    KV_DECLARE_CLASS(kvLibraryLoader)

public:
    static void userRegister();
    // A new loader of this system's kind (counted for the caller).
    static kvLibraryLoader* create(kvMemoryPool* pool = nullptr);

    // The opened library (counted for the caller), or null.
    virtual kvLibrary* load(const char*) { return nullptr; }
    virtual void unload(kvLibrary*) {}
};

// Libraries it opens stay open for the life of the process: classes they
// registered may still be in use when the loader goes.
class kvLinuxLibraryLoader : public kvLibraryLoader {
    KV_DECLARE_CLASS(kvLinuxLibraryLoader)

public:
    kvLibrary* load(const char* path) override;
    void unload(kvLibrary* library) override;

    kvLibraryList* _libraries = nullptr;
    KV_FIELD_HANDLES(_libraries)
};

} // namespace Zuz::Core
