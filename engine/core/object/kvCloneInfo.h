#pragma once

#include <cstdint>

#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvNamedObject.h"
#include "engine/core/object/kvObjectList.h"

namespace Zuz::Core {

class kvFieldDirectory;
class kvRefMetaField;

// One reference to patch or to count in a clone: where it is held and the
// descriptor that reads it there.
class kvCloneMetaData : public kvObject {
    KV_DECLARE_CLASS(kvCloneMetaData)

public:
    void* _instance = nullptr;
    kvRefMetaField* _field = nullptr;
    KV_FIELD_HANDLES(_instance, _field)
};

class kvCloneMetaDataList : public kvTObjectList<kvCloneMetaData> {
    KV_DECLARE_CLASS(kvCloneMetaDataList)

public:
    void appendNew(void* instance, kvRefMetaField* field);
};

// Fast clones of an object graph: the graph's memory is copied in one go
// and the internal pointers are moved to the copy; references that leave
// the graph are counted once more per clone.
//
// The graph's blocks are laid out one after another in the clone, so the
// graph need not lie in one contiguous span; blocks inside a clone are not
// pool blocks of their own and are neither resized nor freed one by one.
class kvCloneInfo : public kvNamedObject {
    KV_DECLARE_CLASS(kvCloneInfo)

public:
    void userDestruct() override;
    // Lays the graph out again, through the directory the info belongs to when it has one.
    void postFileRead() override;

    // Lays out the graph reachable from root. With a directory (a kvDirectory), the references
    // to patch or count are those its entries hand over for the referents inside the graph
    // (appendToCloneInfo); without one, those the graph's objects hold.
    virtual void configure(kvFieldDirectory* directory, kvObject* root);
    virtual void append(void* holder, kvRefMetaField* field);
    virtual kvObject* clone(kvMemoryPool* pool);
    virtual void releaseClone(kvObject* root, kvMemoryPool* pool);
    virtual bool isWithinMemoryRange(void* holder, kvRefMetaField* field);
    // Whether the address lies in one of the graph's blocks (as laid out by configure).
    bool isInGraph(const void* address) const { return blockOf(address) >= 0; }

    kvObject* _directory = nullptr;
    bool _resolveState = true;
    uint64_t _baseAddress = 0;
    uint64_t _size = 0;
    kvObject* _entry = nullptr;
    kvCloneMetaDataList* _patchList = nullptr;
    kvCloneMetaDataList* _refCountList = nullptr;
    KV_FIELD_HANDLES(_directory, _resolveState, _baseAddress, _size, _entry, _patchList, _refCountList)

private:
    void collect(kvObject* object, kvMemoryPool* pool);
    void addBlock(void* start, size_t size, kvMemoryPool* pool);
    int blockOf(const void* address) const;
    void* translate(const void* address, char* copy) const;
    // Position of address inside a clone, or -1 outside the graph.
    int64_t offsetInClone(const void* address) const;
    void clearLayout();

    kvPointerList* _blocks = nullptr;
    kvUnsignedLongList* _blockSizes = nullptr;
    kvUnsignedLongList* _offsets = nullptr;
    kvUnsignedLongList* _objects = nullptr;
};

} // namespace Zuz::Core
