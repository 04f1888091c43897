#include "engine/core/io/kvFolder.h"

#include <dirent.h>
#include <sys/stat.h>

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvPlatformClass.h"
#include "engine/core/object/kvStringMetaField.h"
#include "engine/core/object/kvStringObj.h"
#include "engine/core/object/kvStringRefList.h"

namespace Zuz::Core {

KV_IMPLEMENT_CLASS_EX(kvFolder, kvObject, false, &kvFolder::userRegister, nullptr)
KV_FIELDS(kvFolder)
KV_FIELD(_folderName, kvStringMetaField);
KV_FIELDS_END

void kvFolder::userRegister() {
    kvSetPlatformProxy(_Meta, &kvStandardFolder::getClassTypeSafe);
}

KV_IMPLEMENT_CLASS_EX(kvStandardFolder, kvFolder, false, &kvStandardFolder::userRegister, nullptr)
KV_NO_FIELDS(kvStandardFolder)

void kvStandardFolder::userRegister() {
    kvSetWriteProxy(_Meta, &kvFolder::getClassTypeSafe);
}

kvStringObj* kvFolder::getPathToFile(const char* name) const {
    kvStringObj* path = kvStringObj::_instantiateFromPool(getMemoryPool());
    if (path)
        path->printf("%s/%s", _folderName.c_str(), name ? name : "");
    return path;
}

void kvFolder::appendRelativePath(const char* relative) {
    if (kvStringObj* path = getPathToFile(relative)) {
        _folderName.set(path->get());
        path->release();
    }
}

kvStringRefList* kvFolder::getFiles() const {
    return nullptr;
}
kvStringRefList* kvFolder::getSubFolders() const {
    return nullptr;
}
kvStringRefList* kvFolder::getFilesAndSubFolders() const {
    return nullptr;
}

kvStringRefList* kvStandardFolder::getFiles() const {
    return list(Keep::Files);
}
kvStringRefList* kvStandardFolder::getSubFolders() const {
    return list(Keep::Folders);
}
kvStringRefList* kvStandardFolder::getFilesAndSubFolders() const {
    return list(Keep::All);
}

kvStringRefList* kvStandardFolder::list(Keep keep) const {
    DIR* dir = opendir(_folderName.c_str());
    if (!dir)
        return nullptr;
    kvStringRefList* names = kvStringRefList::_instantiateFromPool(getMemoryPool());
    while (names) {
        const dirent* entry = readdir(dir);
        if (!entry)
            break;
        if (keep != Keep::All) {
            kvStringObj* path = getPathToFile(entry->d_name);
            struct stat status;
            const bool found = path && stat(path->get(), &status) == 0;
            if (path)
                path->release();
            if (!found || S_ISDIR(status.st_mode) != (keep == Keep::Folders))
                continue;
        }
        names->append(entry->d_name);
    }
    closedir(dir);
    return names;
}

} // namespace Zuz::Core
