#include "engine/core/kvFolder.h"

#include <dirent.h>
#include <sys/stat.h>

namespace Zuz::Core {

kvFolder* kvFolder::_instantiateFromPool(kvMemoryPool*) {
    return new kvStandardFolder;
}

std::string kvFolder::getPathToFile(const char* name) const {
    return _folderName + "/" + (name ? name : "");
}

bool kvFolder::getFiles(std::vector<std::string>&) const {
    return false;
}
bool kvFolder::getSubFolders(std::vector<std::string>&) const {
    return false;
}
bool kvFolder::getFilesAndSubFolders(std::vector<std::string>&) const {
    return false;
}

bool kvStandardFolder::getFiles(std::vector<std::string>& out) const {
    return list(Keep::Files, out);
}
bool kvStandardFolder::getSubFolders(std::vector<std::string>& out) const {
    return list(Keep::Folders, out);
}
bool kvStandardFolder::getFilesAndSubFolders(std::vector<std::string>& out) const {
    return list(Keep::All, out);
}

bool kvStandardFolder::list(Keep keep, std::vector<std::string>& out) const {
    out.clear();
    DIR* dir = opendir(_folderName.c_str());
    if (!dir)
        return false;
    while (const dirent* entry = readdir(dir)) {
        if (keep != Keep::All) {
            struct stat status;
            if (stat(getPathToFile(entry->d_name).c_str(), &status) != 0)
                continue;
            const bool isFolder = S_ISDIR(status.st_mode);
            if (isFolder != (keep == Keep::Folders))
                continue;
        }
        out.emplace_back(entry->d_name);
    }
    closedir(dir);
    return true;
}

} // namespace Zuz::Core
