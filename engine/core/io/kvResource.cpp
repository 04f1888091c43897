#include "engine/core/io/kvResource.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/io/kvKVBFile.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStackMemoryPool.h"
#include "engine/core/object/kvStringMetaField.h"
#include "engine/core/sys/kvQueue.h"
#include "engine/core/sys/kvSemaphore.h"
#include "engine/core/sys/kvThread.h"

namespace Zuz::Core {

KV_IMPLEMENT_CLASS(kvResource, kvObject)
KV_FIELDS(kvResource)
KV_DEFER(kvKVBFile);
KV_DEFER(kvDirectoryList);
KV_FIELD(_relativeFilePath, kvStringMetaField);
KV_FIELD(_absoluteFilePath, kvStringMetaField);
KV_FIELD(_autoCompatibility, kvBoolMetaField)->setDefault(true);
KV_FIELD(_KVBSharingState, kvBoolMetaField)->setDefault(true);
KV_FIELD(_KVBChunkSize, kvIntMetaField)->setDefault(0x20000);
KV_FIELD(_useMemoryPoolAssignmentsState, kvBoolMetaField)->setDefault(true);
KV_FIELD(_asynchronousLoadState, kvBoolMetaField)->_persistent = false;
KV_FIELD(_postProcessAsynchronousFilesState, kvBoolMetaField)->setDefault(true);
KV_FIELDS_END

int kvResource::g_loadThreadPriority = 128;
kvMemoryPool* kvResource::g_loadThreadPool = nullptr;

struct kvResource::Alignments {
    std::vector<std::string> names;
    std::vector<int> values;
};

struct kvResource::LockedPools {
    std::vector<kvMemoryPool*> pools;
};

namespace {

kvResource* gGlobalResource = nullptr;
// Nothing may make a new manager once the engine has begun to stop.
bool gStopped = false;
// The temporary stack pool of the global manager, sized by the ini file.
kvMemoryPool* gTemporaryStackPool = nullptr;
std::atomic<void (*)(kvMemoryPool*)> gTemporaryPoolHook{nullptr};

// "resourceTempMemoryPoolSize" of the CORE section; 0 (the default) makes no
// temporary pool.
int temporaryPoolSize() {
    int size = 0;
    if (kvRegistry* registry = kvRegistry::getMainRegistry())
        registry->getValue(kvRegistry::kCore, "resourceTempMemoryPoolSize", size, 0, false);
    return size;
}

kvMemoryPool* makeTemporaryStackPool(int size) {
    if (size <= 0)
        return nullptr;
    auto* pool = new kvStackMemoryPool;
    pool->setName("resource temporary");
    if (pool->createFixedSizeArenaFromPool(size_t(size), kvMemoryPool::getCurrentMemoryPool()) != kSuccess) {
        pool->unref();
        return nullptr;
    }
    std::memset(pool->getRawMemoryForPool(), 0, size_t(size));
    if (const auto hook = gTemporaryPoolHook.load())
        hook(pool);
    if (pool->activate() != kSuccess) {
        pool->deleteArena();
        pool->unref();
        return nullptr;
    }
    return pool;
}

void dropTemporaryStackPool() {
    kvMemoryPool* pool = gTemporaryStackPool;
    gTemporaryStackPool = nullptr;
    if (!pool)
        return;
    pool->deactivate();
    pool->deleteArena();
    pool->unref();
}

void startGlobalResource() {
    gStopped = false;
}

void stopGlobalResource() {
    kvResource::releaseGlobalResource();
    gStopped = true;
}

} // namespace

kvResource* kvResource::getGlobalResource() {
    if (gGlobalResource || !kvClassRegistry::current() || gStopped)
        return gGlobalResource;
    static bool hooked = false;
    if (!hooked) {
        kvAddCoreService({&startGlobalResource, &stopGlobalResource});
        hooked = true;
    }
    gGlobalResource = _instantiate();
    if (!gGlobalResource)
        return nullptr;
    if (!gTemporaryStackPool)
        gTemporaryStackPool = makeTemporaryStackPool(temporaryPoolSize());
    gGlobalResource->_temporaryMemoryPool = gTemporaryStackPool;
    if (kvDirectory* system = kvDirectory::_instantiate()) {
        system->setDirectoryName(systemDirectoryName);
        system->_managingResource = gGlobalResource;
        system->loadRef();
        gGlobalResource->appendDirectory(system);
        system->decrementRefCount();
    }
    return gGlobalResource;
}

void kvResource::releaseGlobalResource() {
    kvResource* resource = gGlobalResource;
    if (!resource)
        return;
    // The loading thread finishes what it holds before the files go.
    resource->disableAsynchronousLoading();
    resource->unloadAllKVBs();
    resource->unloadAll();
    resource->_temporaryMemoryPool = nullptr;
    gGlobalResource = nullptr;
    resource->decrementRefCount();
    dropTemporaryStackPool();
}

void kvResource::userConstruct() {
    _directoryList = kvDirectoryList::_instantiate();
    _alignments = new Alignments;
}

void kvResource::userDestruct() {
    disableAsynchronousLoading();
    unloadAll();
    if (_directoryList) {
        _directoryList->decrementRefCount();
        _directoryList = nullptr;
    }
    delete _alignments;
    _alignments = nullptr;
}

// The table.

kvDirectory* kvResource::getDirectory(const char* name) {
    if (!name || !_directoryList)
        return nullptr;
    if (std::strcmp(name, imageDirectoryName) == 0) {
        kvDirectory* image = getImageDirectory();
        if (image)
            image->incrementRefCount();
        return image;
    }
    kvDirectory* found = nullptr;
    lockDirectoryList();
    for (int i = 0; i < _directoryList->getCount() && !found; ++i)
        if (kvDirectory* d = _directoryList->get(i);
            d && d->getName() && std::strcmp(d->getName(), name) == 0) {
            d->incrementRefCount();
            found = d;
        }
    unlockDirectoryList();
    return found;
}

void kvResource::appendDirectory(kvDirectory* directory) {
    if (!directory || !_directoryList)
        return;
    lockDirectoryList();
    _directoryList->append(directory);
    unlockDirectoryList();
}

kvDirectory* kvResource::getImageDirectory() {
    lockDirectoryList();
    if (!_imageDirectory) {
        _imageDirectory = kvDirectory::_instantiate();
        if (_imageDirectory) {
            _imageDirectory->setDirectoryName(imageDirectoryName);
            _imageDirectory->_managingResource = this;
            _directoryList->append(_imageDirectory);
        }
    }
    kvDirectory* image = _imageDirectory;
    unlockDirectoryList();
    return image;
}

int kvResource::getDirectoryCount() const {
    return _directoryList ? _directoryList->getCount() : 0;
}

kvDirectory* kvResource::getDirectoryAt(int index) const {
    if (!_directoryList || index < 0 || index >= _directoryList->getCount())
        return nullptr;
    return _directoryList->get(index);
}

void kvResource::removeDirectory(kvDirectory* directory) {
    if (!_directoryList)
        return;
    lockDirectoryList();
    // A lookup may have counted it up again since its count reached 0.
    int count = directory->_loadedRefCount;
    if (kvSemaphore* semaphore = directory->_loadingSemaphore) {
        semaphore->obtainResource(true);
        count = directory->_loadedRefCount;
        semaphore->releaseResource();
    }
    const int position = count < 1 ? _directoryList->find(directory) : -1;
    if (position >= 0) {
        ++_unloadedCount;
        if (directory == _imageDirectory) {
            _imageDirectory->decrementRefCount();
            _imageDirectory = nullptr;
        }
        _directoryList->remove(position);
    }
    unlockDirectoryList();
}

// Loading.

kvKVBFile* kvResource::newFile(const char* name) {
    kvKVBFile* file = kvKVBFile::_instantiate(_temporaryMemoryPool ? _temporaryMemoryPool : getMemoryPool());
    if (!file)
        return nullptr;
    file->_sharingState = _KVBSharingState;
    file->_forceChunkSize = _KVBChunkSize;
    file->_useMemoryPoolAssignmentsState = _useMemoryPoolAssignmentsState;
    file->_temporaryMemoryPool = _temporaryMemoryPool;
    file->_dataMemoryPool = _dataMemoryPool;
    file->_objectMemoryPool = _objectMemoryPool;
    file->setMemoryPoolContext(_memoryPoolContext);
    file->_validState = false;
    file->_loadPendingState = true;
    file->setDirectoryName(name);
    file->_managingResource = this;
    return file;
}

kvDirectory* kvResource::load(const char* name) {
    return loadNamed(name, _asynchronousLoadState);
}

kvDirectory* kvResource::loadSynchronous(const char* name) {
    return loadNamed(name, false);
}

kvDirectory* kvResource::refLoaded(const char* name, kvDirectory* fresh) {
    if (std::strcmp(name, imageDirectoryName) == 0) {
        kvDirectory* image = getDirectory(name);
        if (image) {
            image->loadRef();
            image->decrementRefCount();
        }
        return image;
    }
    kvDirectory* found = nullptr;
    lockDirectoryList();
    for (int i = 0; i < _directoryList->getCount() && !found; ++i)
        if (kvDirectory* d = _directoryList->get(i);
            d && d->getName() && std::strcmp(d->getName(), name) == 0)
            found = d;
    if (found) {
        // The list lock is held already; only the directory's own lock is taken.
        if (kvSemaphore* semaphore = found->_loadingSemaphore) {
            semaphore->obtainResource(true);
            ++found->_loadedRefCount;
            semaphore->releaseResource();
        } else {
            ++found->_loadedRefCount;
        }
    } else if (fresh) {
        // No other thread sees it before it is in the table.
        fresh->_loadedRefCount = 1;
        _directoryList->append(fresh);
        found = fresh;
    }
    unlockDirectoryList();
    return found;
}

kvDirectory* kvResource::loadNamed(const char* name, bool queue) {
    if (!name || !name[0] || !_directoryList)
        return nullptr;
    if (kvDirectory* loaded = refLoaded(name, nullptr))
        return loaded;
    const bool pushed = _memoryPoolContext && kvPushMemoryPoolContext(_memoryPoolContext) == kSuccess;
    kvKVBFile* file = newFile(name);
    if (!file) {
        if (pushed)
            kvPopMemoryPoolContext();
        return nullptr;
    }
    if (_asynchronousLoadState)
        file->_autoReadFilePostProcessState = _postProcessAsynchronousFilesState;
    // Made before any other thread can see the file.
    if (queue && !file->createLoadingSemaphore()) {
        if (pushed)
            kvPopMemoryPoolContext();
        file->decrementRefCount();
        return nullptr;
    }
    // In the table while it reads, so that files referring back to it find it.
    // Another caller may have put the name there since the lookup above.
    if (kvDirectory* loaded = refLoaded(name, file); loaded != file) {
        if (pushed)
            kvPopMemoryPoolContext();
        file->_managingResource = nullptr;
        file->decrementRefCount();
        return loaded;
    }
    if (queue) {
        // The second count, and the creation reference, belong to the queue
        // until the loading thread is done with the file.
        file->loadRef();
        if (_loadQueue->insert(file, true) != kSuccess) {
            file->setLoadPending(false);
            unload(name);
            file->decrementRefCount();
        }
        if (pushed)
            kvPopMemoryPoolContext();
        return file;
    }
    doLoad(file);
    if (pushed)
        kvPopMemoryPoolContext();
    file->setLoadPending(false);
    if (!file->_validState) {
        // Given back as an unload would: a caller that found the name meanwhile
        // still holds it, and unloads it in turn.
        if (file->loadRelease() < 1)
            file->_managingResource = nullptr;
        file->decrementRefCount();
        return nullptr;
    }
    file->decrementRefCount();
    return file;
}

kvKVBFile* kvResource::doLoad(kvKVBFile* file) {
    ++_fileReadCount;
    // An engine thread that keeps pool contexts of its own reads under the manager's context.
    kvThread* thread = nullptr;
    if (_memoryPoolContext && kvThreadManager::_ThreadManager) {
        kvThread* calling = kvThreadManager::_ThreadManager->getCallingThread();
        if (calling && calling->getMemoryPoolContextCount() > 0 &&
            calling->getMemoryPoolContext() != _memoryPoolContext &&
            calling->pushMemoryPoolContext(_memoryPoolContext) == kSuccess)
            thread = calling;
    }
    struct PopOnReturn {
        kvThread* thread;
        ~PopOnReturn() {
            if (thread)
                thread->popMemoryPoolContext();
        }
    } pop{thread};
    const char* name = file->getName();
    auto tryIn = [&](const kvStringRef& folder) {
        if (!folder.get() || !folder.get()[0])
            return false;
        const std::string path = std::string(folder.get()) + "/" + name;
        if (path.size() > 2047)
            return false;
        return file->readFile(path.c_str()) > 0;
    };
    if (tryIn(_relativeFilePath) || tryIn(_absoluteFilePath))
        return file;
    file->readFile(name);
    return file;
}

void kvResource::unload(const char* name) {
    kvDirectory* directory = getDirectory(name);
    if (!directory)
        return;
    if (!directory->_managingResource)
        directory->_managingResource = this;
    const int left = directory->loadRelease();
    if (left <= 0 && directory == _imageDirectory)
        removeDirectory(directory);
    directory->decrementRefCount();
}

void kvResource::removeWhere(bool (*which)(kvDirectory*)) {
    if (!_directoryList)
        return;
    // Directories end after the lock is given back: their end unloads the
    // files they refer to, which takes the lock again.
    std::vector<kvDirectory*> removed;
    lockDirectoryList();
    for (int i = _directoryList->getCount() - 1; i >= 0; --i) {
        kvDirectory* d = _directoryList->get(i);
        if (d && !which(d))
            continue;
        if (d) {
            d->_managingResource = nullptr;
            d->incrementRefCount();
            removed.push_back(d);
        }
        _directoryList->remove(i);
    }
    unlockDirectoryList();
    for (kvDirectory* d : removed)
        d->decrementRefCount();
}

void kvResource::unloadAll() {
    removeWhere([](kvDirectory*) { return true; });
    lockDirectoryList();
    kvDirectory* image = _imageDirectory;
    _imageDirectory = nullptr;
    unlockDirectoryList();
    if (image)
        image->decrementRefCount();
}

void kvResource::unloadAllKVBs() {
    removeWhere([](kvDirectory* d) { return d->isOfType(kvKVBFile::getClassMetaSafe()); });
}

// Background loading.

int kvResource::lockDirectoryList() {
    return _directoryListSemaphore ? _directoryListSemaphore->obtainResource(true) : kSuccess;
}

int kvResource::unlockDirectoryList() {
    return _directoryListSemaphore ? _directoryListSemaphore->releaseResource() : kSuccess;
}

void kvResource::enableAsynchronousLoading() {
    if (_asynchronousLoadState)
        return;
    kvMemoryPool* pool = g_loadThreadPool ? g_loadThreadPool : getMemoryPool();
    kvSemaphore* semaphore = kvSemaphore::_instantiateFromPool(pool);
    kvQueue* queue = kvQueue::_instantiateFromPool(pool);
    if (!semaphore || !queue || semaphore->activate() != kSuccess || queue->activate() != kSuccess) {
        if (semaphore)
            semaphore->decrementRefCount();
        if (queue)
            queue->decrementRefCount();
        return;
    }
    lockLoadingPools();
    _directoryListSemaphore = semaphore;
    _loadQueue = queue;
    _loadThread = queue->addServiceFunction(&resourceFileQueueFunction, _asynchronousLoadingThreadStackSize);
    if (!_loadThread) {
        unlockLoadingPools();
        _loadQueue->deactivate();
        _loadQueue->decrementRefCount();
        _loadQueue = nullptr;
        _directoryListSemaphore->deactivate();
        _directoryListSemaphore->decrementRefCount();
        _directoryListSemaphore = nullptr;
        return;
    }
    _loadThread->incrementRefCount();
    _loadThread->setPriority(g_loadThreadPriority);
    _asynchronousLoadState = true;
}

void kvResource::disableAsynchronousLoading() {
    if (!_asynchronousLoadState)
        return;
    _asynchronousLoadState = false;
    // A null item ends the service once everything queued before it is read.
    _loadQueue->insert(nullptr, true);
    _loadThread->getFunctionResult(true, nullptr);
    _loadQueue->removeAllServiceFunctions();
    _loadThread->decrementRefCount();
    _loadThread = nullptr;
    _loadQueue->deactivate();
    _loadQueue->decrementRefCount();
    _loadQueue = nullptr;
    kvSemaphore* semaphore = _directoryListSemaphore;
    _directoryListSemaphore = nullptr;
    semaphore->deactivate();
    semaphore->decrementRefCount();
    unlockLoadingPools();
}

void kvResource::lockLoadingPools() {
    std::vector<kvMemoryPool*> candidates = {_temporaryMemoryPool, _dataMemoryPool,
                                             _objectMemoryPool,    getMemoryPool(),
                                             g_loadThreadPool,     kvMemoryPool::getCurrentMemoryPool()};
    // Entries of a file name their pools by handle.
    for (int handle = 0; handle < kvKVBFile::kMemoryPoolHandleCount; ++handle)
        candidates.push_back(kvGetMemoryPool(handle));
    if (_memoryPoolContext)
        for (int handle = 0; handle < kvKVBFile::kMemoryPoolHandleCount; ++handle)
            candidates.push_back(_memoryPoolContext->getMemoryPool(handle));
    if (!_lockedPools)
        _lockedPools = new LockedPools;
    for (kvMemoryPool* pool : candidates) {
        if (!pool || std::find(_lockedPools->pools.begin(), _lockedPools->pools.end(), pool) !=
                         _lockedPools->pools.end())
            continue;
        if (pool->getPoolOptionFlags() & kvMemoryPool::kAutoLock) {
            // Already locking; the lock exists once the pool is active.
            pool->setAutoLockAllocationState(true);
            continue;
        }
        if (pool->setPoolOptionFlags(pool->getPoolOptionFlags() | kvMemoryPool::kAutoLock) != kSuccess)
            continue;
        pool->setAutoLockAllocationState(true);
        _lockedPools->pools.push_back(pool);
    }
}

void kvResource::unlockLoadingPools() {
    if (!_lockedPools)
        return;
    for (kvMemoryPool* pool : _lockedPools->pools) {
        pool->setPoolOptionFlags(pool->getPoolOptionFlags() & ~kvMemoryPool::kAutoLock);
        pool->setAutoLockAllocationState(false);
    }
    delete _lockedPools;
    _lockedPools = nullptr;
}

void kvResource::cancelPendingLoads() {
    if (!_asynchronousLoadState)
        return;
    void* item = nullptr;
    while (_loadQueue->getCount() > 0 && _loadQueue->remove(&item, false) == kSuccess) {
        auto* file = static_cast<kvKVBFile*>(item);
        if (!file)
            continue;
        // Left pending, a cancelled name would never finish for whoever waits on
        // it; it ends unread instead and gives back the queue's count.
        file->setLoadPending(false);
        if (kvResource* resource = file->_managingResource)
            resource->unload(file->getName());
        file->decrementRefCount();
    }
}

int kvResource::resourceFileQueueFunction(void* item) {
    if (!item)
        return kFailure;
    auto* file = static_cast<kvKVBFile*>(item);
    kvResource* resource = file->_managingResource;
    // Only a name its caller still holds is read; the queue's own count is
    // given back either way, so an abandoned name leaves the table.
    if (resource && file->getLoadCount() > 1)
        resource->doLoad(file);
    file->setLoadPending(false);
    if (resource)
        resource->unload(file->getName());
    file->decrementRefCount();
    return kSuccess;
}

// Lookups.

kvInfo* kvResource::getInfoByType(const char* directoryName, const char* className, int n) {
    kvMetaObject* meta = className ? kvMetaObject::findType(className) : nullptr;
    kvDirectory* directory = meta ? getDirectory(directoryName) : nullptr;
    if (!directory)
        return nullptr;
    kvInfo* found = nullptr;
    for (int i = 0, seen = 0; i < directory->getInfoCount() && !found; ++i)
        if (kvInfo* info = directory->getInfo(i); info && info->isOfType(meta) && seen++ == n)
            found = info;
    directory->decrementRefCount();
    return found;
}

kvObject* kvResource::get(kvDirectory* directory, kvInfo* info, kvObjectRefMetaField* field) {
    if (!directory || !info || !field || !directory->getInfoList() ||
        directory->getInfoList()->find(info) < 0)
        return nullptr;
    if (!field->_parentMetaObject || !info->isOfType(field->_parentMetaObject))
        return nullptr;
    return field->get(info);
}

kvObject* kvResource::get(const char* directoryName, const char* infoName, const char* fieldName) {
    kvDirectory* directory = getDirectory(directoryName);
    if (!directory)
        return nullptr;
    kvInfo* info = directory->getInfo(infoName);
    kvObject* result = nullptr;
    if (info && fieldName)
        result = get(directory, info,
                     dynamic_cast<kvObjectRefMetaField*>(info->getMeta()->getMetaField(fieldName)));
    directory->decrementRefCount();
    return result;
}

kvObject* kvResource::getByType(const char* directoryName, const char* className, const char* fieldName) {
    kvInfo* info = getInfoByType(directoryName, className, 0);
    if (!info || !fieldName)
        return nullptr;
    kvDirectory* directory = getDirectory(directoryName);
    if (!directory)
        return nullptr;
    kvObject* result =
        get(directory, info, dynamic_cast<kvObjectRefMetaField*>(info->getMeta()->getMetaField(fieldName)));
    directory->decrementRefCount();
    return result;
}

// Alignment types.

void kvResource::addAlignmentPair(const char* name, int alignment) {
    if (!_alignments || !name)
        return;
    if (findAlignment(name) >= 0)
        return;
    _alignments->names.emplace_back(name);
    _alignments->values.push_back(alignment);
}

int kvResource::findAlignment(const char* name) const {
    if (!_alignments || !name)
        return -1;
    for (size_t i = 0; i < _alignments->names.size(); ++i)
        if (strcasecmp(_alignments->names[i].c_str(), name) == 0)
            return int(i);
    return -1;
}

void kvResource::setTemporaryPoolHook(void (*hook)(kvMemoryPool* pool)) {
    gTemporaryPoolHook.store(hook);
}

int kvResource::globalAlignmentCount() {
    const kvResource* resource = getGlobalResource();
    return resource ? resource->getAlignmentCount() : 0;
}

const char* kvResource::globalAlignmentName(int index) {
    const kvResource* resource = getGlobalResource();
    return resource ? resource->getAlignmentName(index) : nullptr;
}

int kvResource::getAlignmentCount() const {
    return _alignments ? int(_alignments->names.size()) : 0;
}

const char* kvResource::getAlignmentName(int index) const {
    if (index < 0 || index >= getAlignmentCount())
        return nullptr;
    return _alignments->names[size_t(index)].c_str();
}

int kvResource::getAlignmentValue(int index) const {
    if (index < 0 || index >= getAlignmentCount())
        return -1;
    return _alignments->values[size_t(index)];
}

// Old files.

void kvResource::makeCompatible(const char* name) {
    if (!_autoCompatibility)
        return;
    kvDirectory* directory = getDirectory(name);
    if (!directory)
        return;
    convertObjectInstance(directory, "kvSceneWrapper", "kvSceneInfo");
    convertRootEntryToSceneInfo(directory);
    directory->_compatibleState = true;
    directory->decrementRefCount();
}

void convertObjectInstance(kvDirectory* directory, const char* sourceClass, const char* targetClass) {
    kvMetaObject* source = sourceClass ? kvMetaObject::findType(sourceClass) : nullptr;
    if (!directory || !source)
        return;
    const int first = kvObject::getClassMetaSafe()->getMetaFieldCount();
    for (int i = 0; i < directory->getCount(); ++i) {
        auto* entry = dynamic_cast<kvObjectDirEntry*>(directory->getEntry(i));
        kvObject* old = entry ? entry->getObject() : nullptr;
        if (!old || !old->isOfType(source))
            continue;
        kvMetaObject* target = targetClass ? kvMetaObject::findType(targetClass) : nullptr;
        if (!target)
            return;
        kvObject* made = target->createInstance();
        if (!made)
            return;
        for (int f = first; f < source->getMetaFieldCount(); ++f) {
            kvMetaField* from = source->getIndexedMetaField(f);
            kvMetaField* to = target->getMetaField(from->getFieldName());
            if (to && to->getMeta() == from->getMeta())
                to->setFromField(made, from, old);
        }
        directory->replaceObjectInstance(old, made);
        if (made->isOfType(kvInfo::getClassMetaSafe()))
            directory->appendInfo(static_cast<kvInfo*>(made));
        made->decrementRefCount();
    }
}

void convertRootEntryToSceneInfo(kvDirectory* directory) {
    kvMetaObject* node = kvMetaObject::findType("kvNode");
    kvMetaObject* sceneInfo = kvMetaObject::findType("kvSceneInfo");
    if (!directory || !node || !sceneInfo)
        return;
    kvObject* root = directory->findObjectRefByEntryName("root");
    if (!root || !root->isOfType(node))
        return;
    kvObject* made = sceneInfo->createInstance();
    if (!made)
        return;
    if (!made->isOfType(kvInfo::getClassMetaSafe())) {
        made->decrementRefCount();
        return;
    }
    auto* info = static_cast<kvInfo*>(made);
    char name[128];
    std::snprintf(name, sizeof name, "Generated %s for out-of-date kvb with no kvSceneInfo",
                  sceneInfo->getName());
    info->setName(name);
    if (auto* graph = dynamic_cast<kvObjectRefMetaField*>(sceneInfo->getMetaField("_sceneGraph")))
        graph->set(made, root);
    if (auto* list = dynamic_cast<kvObjectRefMetaField*>(sceneInfo->getMetaField("_sceneGraphList")))
        if (kvObject* l = list->get(made); l && l->isOfType(kvObjectList::getClassMetaSafe()))
            static_cast<kvObjectList*>(l)->appendUnique(root);
    if (auto* cameras = dynamic_cast<kvObjectRefMetaField*>(sceneInfo->getMetaField("_cameras")))
        cameras->set(made, nullptr);
    directory->appendInfo(info);
    made->decrementRefCount();
}

} // namespace Zuz::Core
