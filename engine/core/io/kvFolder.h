#pragma once
#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvObject.h"
#include "engine/core/object/kvStringRef.h"

namespace Zuz::Core {

class kvStringObj;
class kvStringRefList;

// A folder of the file system; creating a kvFolder gives a kvStandardFolder.
class kvFolder : public kvObject {
    KV_DECLARE_CLASS(kvFolder)

public:
    static void userRegister();

    void setFolderName(const char* name) { _folderName.set(name); }
    const char* getFolderName() const { return _folderName.c_str(); }

    // "folder/name" in a new string object of the folder's pool; the caller owns it.
    virtual kvStringObj* getPathToFile(const char* name) const;
    void appendRelativePath(const char* relative);

    // Bare entry names in directory order, in a new list the caller owns;
    // null when the folder cannot be listed.
    virtual kvStringRefList* getFiles() const;
    virtual kvStringRefList* getSubFolders() const;
    virtual kvStringRefList* getFilesAndSubFolders() const;

    kvStringRef _folderName;
    KV_FIELD_HANDLES(_folderName)
};

class kvStandardFolder : public kvFolder {
    KV_DECLARE_CLASS(kvStandardFolder)

public:
    static void userRegister();

    kvStringRefList* getFiles() const override;
    kvStringRefList* getSubFolders() const override;
    kvStringRefList* getFilesAndSubFolders() const override;

private:
    enum class Keep { Files, Folders, All };
    kvStringRefList* list(Keep keep) const;
};

} // namespace Zuz::Core
