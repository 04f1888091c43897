#include "engine/core/io/kvLibrary.h"

#include <dlfcn.h>

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvPlatformClass.h"
#include "engine/core/object/kvRefMetaField.h"

namespace Zuz::Core {

namespace {
// The raw function and handle words are the process's own: never saved or copied.
void keepPrivate(kvMetaField* field) {
    field->_persistent = false;
    field->_shallowCopyMethod = kvMetaField::kCopyByReset;
    field->_deepCopyMethod = kvMetaField::kCopyByReset;
}
} // namespace

KV_IMPLEMENT_CLASS_EX(kvLibrary, kvObject, true, &kvLibrary::userRegister, nullptr)
KV_FIELDS(kvLibrary)
keepPrivate(KV_FIELD(_registerFunction, kvRawRefMetaField));
KV_FIELDS_END

void kvLibrary::userRegister() {
    kvSetPlatformProxy(_Meta, &kvLinuxLibrary::getClassTypeSafe);
}

KV_IMPLEMENT_CLASS(kvLinuxLibrary, kvLibrary)
KV_FIELDS(kvLinuxLibrary)
keepPrivate(KV_FIELD(_handle, kvRawRefMetaField));
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvLibraryList, kvObjectList, kvLibrary)

KV_IMPLEMENT_CLASS_EX(kvLibraryLoader, kvObject, true, &kvLibraryLoader::userRegister, nullptr)
KV_NO_FIELDS(kvLibraryLoader)

void kvLibraryLoader::userRegister() {
    kvSetPlatformProxy(_Meta, &kvLinuxLibraryLoader::getClassTypeSafe);
}

KV_IMPLEMENT_CLASS(kvLinuxLibraryLoader, kvLibraryLoader)
KV_FIELDS(kvLinuxLibraryLoader)
KV_OBJECT_FIELD(_libraries, kvLibraryList)->_construct = true;
KV_FIELDS_END

int kvLibrary::registerAll() {
    return _registerFunction ? _registerFunction() : 0;
}

kvLibraryLoader* kvLibraryLoader::create(kvMemoryPool* pool) {
    return _instantiateFromPool(pool);
}

kvLibrary* kvLinuxLibraryLoader::load(const char* path) {
    if (!path || !*path)
        return nullptr;
    void* handle = dlopen(path, RTLD_LAZY | RTLD_GLOBAL);
    if (!handle)
        return nullptr;
    using CreateFunction = void (*)(kvLibrary**);
    kvLibrary* library = nullptr;
    if (auto create = reinterpret_cast<CreateFunction>(dlsym(handle, "createLibraryObject"))) {
        create(&library);
        if (!library || !library->isOfType(kvLinuxLibrary::getClassMetaSafe())) {
            // No usable object: the library counts as not opened.
            if (library)
                library->release();
            dlclose(handle);
            return nullptr;
        }
    } else {
        library = kvLinuxLibrary::_instantiate(getMemoryPool());
        if (!library) {
            dlclose(handle);
            return nullptr;
        }
    }
    static_cast<kvLinuxLibrary*>(library)->_handle = handle;
    return library;
}

void kvLinuxLibraryLoader::unload(kvLibrary* library) {
    if (!library)
        return;
    const int index = _libraries->find(static_cast<kvObject*>(library));
    if (index < 0)
        return;
    auto* opened = static_cast<kvLinuxLibrary*>(library);
    if (opened->_handle)
        dlclose(opened->_handle);
    opened->_handle = nullptr;
    _libraries->remove(index);
}

} // namespace Zuz::Core
