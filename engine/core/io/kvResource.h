#pragma once

// The engine's table of loaded object directories by name, with load counts.

#include <atomic>
#include <cstdint>

#include "engine/core/io/kvDirectory.h"

namespace Zuz::Core {

class kvKVBFile;
class kvMemoryPool;
class kvMemoryPoolContext;
class kvObjectRefMetaField;
class kvQueue;
class kvSemaphore;
class kvThread;

class kvResource : public kvObject {
    KV_DECLARE_CLASS(kvResource)

public:
    static constexpr const char* imageDirectoryName = "kvImageDirectory";
    static constexpr const char* systemDirectoryName = "system";

    void userConstruct() override;
    void userDestruct() override;

    // Counted reference for the caller, or null.
    kvDirectory* getDirectory(const char* name);
    void appendDirectory(kvDirectory* directory);
    kvDirectory* getImageDirectory();

    // The loaded directory (held by the table, not counted for the caller), or
    // null when the file cannot be read; a failed load leaves nothing behind.
    kvDirectory* load(const char* name);
    kvDirectory* loadSynchronous(const char* name);
    void unload(const char* name);
    void unloadAll();
    void unloadAllKVBs();
    bool isLoadFinished(kvDirectory* directory) const { return directory && !directory->isLoadPending(); }
    kvKVBFile* doLoad(kvKVBFile* file);

    kvInfo* getInfoByType(const char* directoryName, const char* className, int n);
    kvObject* get(kvDirectory* directory, kvInfo* info, kvObjectRefMetaField* field);
    kvObject* get(const char* directoryName, const char* infoName, const char* fieldName);
    kvObject* getByType(const char* directoryName, const char* className, const char* fieldName);

    void addAlignmentPair(const char* name, int alignment);
    int getAlignmentCount() const;
    const char* getAlignmentName(int index) const;
    int getAlignmentValue(int index) const;
    int findAlignment(const char* name) const;
    // The alignment types of the global manager (made on first use), for the
    // memory reference fields.
    static int globalAlignmentCount();
    static const char* globalAlignmentName(int index);
    // Called with the global manager's temporary pool before it is activated
    // (the memory tracking gives it a tracker of its own); the engine core
    // sets it.
    static void setTemporaryPoolHook(void (*hook)(kvMemoryPool* pool));

    void makeCompatible(const char* name);

    // Background loading: load() queues new names for one loading thread and
    // returns their directories while still pending.
    void enableAsynchronousLoading();
    void disableAsynchronousLoading();
    // Queued names not yet taken by the loading thread are not read; their
    // directories end pending, unread and not valid.
    void cancelPendingLoads();
    int lockDirectoryList();
    int unlockDirectoryList();
    static int resourceFileQueueFunction(void* file);
    static constexpr unsigned _asynchronousLoadingThreadStackSize = 0x100000;
    static int g_loadThreadPriority;
    static kvMemoryPool* g_loadThreadPool;

    void setRelativeFilePath(const char* path) { _relativeFilePath.set(path); }
    void setAbsoluteFilePath(const char* path) { _absoluteFilePath.set(path); }
    const char* getRelativeFilePath() const { return _relativeFilePath.get(); }
    int getDirectoryCount() const;
    kvDirectory* getDirectoryAt(int index) const;

    static kvResource* getGlobalResource();
    // Drops the global manager and everything it holds (engine stop).
    static void releaseGlobalResource();

    kvStringRef _relativeFilePath;
    kvStringRef _absoluteFilePath;
    bool _autoCompatibility = true;
    bool _KVBSharingState = true;
    int32_t _KVBChunkSize = 0x20000;
    bool _useMemoryPoolAssignmentsState = true;
    bool _asynchronousLoadState = false;
    bool _postProcessAsynchronousFilesState = true;
    KV_FIELD_HANDLES(_relativeFilePath, _absoluteFilePath, _autoCompatibility, _KVBSharingState,
                     _KVBChunkSize, _useMemoryPoolAssignmentsState, _asynchronousLoadState,
                     _postProcessAsynchronousFilesState)

    kvSemaphore* _directoryListSemaphore = nullptr;
    kvQueue* _loadQueue = nullptr;
    kvThread* _loadThread = nullptr;

    kvMemoryPool* _temporaryMemoryPool = nullptr;
    kvMemoryPool* _dataMemoryPool = nullptr;
    kvMemoryPool* _objectMemoryPool = nullptr;
    kvMemoryPoolContext* _memoryPoolContext = nullptr;

    // Number of files read and of directories dropped at count 0 (for checks).
    std::atomic<int64_t> _fileReadCount{0};
    std::atomic<int64_t> _unloadedCount{0};

private:
    friend class kvDirectory;
    kvKVBFile* newFile(const char* name);
    // The table's directory of that name with one more load count; found and
    // counted in one step, so that a loading thread's last unload cannot take
    // it from the table in between. When the name is absent, fresh (if any)
    // enters the table with count 1 in the same step.
    kvDirectory* refLoaded(const char* name, kvDirectory* fresh);
    // Every pool a load may allocate from locks each allocation while the
    // loading thread runs; those switched on here are switched back after.
    void lockLoadingPools();
    void unlockLoadingPools();
    // The table entry of a name read at once or queued; null when none can be made.
    kvDirectory* loadNamed(const char* name, bool queue);
    // Removes entries under the lock, releasing them after it.
    void removeWhere(bool (*which)(kvDirectory*));
    void removeDirectory(kvDirectory* directory);

    kvDirectoryList* _directoryList = nullptr;
    kvDirectory* _imageDirectory = nullptr;
    struct Alignments;
    Alignments* _alignments = nullptr;
    struct LockedPools;
    LockedPools* _lockedPools = nullptr;
};

void convertObjectInstance(kvDirectory* directory, const char* sourceClass, const char* targetClass);
void convertRootEntryToSceneInfo(kvDirectory* directory);

} // namespace Zuz::Core
