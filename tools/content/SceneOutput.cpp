#include "tools/content/SceneOutput.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/agle/kvAGLEPlatform.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/sg/kvNode.h"
#include "engine/sg/kvSceneInfo.h"
#include "engine/sg/kvSgLibrary.h"

namespace nsContent {

namespace fs = std::filesystem;

clContentEngine::clContentEngine() {
    Zuz::kvRefKelvane(Zuz::Core::kKelvaneVersion);
    Zuz::Gfx::kvAGLEInstallPlatform();
    Zuz::Sg::kvArkRegisterForKVBFiles();
}

clContentEngine::~clContentEngine() {
    Zuz::kvReleaseKelvane();
}

bool makeParentFolders(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    if (parent.empty())
        return true;
    std::error_code ec;
    fs::create_directories(parent, ec);
    return !ec;
}

namespace {

std::string temporaryName(const std::string& path) {
    return path + ".tmp";
}

bool replaceWith(const std::string& temporary, const std::string& path) {
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace

bool writeSceneFile(const std::string& path, Zuz::Sg::kvNode* root) {
    if (!root || !makeParentFolders(path))
        return false;
    auto* info = Zuz::Sg::kvSceneInfo::_instantiate();
    info->setName("scene");
    info->setSceneGraph(root);
    info->updateTextureList();
    auto* out = Zuz::Core::kvKVBFile::_instantiate();
    out->appendInfo(info);
    out->addObject(root, "root");
    const std::string temporary = temporaryName(path);
    const bool written = out->writeFile(temporary.c_str()) > 0;
    out->release();
    info->release();
    if (!written) {
        std::error_code ec;
        fs::remove(temporary, ec);
        return false;
    }
    return replaceWith(temporary, path);
}

bool writeTextFile(const std::string& path, const std::string& text) {
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream old;
            old << in.rdbuf();
            if (old.str() == text)
                return true;
        }
    }
    if (!makeParentFolders(path))
        return false;
    const std::string temporary = temporaryName(path);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush())
            return false;
    }
    return replaceWith(temporary, path);
}

} // namespace nsContent
