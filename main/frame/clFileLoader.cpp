#include "main/frame/clFileLoader.h"

#include "engine/core/io/kvFile.h"
#include "engine/core/io/kvOutput.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvMemoryPool.h"
#include "main/frame/clAppSystem.h"

#include <cstdio>
#include <cstring>

using Zuz::Core::kvOutput;
using Zuz::Core::kvResource;

namespace {

bool fits(const char* path) {
    return path && std::strlen(path) < static_cast<std::size_t>(clFileLoader::kNameSize);
}

} // namespace

clFileLoader::clFileLoader() = default;

clFileLoader::~clFileLoader() {
    close();
}

bool clFileLoader::load(const char* path, bool keep, bool trimAfterFailure) {
    std::strncpy(m_name, path, kNameSize - 1);
    m_name[kNameSize - 1] = '\0';
    kvResource* const resources = kvResource::getGlobalResource();
    if (!keep && resources)
        resources->unload(m_name);
    if (clAppSystem* app = clAppSystem::getInstance(); app && !app->isMainThread())
        std::printf("no main thread\n");
    m_directory = resources ? resources->load(m_name) : nullptr;
    const bool failed = !m_directory || !m_directory->_validState;
    if (failed) {
        kvOutput::toStandardOut(m_directory ? "!!!ERROR: cannot open file 2\n"
                                            : "!!!ERROR: cannot open file 1\n");
        kvOutput::flushStandardOut();
        if (trimAfterFailure) {
            std::printf("retry memory trim after load\n");
            Zuz::Core::kvMemoryPool::trimAll(false);
        }
    }
    return !failed;
}

bool clFileLoader::open(const char* path, bool keep) {
    if (m_open || !fits(path))
        return false;
    if (!load(path, keep, true)) {
        // Nothing of a failed load is kept.
        if (m_directory && kvResource::getGlobalResource())
            kvResource::getGlobalResource()->unload(m_name);
        m_directory = nullptr;
        return false;
    }
    m_open = true;
    return true;
}

bool clFileLoader::read(const char* path, bool keep) {
    if (!fits(path))
        return false;
    load(path, keep, true);
    return true;
}

bool clFileLoader::read_(const char* path, bool keep) {
    if (!fits(path))
        return false;
    return load(path, keep, false);
}

Zuz::Core::kvInfo* clFileLoader::getInfoByType(const char* typeName, int index) {
    if (!m_open) {
        kvOutput::toStandardOut("!!!ERROR: cannot getinfo\n");
        kvOutput::flushStandardOut();
        return nullptr;
    }
    kvResource* const resources = kvResource::getGlobalResource();
    return resources ? resources->getInfoByType(m_name, typeName, index) : nullptr;
}

const char* clFileLoader::setDirectoryName(const char* name) {
    if (!m_directory || !fits(name))
        return nullptr;
    m_directory->setDirectoryName(name);
    std::strncpy(m_name, name, kNameSize - 1);
    m_name[kNameSize - 1] = '\0';
    return m_name;
}

void clFileLoader::close() {
    if (!m_open)
        return;
    if (kvResource* resources = kvResource::getGlobalResource())
        resources->unload(m_name);
    m_directory = nullptr;
    m_open = false;
}

int clFileLoader::isLive(const char* path) {
    Zuz::Core::kvFile* file = Zuz::Core::kvStandardFile::_instantiate();
    int size = -1;
    if (file && path && file->fopen(path, "rb")) {
        size = file->getSize();
        file->fclose();
    } else {
        kvOutput::toStandardOut("file not find[%s]\n", path ? path : "");
        kvOutput::flushStandardOut();
    }
    if (file)
        file->decrementRefCount();
    return size;
}
