#pragma once

// The slots of an object directory: what each one refers to and how a scene
// file rebuilds it. Entries are engine objects; scene files store them as
// object records of these classes.

#include <cstdint>

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvNamedObject.h"
#include "engine/core/object/kvObject.h"
#include "engine/core/object/kvReferentKind.h"
#include "engine/core/object/kvStringRef.h"

namespace Zuz::Core {

class kvCloneInfo;
class kvDirectory;
class kvKVBFile;
class kvMetaField;
class kvMetaObject;

class kvDirEntry : public kvNamedObject {
    KV_DECLARE_CLASS(kvDirEntry)

public:
    enum ResolveMethod { kLocal = 0, kNameSpace = 1, kGlobal = 2 };
    enum RefType { kObjectRef = 0, kMemoryRef = 1, kRawRef = 2 };
    // What a slot's referent is, as far as references in a file may rely on.
    using ReferentKind = kvReferentKind;
    using enum kvReferentKind;

    void userDestruct() override { setRef(nullptr); }

    virtual void setRef(void* p) { _ref = p; }
    // A reference of the entry's kind on p taken or dropped (nothing for a plain entry).
    virtual void refRef(void*) {}
    virtual void releaseRef(void*) {}
    // The entry a shared write gives this entry's record: one of the file's unique entries equal
    // to this one in everything but the name, else this one (then unique itself).
    virtual kvDirEntry* share(kvKVBFile*) { return this; }
    virtual void refEntry(void* p) { refRef(p); }
    virtual void releaseEntry(void* p) { releaseRef(p); }
    // Aims an entry shared by several slots at one of them (the directory's getShared): the slot's
    // own hold keeps p alive, so a kind that counts its referent need not count an aim.
    virtual void aimAt(void* p) { setRef(p); }
    void* getRef() const { return _ref; }
    virtual ReferentKind getReferentKind() const { return _ref ? kReferentRaw : kReferentNone; }
    virtual void setMemoryPoolHandle(int) {}
    virtual int getMemoryPoolHandle() const { return -1; }
    // Builds the referent once every entry of the file is known.
    virtual bool readSetup(kvKVBFile*) { return true; }
    // The reader's per-slot steps: before the records are read, the slot's object record (newest
    // layouts, the oldest, the cached field lists), its memory block, and the end of construction
    // (unread: the referent was not filled from the file).
    virtual bool readPreRead(kvKVBFile*) { return true; }
    virtual bool readReadVersion3(kvKVBFile*) { return true; }
    virtual bool readRead(kvKVBFile*) { return true; }
    virtual bool readFastRead(kvKVBFile*) { return true; }
    virtual bool readMemorySpecial(kvKVBFile*) { return true; }
    virtual void readFinishConstruction(bool) {}
    virtual void readPostRead(kvKVBFile*) {}
    // The writer's per-slot steps: the class the referent is stored under, the referent's share
    // of the object and memory-block sections, its object record, its memory block. Each
    // answers false when the write must stop.
    virtual void writeMakeProxy(kvKVBFile*) {}
    virtual bool writeComputeBufferSize(kvKVBFile*) { return true; }
    virtual bool writeWrite(kvKVBFile*) { return true; }
    virtual bool writeMemorySpecial(kvKVBFile*) { return true; }
    virtual bool refNeedsEntryForPostFileReadCleanup() const { return false; }
    virtual int getSize() const { return 0; }
    // Hands the references the referent holds to a clone info being configured.
    virtual void appendToCloneInfo(kvCloneInfo*) {}
    virtual void cleanupOnFailure(kvDirectory*) { setRef(nullptr); }

    int32_t _index = -1;
    int32_t _resolveMethod = kLocal;
    int32_t _refType = kObjectRef;
    void* _ref = nullptr;
    KV_FIELD_HANDLES(_index, _resolveMethod, _refType, _ref)
};

// A slot holding an engine object; the entry holds one counted reference.
class kvObjectDirEntry : public kvDirEntry {
    KV_DECLARE_CLASS(kvObjectDirEntry)

public:
    void setRef(void* p) override;
    void refRef(void* p) override;
    void releaseRef(void* p) override;
    void aimAt(void* p) override;
    kvDirEntry* share(kvKVBFile* file) override;
    ReferentKind getReferentKind() const override { return _ref ? kReferentObject : kReferentNone; }
    void setMemoryPoolHandle(int handle) override { _memoryPoolHandle = handle; }
    int getMemoryPoolHandle() const override { return _memoryPoolHandle; }
    bool readSetup(kvKVBFile* file) override;
    bool readReadVersion3(kvKVBFile* file) override;
    bool readRead(kvKVBFile* file) override;
    bool readFastRead(kvKVBFile* file) override;
    void readFinishConstruction(bool unread) override;
    void readPostRead(kvKVBFile* file) override;
    void writeMakeProxy(kvKVBFile* file) override;
    bool writeComputeBufferSize(kvKVBFile* file) override;
    bool writeWrite(kvKVBFile* file) override;
    int getSize() const override;
    void appendToCloneInfo(kvCloneInfo* info) override;

