#pragma once
#include "engine/core/kvSysObject.h"

#include <string>
#include <vector>

namespace Zuz::Core {

class kvFolder : public kvSysObject {
public:
    static kvFolder* _instantiateFromPool(kvMemoryPool* pool = nullptr);

    void setFolderName(const char* name) { _folderName = name ? name : ""; }
    const char* getFolderName() const { return _folderName.c_str(); }

    virtual std::string getPathToFile(const char* name) const;
    void appendRelativePath(const char* relative) { _folderName = getPathToFile(relative); }

    // Bare entry names in directory order; false when the folder cannot be listed.
    virtual bool getFiles(std::vector<std::string>& out) const;
    virtual bool getSubFolders(std::vector<std::string>& out) const;
    virtual bool getFilesAndSubFolders(std::vector<std::string>& out) const;

protected:
    std::string _folderName;
};

class kvStandardFolder : public kvFolder {
public:
    bool getFiles(std::vector<std::string>& out) const override;
    bool getSubFolders(std::vector<std::string>& out) const override;
    bool getFilesAndSubFolders(std::vector<std::string>& out) const override;

private:
    enum class Keep { Files, Folders, All };
    bool list(Keep keep, std::vector<std::string>& out) const;
};

} // namespace Zuz::Core
