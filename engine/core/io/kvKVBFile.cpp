#include "engine/core/io/kvKVBFile.h"
#include "engine/core/io/kvKVBFileRead.h"
#include "engine/core/io/kvKVBMetaInfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/base/kvReportOnce.h"
#include "engine/core/io/kvFile.h"
#include "engine/core/io/kvMemoryFile.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/io/kvReportHandler.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvArrayMetaField.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvDataList.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvInternalObjectList.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringMetaField.h"
#include "engine/core/sys/kvTimer.h"

namespace Zuz::Core {

using namespace kvbRead;

namespace {
void kvKVBFileRegister();
}

KV_IMPLEMENT_CLASS_EX(kvKVBFile, kvDirectory, false, &kvKVBFileRegister, nullptr)
KV_NO_FIELDS(kvKVBFile)

bool kvKVBFile::gBlindObjectEnabled = false;
bool kvKVBFile::gCacheMetaInfoEnabled = true;
bool kvKVBFile::gOverrideCacheMetaInfo = false;
int64_t kvKVBFile::gStatKvbCount = 0;
int64_t kvKVBFile::gStatKvbSize = 0;
int64_t kvKVBFile::gStatKvbObjectCount = 0;

namespace {

constexpr int kCoreSection = 2;

void kvKVBFileRegister() {
    if (kvRegistry* registry = kvRegistry::getMainRegistry()) {
        registry->getValue(kCoreSection, "blindObjects", kvKVBFile::gBlindObjectEnabled, false, false);
        registry->getValue(kCoreSection, "cacheMetaInfo", kvKVBFile::gCacheMetaInfoEnabled, true, false);
        registry->getValue(kCoreSection, "overrideCacheMetaInfo", kvKVBFile::gOverrideCacheMetaInfo, false,
                           false);
    }
}

} // namespace

bool kvIsContainedFileName(const char* name) {
    if (!name || !name[0] || name[0] == '/' || name[0] == '\\')
        return false;
    const std::string text(name);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = text.size();
        if (text.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// Reading.

void kvKVBFile::releaseExternals() {
    kvObjectList* list = getExternalDirectoryList();
    if (_externalsLoader && list)
        for (int i = 0; i < list->getCount(); ++i)
            if (auto* directory = static_cast<kvDirectory*>(list->get(i)))
                _externalsLoader->unload(directory->getName());
    if (list)
        list->setCount(0);
    _externalsLoader = nullptr;
}

void kvKVBFile::setMetaObjectInfoList(kvKVBMetaInfoList* list) {
    if (list)
        list->incrementRefCount();
    if (_metaObjectInfoList) {
        _metaObjectInfoList->releaseFieldLists();
        _metaObjectInfoList->decrementRefCount();
    }
    _metaObjectInfoList = list;
}

void kvKVBFile::userDestruct() {
    std::vector<kvDirEntry*>().swap(_entryPool);
    setMetaObjectInfoList(nullptr);
    releaseExternals();
    if (_file) {
        _file->decrementRefCount();
        _file = nullptr;
    }
    setMemoryPoolContext(nullptr);
    kvDirectory::userDestruct();
}

void kvKVBFile::setMemoryPoolContext(kvMemoryPoolContext* context) {
    if (context)
        context->ref();
    if (_memoryPoolContext)
        _memoryPoolContext->unref();
    _memoryPoolContext = context;
}

void kvKVBFile::setFile(kvFile* file) {
    if (file)
        file->incrementRefCount();
    if (_file)
        _file->decrementRefCount();
    _file = file;
}

kvMemoryPool* kvKVBFile::getTemporaryMemoryPoolInternal() const {
    if (_temporaryMemoryPool)
        return _temporaryMemoryPool;
    if (_memoryPoolContext)
        if (kvMemoryPool* temporary = _memoryPoolContext->getMemoryPool(kKVMemoryPoolTemporary))
            return temporary;
    return getMemoryPool();
}

const char* kvKVBFile::basePath() const {
    return _read ? _read->basePath.c_str() : "";
}

kvMetaObject* kvKVBFile::getMetaObjectInFile(int index) const {
    if (!_read || index < 0 || size_t(index) >= _read->classes.size())
        return nullptr;
    return _read->classes[size_t(index)].meta;
}

kvMetaField* kvKVBFile::getMetaFieldInFile(int index) const {
    if (!_read || index < 0 || size_t(index) >= _read->kinds.size())
        return nullptr;
    return _read->kinds[size_t(index)];
}

const char* kvKVBFile::getMetaFieldNameByIndex(int index) const {
    if (!_read || index < 0 || size_t(index) >= _read->kindNames.size())
        return nullptr;
    return _read->kindNames[size_t(index)].c_str();
}

int kvKVBFile::alignmentInFile(int index) const {
    if (!_read || index < 0 || size_t(index) >= _read->alignmentValues.size())
        return -1;
    return _read->alignmentValues[size_t(index)];
}

bool kvKVBFile::reserveMemoryBlock(size_t stored) {
    if (!_read || roundUp4(stored) > _read->memoryBudget)
        return false;
    _read->memoryBudget -= roundUp4(stored);
    return true;
}

namespace {

std::mutex gReadChecksLock;
std::vector<kvKVBFile::ReadCheck> gReadChecks;

std::vector<kvKVBFile::ReadCheck> readChecks() {
    std::lock_guard<std::mutex> hold(gReadChecksLock);
    return gReadChecks;
}

} // namespace

void kvKVBFile::addReadCheck(ReadCheck check) {
    std::lock_guard<std::mutex> hold(gReadChecksLock);
    if (check && std::find(gReadChecks.begin(), gReadChecks.end(), check) == gReadChecks.end())
        gReadChecks.push_back(check);
}

int kvKVBFile::readFilePostProcess() {
    if (_readFilePostProcessedState)
        return kSuccess;
    postReadEntryProcessing();
    _readFilePostProcessedState = true;
    for (ReadCheck check : readChecks()) {
        std::string error;
        if (!check(this, &error)) {
            kvReportError("kvKVBFile::readFile(%s) - refused: %s\n", getName() ? getName() : "",
                          error.c_str());
            return kFailure;
        }
    }
    if (_managingResource)
        _managingResource->makeCompatible(getName());
    return kSuccess;
}

int kvKVBFile::postReadEntryProcessing() {
    for (int i = 0; i < getCount(); ++i)
        if (kvDirEntry* entry = getEntry(i))
            entry->readPostRead(this);
    return kSuccess;
}

int kvKVBFile::readFilePostProcessRecursive() {
    int result = kSuccess;
    if (kvObjectList* list = getExternalDirectoryList())
        for (int i = 0; i < list->getCount(); ++i)
            if (auto* other = dynamic_cast<kvKVBFile*>(static_cast<kvDirectory*>(list->get(i))))
                if (other->readFilePostProcessRecursive() != kSuccess)
                    result = kFailure;
    if (readFilePostProcess() != kSuccess)
        result = kFailure;
    return result;
}

void kvKVBFile::writeFilePostProcess() {
    if (_concreteState)
        return;
    for (int i = 0; i < getCount(); ++i)
        if (auto* entry = objectEntryOf(getEntry(i));
            entry && entry->getObject() && entry->_typeMeta && entry->_typeMeta->_abstractProxy)
            entry->getObject()->makeConcrete(entry->_typeMeta);
    _concreteState = true;
}

} // namespace Zuz::Core