    void setTypeMeta(kvMetaObject* meta);
    kvObject* getObject() const { return static_cast<kvObject*>(_ref); }

    kvMetaObject* _typeMeta = nullptr;
    kvStringRef _typeMetaName;
    int32_t _majorVersion = 0;
    int32_t _minorVersion = 0;
    int32_t _typeMetaIndex = -1;
    int32_t _memoryPoolHandle = -1;
    KV_FIELD_HANDLES(_typeMeta, _typeMetaName, _majorVersion, _minorVersion, _typeMetaIndex,
                     _memoryPoolHandle)

    // Whether _ref holds a count (set through setRef) or only aims at a slot that holds it.
    bool _refHeld = true;
};

// A slot holding a raw memory block of elements of one field kind. On disk a
// block of reference elements has 4 bytes per element; in memory each
// element is pointer-sized.
class kvMemoryDirEntry : public kvDirEntry {
    KV_DECLARE_CLASS(kvMemoryDirEntry)

public:
    void userDestruct() override;
    // Frees a block no field has taken over.
    void cleanupOnFailure(kvDirectory*) override;
    ReferentKind getReferentKind() const override { return _ref ? kReferentMemory : kReferentNone; }
    kvDirEntry* share(kvKVBFile* file) override;
    void setMemoryPoolHandle(int handle) override { _memoryPoolHandle = handle; }
    int getMemoryPoolHandle() const override { return _memoryPoolHandle; }
    bool readSetup(kvKVBFile* file) override;
    bool readMemorySpecial(kvKVBFile* file) override;
    bool writeComputeBufferSize(kvKVBFile* file) override;
    bool writeMemorySpecial(kvKVBFile* file) override;
    bool refNeedsEntryForPostFileReadCleanup() const override { return elementsAreReferences(); }
    int getSize() const override { return _memSize; }
    void appendToCloneInfo(kvCloneInfo* info) override;

    void setMemType(kvMetaField* kind);
    bool elementsAreReferences() const;
    // Bytes of the block in memory for a stored size.
    size_t memoryBytes() const;

    int32_t _memSize = 0;
    int32_t _memTypeSize = -1;
    kvMetaField* _memType = nullptr;
    int32_t _memTypeIndex = -1;
    bool _refCounted = true;
    int32_t _alignmentTypeIndex = -1;
    int32_t _memoryPoolHandle = -1;
    KV_FIELD_HANDLES(_memSize, _memTypeSize, _memType, _memTypeIndex, _refCounted, _alignmentTypeIndex,
                     _memoryPoolHandle)

    // A block read from a file belongs to its entry until a field takes it.
    bool _ownsBlock = false;
    bool _claimed = false;
};

// A slot whose object lives in another scene file, found by that file's name
// and an entry name (or slot).
class kvExternalDirEntry : public kvDirEntry {
    KV_DECLARE_CLASS(kvExternalDirEntry)

public:
    void userConstruct() override;
    void setRef(void* p) override;
    ReferentKind getReferentKind() const override { return _ref ? kReferentObject : kReferentNone; }
    bool readSetup(kvKVBFile* file) override;

    bool resolve(bool (*fn)(kvExternalDirEntry*));
    bool load(bool (*fn)(kvExternalDirEntry*));
    void setDirectoryName(const char* name) { _directoryName.set(name); }
    void setEntryName(const char* name) { _entryName.set(name); }

    kvStringRef _directoryName;
    kvStringRef _entryName;
    int32_t _entryIndex = 0;
    kvStringRef _externalFilePath;
    KV_FIELD_HANDLES(_directoryName, _entryName, _entryIndex, _externalFilePath)
};

// A slot resolved by a named info object of a directory of the file's
// external-directory table.
class kvInfo;
class kvExternalInfoEntry : public kvDirEntry {
    KV_DECLARE_CLASS(kvExternalInfoEntry)

public:
    ReferentKind getReferentKind() const override;
    bool readSetup(kvKVBFile* file) override;

    static bool addToDirectory(kvDirectory* directory, kvInfo* info, const char* key, void* p);

    kvStringRef _key;
    int32_t _directoryIndex = -1;
    kvStringRef _infoName;
    KV_FIELD_HANDLES(_key, _directoryIndex, _infoName)

    ReferentKind _kind = kReferentNone;
};

// A slot of a directory of the external-directory table, by position.
class kvExternalIndexedEntry : public kvDirEntry {
    KV_DECLARE_CLASS(kvExternalIndexedEntry)

public:
    ReferentKind getReferentKind() const override { return _ref ? _kind : kReferentNone; }
    bool readSetup(kvKVBFile* file) override;

    int32_t _directoryIndex = 0;
    int32_t _entryIndex = 0;
    kvMetaObject* _entryType = nullptr;
    int32_t _entryTypeIndex = -1;
    kvMetaObject* _objectType = nullptr;
    int32_t _objectTypeIndex = -1;
    KV_FIELD_HANDLES(_directoryIndex, _entryIndex, _entryType, _entryTypeIndex, _objectType, _objectTypeIndex)

    ReferentKind _kind = kReferentNone;
};

} // namespace Zuz::Core
