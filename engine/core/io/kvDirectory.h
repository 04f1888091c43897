#pragma once

// The in-memory form of a scene file: numbered slots of entries, the named
// root objects (infos), the string table and the other directories this one
// refers to.

#include <cstdint>

#include "engine/core/io/kvDirEntry.h"
#include "engine/core/object/kvFieldDirectory.h"
#include "engine/core/object/kvInfo.h"
#include "engine/core/object/kvObjectList.h"

namespace Zuz::Core {

class kvDirectory;
class kvMemoryPool;
class kvPointerList;
class kvResource;
class kvSemaphore;

class kvDirectory : public kvTObjectList<kvDirEntry>, public kvFieldDirectory {
    KV_DECLARE_CLASS(kvDirectory)

public:
    void userConstruct() override;
    void userDestruct() override;
    kvMetaObject* getElementType() const override;
    // The entries whose referent lies in the clone info's graph hand over the references they hold
    // (the info list's excepted).
    bool appendEntriesToCloneInfo(kvCloneInfo* info) override;

    // What the field kinds need while writing and reading.
    int fastFindRefEntry(const void* pointer) const override;
    int getEntryCount() const override { return getCount(); }
    int useString(const char* pooled) override;
    const char* getString(int index) const override;
    int addRawRef(void* pointer, const char* name, int resolveMethod) override;
    int addMemoryRef(kvMetaField* field, void* block, kvMetaField* elementType, int alignmentType,
                     const char* name, int resolveMethod, bool counted) override;
    kvMetaField* getEntryElementType(int index) const override;
    int getStringRefCompatibilityMode() const override { return _stringRefCompatibilityMode ? 1 : 0; }

    // Adding; each answers the slot or -1.
    int addObject(kvObject* object, const char* name = nullptr, int method = kvDirEntry::kLocal);
    int addObjectRef(kvObject* object, const char* name, int method);
    // The pool handle an added object or block records: its own pool's (or, when forced, the pool
    // its class or field names) in the current pool context; -1 for Default, Current or none.
    int memoryPoolHandleToRecord(kvMemoryPool* own, const char* named) const;
    static constexpr int kDefaultPoolHandle = 6;
    static constexpr int kCurrentPoolHandle = 7;
    int addGlobalRef(const char* name, void* p);
    int addExternalRef(const char* directoryName, const char* entryName, void* p);
    int addExternalIndexedRef(int directoryIndex, int slot, void* p);
    int insertEntry(kvDirEntry* entry);
    void addExternalDependency(kvDirectory* directory);

    // The entry of slot index (getShared), null outside the slots.
    kvDirEntry* getEntry(int index) const { return getShared(index); }
    // Slots may share one entry object (a file read with shared entries): the referent of each slot
    // is then element index of _refList, and getShared aims the shared entry at the slot (its
    // referent and _index) before answering it. Use the entry before asking for another slot's.
    kvDirEntry* getShared(int index) const;
    // Whether entry is the entry object of slot index, without aiming a shared one at the slot.
    bool holdsEntryAt(int index, const kvDirEntry* entry) const {
        return index >= 0 && index < getCount() && get(index) == entry;
    }
    void* getRef(int index) const override;
    // Sets the referent of slot index; with shared entries the slot's element of _refList holds it
    // (a reference of the entry's kind, refEntry) in place of the entry.
    void setRef(int index, void* p);
    kvDirEntry* findEntryByEntryName(const char* name) const;
    void* findRefByEntryName(const char* name) const;
    kvObject* findObjectRefByEntryName(const char* name) const;
    void* findMemoryRefByEntryName(const char* name) const;
    kvDirEntry* findEntryByEntryRef(const void* p) const;
    kvObject* findObjectRefByObjectName(const char* name) const;
    bool contains(const void* p) const { return fastFindRefEntry(p) >= 0; }
    int removeEntry(const char* name);
    int removeEntry(const void* p);
    int replaceObjectInstance(kvObject* oldObject, kvObject* newObject);

    int getStringCount() const;
    void setReadStringRefCompatibilityMode(bool on) { _stringRefCompatibilityMode = on; }

    void appendInfo(kvInfo* info);
    void insertInfo(int position, kvInfo* info);
    kvInfo* getInfo(const char* name) const;
    kvInfo* getInfo(int index) const;
    int getInfoCount() const;
    int removeInfo(const char* name);
    int removeInfo(kvInfo* info);
    bool attemptResolve(kvDirectory* target, void* p);
    void releaseCachedInfoResources();
    kvInfoList* getInfoList() const { return _infoList; }

    void setDirectoryName(const char* name) { _name.set(name); }
    const char* getName() const { return _name.get(); }
    virtual bool resolveExternal(kvExternalDirEntry* entry);
    int loadRef();
    int loadRelease();
    // The load count, read under the lock that guards it.
    int getLoadCount() const;
    // Made and activated once; from then on it guards the load count and the
    // pending state, which a loading thread changes.
    kvSemaphore* createLoadingSemaphore();
    kvSemaphore* getLoadingSemaphore() const { return _loadingSemaphore; }
    bool isLoadPending() const;
    void setLoadPending(bool pending);

    kvObjectList* getExternalDirectoryList() const { return _externalDirectoryList; }

    kvStringRef _name;
    kvResource* _managingResource = nullptr;
    bool _loadPendingState = false;
    bool _validState = true;
    bool _compatibleState = false;
    int32_t _loadedRefCount = 0;
    bool _concreteState = false;
    bool _sharingState = true;
    bool _autoWriteFilePreProcessState = true;
    bool _useMemoryPoolAssignmentsState = true;
    bool _forceWriteMemoryPoolInfoFromMetaState = false;
    bool _stringRefCompatibilityMode = false;
    KV_FIELD_HANDLES(_name, _loadPendingState, _validState, _compatibleState, _loadedRefCount, _concreteState,
                     _sharingState, _autoWriteFilePreProcessState, _useMemoryPoolAssignmentsState,
                     _forceWriteMemoryPoolInfoFromMetaState, _stringRefCompatibilityMode)

public:
    // Used while a scene file fills the directory.
    void clearSlotIndex();
    // Appends a prepared entry as the next slot and indexes its referent.
    int appendSlot(kvDirEntry* entry);
    void indexReferent(const void* p, int slot);
    void reserveSlotIndex(int slots);
    void clearStrings();
    void setStrings(int count);
    void putString(int index, const char* pooled);

    kvObjectList* _externalDirectoryList = nullptr;
    kvInfoList* _infoList = nullptr;

    // Slots sharing entries: the referent of each slot, and the unique entries of the file being
    // read (scratch of one read). Null while every slot has an entry of its own.
    kvPointerList* _refList = nullptr;
    kvDirectory* _uniqueEntryList = nullptr;
    // Starts sharing: every slot's referent moves into _refList (held through refEntry).
    bool makeRefList();
    // Drops every slot: the holds of _refList, the list itself, the entries, the referent index.
    void releaseSlots();
    void removeSlot(int slot);

protected:
    // Takes the loading semaphore, or without one the managing resource's
    // list lock (which exists only while background loading is on).
    void lockLoadCount() const;
    void unlockLoadCount() const;
    friend class kvResource;
    kvSemaphore* _loadingSemaphore = nullptr;

    struct Lookup;
    Lookup* _lookup = nullptr;
};

KV_OBJECT_LIST_CLASS(kvDirectoryList, kvDirectory)

} // namespace Zuz::Core
