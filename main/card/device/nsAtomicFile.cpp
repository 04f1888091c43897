#include "main/card/device/nsAtomicFile.h"

#include "main/util/system/nsDurableFile.h"

namespace nsAtomicFile {

std::string temporaryFor(const std::string& path) {
    return path + ".tmp";
}

bool syncFolderOf(const std::string& path) {
    return nsDurableFile::syncFolderOf(path);
}

bool write(const std::string& path, std::string_view bytes) {
    return nsDurableFile::replace({path, temporaryFor(path), {}}, bytes, false);
}

} // namespace nsAtomicFile
