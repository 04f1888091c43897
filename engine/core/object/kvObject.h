#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvStringRef.h"

namespace Zuz::Core {

class kvObject;
class kvMetaObject;
class kvMetaField;
class kvMemoryPool;
class kvFieldDirectory;
class __internalObjectList;
class __internalFunctionList;
template <typename T> class kvSmartPointer;

// Answer of a field visitor.
enum FieldTraverseReturnValue { kContinue = 0, kTerminate = 1 };
using kvFieldVisitor = int (*)(kvObject* object, kvMetaField* field, void* userData);

// Base of every engine object. After the virtual-table pointer one 32-bit word
// holds the reference count (bits 0-21), a spare flag (bit 22) and the index
// of the owning pool (bits 23-31, 511 = find the pool by address).
// Objects are made by their meta object and end when the count reaches 0:
// there is deliberately no virtual destructor.
class kvObject {
public:
    enum CopyMethod { kShallowCopy = 0, kDeepCopy = 1 };

    static constexpr uint32_t kRefCountMask = 0x003FFFFFu;
    static constexpr uint32_t kFlagBit = 1u << 22;
    static constexpr unsigned kPoolIndexShift = 23;
    static constexpr unsigned kPoolIndexByAddress = 511;

    kvObject();
    explicit kvObject(bool bootstrap);
    kvObject(const kvObject& other);
    kvObject& operator=(const kvObject&) { return *this; }

    // Life-cycle operations; their order is the order of the virtual table.
    virtual void __bootstrapDestruct() {}
    virtual void userAllocateFields(bool) {}
    virtual void userDeallocateFields() {}
    virtual void userCopyDeep(const kvObject*) {}
    virtual void userCopyShallow(const kvObject*) {}
    virtual bool userIsAlikeDeep(const kvObject*) const { return true; }
    virtual bool userIsAlikeShallow(const kvObject*) const { return true; }
    virtual void userInstantiate(bool) {}
    virtual void userRelease() {}
    virtual void userConstruct() {}
    virtual void userDestruct() {}
    virtual void userResetFields(bool) {}
    virtual void preWrite() {}
    virtual void preFileWrite() {}
    virtual void postRead() {}
    virtual void postFileRead() {}
    virtual void clean() {}
    virtual void makeAbstract(kvMetaObject*) {}
    virtual void makeConcrete(kvMetaObject*) {}
    virtual kvObject* createCopy(CopyMethod method) const;
    virtual kvMetaObject* getMeta() const;

    // Reference counting; every change takes the one process-wide count lock. The last
    // decrement gives the lock back before it releases the object.
    void incrementRefCount() const {
        {
            kvReferenceCountGuard guard;
            _word = (_word & ~kRefCountMask) | ((_word + 1) & kRefCountMask);
        }
        if (_triggerObjects[0] == this || _triggerObjects[1] == this) [[unlikely]]
            _refTrack(this);
    }
    void decrementRefCount() const {
        if (_triggerObjects[0] == this || _triggerObjects[1] == this) [[unlikely]]
            _releaseTrack(this);
        bool last = false;
        {
            kvReferenceCountGuard guard;
            _word = (_word & ~kRefCountMask) | ((_word - 1) & kRefCountMask);
            last = (_word & kRefCountMask) == 0;
        }
        if (last)
            internalRelease();
    }
    void ref() const { incrementRefCount(); }
    void release() const { decrementRefCount(); }
    uint32_t getRefCount() const { return _word & kRefCountMask; }
    unsigned getMemoryPoolIndexBits() const { return _word >> kPoolIndexShift; }
    bool getFlagBit() const { return (_word & kFlagBit) != 0; }
    // The flag bit marks an object of a blind class (kvBlindObject.h).
    void setBlindBit() const { _word |= kFlagBit; }

    // Construction of a freshly allocated instance (meta objects and the
    // scene-file reader only).
    // The object is built with its class's generated placement-new at storage
    // (the block start plus the class's run-time prefix).
    static kvObject* constructDerived(void* storage, kvMetaObject* meta);
    static kvObject* constructDerivedFromFile(void* storage, kvMetaObject* meta);
    void finishConstructDerivedFromFile(kvMetaObject* meta);
    // Completes an object built directly by its C++ constructor (meta objects,
    // field descriptors and internal lists, which exist before the registry).
    void finishDirectConstruction(kvMetaObject* meta);
    void commission();
    void construct();
    void internalResetFields();
    void resetFields();
    void resetField(kvMetaField* field);
    void destruct();
    void decommission();

    // Memory from the object's own pool.
    kvMemoryPool* getMemoryPool() const;
    void* getClassStorage() const;
    void* malloc(size_t size) const;
    void* mallocAligned(size_t size, size_t alignment) const;
    void* calloc(size_t count, size_t size) const;
    void* callocAligned(size_t count, size_t size, size_t alignment) const;
    void* realloc(void* memory, size_t size) const;
    void* reallocAligned(void* memory, size_t size, size_t alignment) const;
    void free(void* memory) const;
    char* strdup(const char* text) const;
    // Tracked twins: the same, plus one event in the pool's tracker. The tail is the event scope
    // flags, three caller texts, the caller's line and the call depth.
    void* mallocTracked(size_t size, unsigned scopeFlags, const char* text1, const char* text2,
                        const char* text3, int line, int depth) const;
    void* mallocAlignedTracked(size_t size, size_t alignment, unsigned scopeFlags, const char* text1,
                               const char* text2, const char* text3, int line, int depth) const;
    void* callocTracked(size_t count, size_t size, unsigned scopeFlags, const char* text1, const char* text2,
                        const char* text3, int line, int depth) const;
    void* callocAlignedTracked(size_t count, size_t size, size_t alignment, unsigned scopeFlags,
                               const char* text1, const char* text2, const char* text3, int line,
                               int depth) const;
    void* reallocTracked(void* memory, size_t size, unsigned scopeFlags, const char* text1, const char* text2,
                         const char* text3, int line, int depth) const;
    void* reallocAlignedTracked(void* memory, size_t size, size_t alignment, unsigned scopeFlags,
                                const char* text1, const char* text2, const char* text3, int line,
                                int depth) const;
    void freeTracked(void* memory, unsigned scopeFlags, const char* text1, const char* text2,
                     const char* text3, int line, int depth) const;
    char* strdupTracked(const char* text, unsigned scopeFlags, const char* text1, const char* text2,
                        const char* text3, int line, int depth) const;

    static void* operator new(size_t size, size_t prefix, kvMemoryPool* pool);
    static void* operator new(size_t size, size_t prefix);
    static void* operator new(size_t, void* at) noexcept { return at; }
    static void operator delete(void* p, size_t prefix, kvMemoryPool* pool);
    static void operator delete(void* p, size_t prefix);
    static void operator delete(void*, void*) noexcept {}
    static void operator delete(void* p);
    static void* operator new(size_t size, size_t prefix, kvMemoryPool* pool, unsigned scopeFlags,
                              const char* text1, const char* text2, const char* text3, int line, int depth);
    static void* operator new(size_t size, size_t prefix, unsigned scopeFlags, const char* text1,
                              const char* text2, const char* text3, int line, int depth);
    static void operator delete(void* p, size_t prefix, kvMemoryPool* pool, unsigned scopeFlags,
                                const char* text1, const char* text2, const char* text3, int line, int depth);
    static void operator delete(void* p, size_t prefix, unsigned scopeFlags, const char* text1,
                                const char* text2, const char* text3, int line, int depth);

    // Field-driven operations.
    void copy(const kvObject* source, int method);
    void copyDeep(const kvObject* source);
    void copyShallow(const kvObject* source);
    bool isAlikeDeep(const kvObject* other) const;
    bool isAlikeShallow(const kvObject* other) const;
    bool isAlikeExactly(const kvObject* other) const;
    kvObject* createCopyFromMemoryPool(kvMemoryPool* pool, CopyMethod method) const;
    // The copy in a holder that owns its only reference (include kvSmartPointer.h to use them).
    kvSmartPointer<kvObject> createCopyRef(CopyMethod method) const;
    kvSmartPointer<kvObject> createCopyRefFromMemoryPool(kvMemoryPool* pool, CopyMethod method) const;
    static kvSmartPointer<kvObject> createCopyRef(const kvObject* object, CopyMethod method);
    int traverseFields(kvFieldVisitor visitor, void* userData);
    void printFields(int depth, const char* indent);
    void setFieldByString(const char* fieldName, const char* text);
    kvStringRef getFieldByString(kvMetaField* field) const;

    // Scene-file record of the object.
    int getIoSize() const;
    // Header: the class's position in metaObjects and the record size, then
    // the persistent fields. Directory indices stand for references.
    int writeToMemory(void* buffer, kvFieldDirectory* directory, __internalObjectList* metaObjects,
                      bool swap);
    int readFromMemory(void* buffer, kvFieldDirectory* directory, __internalObjectList* metaObjects,
                       bool swap);
    // storedFields: ascending numbers (0 = first field after kvObject's own)
    // of the fields the file holds; the others are constructed and reset.
    int readFromMemory(void* buffer, kvFieldDirectory* directory, const uint16_t* storedFields,
                       int storedCount, bool swap);
    int readFromMemoryVersion3(void* buffer, kvFieldDirectory* directory, __internalObjectList* metaObjects,
                               bool swap);

    bool isOfType(const kvMetaObject* meta) const;
    const char* getMetaName() const;

    // Reference tracing.
    using TrackHook = int (*)(const kvObject*);
    static void _setObjectTrigger(int trigger, const kvObject* object, int count);
    static int _refTrack(const kvObject* object);
    static int _releaseTrack(const kvObject* object);
    static TrackHook _refTrackHook;
    static TrackHook _releaseTrackHook;
    // The objects of the two triggers (_setObjectTrigger), null when unset.
    static inline const kvObject* _triggerObjects[2] = {nullptr, nullptr};

    // Generated statics of the root class.
    static kvMetaObject* _Meta;
    static kvMetaField* k_refCount;
    static kvMetaField* k_memPoolIndex;
    static kvObject* _instantiateFromPool(kvMemoryPool* pool);
    static kvObject* _instantiate(kvMemoryPool* pool = nullptr);
    static kvMetaObject* getClassTypeLazy();
    static kvMetaObject* getClassTypeSafe();
    static kvMetaObject* getClassMetaSafe();
    static kvMetaObject* getClassMeta() { return _Meta; }
    static void arkRegister();
    static __internalFunctionList* arkRegisterInternal();
    static void arkRegisterInitialize();
    static void* retrieveVTablePointer();
    static kvObject* placementConstruct(void* at);
    static __internalFunctionList* emptyArkRegisterInternal();
    static kvMetaObject* emptyGetClassMetaSafe() { return nullptr; }

    static constexpr size_t countWordOffset() { return sizeof(void*); }

protected:
    ~kvObject() = default;

private:
    friend class kvMetaObject;
    // Pools made before the registry end through their own release path.
    friend class kvMemoryPool;
    friend class kvMemoryPoolContext;
    void internalRelease() const;
    void releaseStorage() const;
    void setPoolIndexFromStorage();
    template <typename Op> void forEachOwnField(Op op) const;

    mutable uint32_t _word;
};

// Assignment of reference-holding pointers.
void kvSmartPointerAssign(kvObject*& slot, kvObject* value);
void kvSmartPointerAssignNoRef(kvObject*& slot, kvObject* value);

template <typename T> inline void kvSmartPointerAssign(T*& slot, T* value) {
    kvObject* s = slot;
    kvSmartPointerAssign(s, static_cast<kvObject*>(value));
    slot = static_cast<T*>(s);
}
template <typename T> inline void kvSmartPointerAssignNoRef(T*& slot, T* value) {
    kvObject* s = slot;
    kvSmartPointerAssignNoRef(s, static_cast<kvObject*>(value));
    slot = static_cast<T*>(s);
}

// Number of live engine objects.
extern int64_t gStatObjectCount;

void kvInstantiateRefDeprecated();

} // namespace Zuz::Core

namespace Zuz {
using Core::kvSmartPointerAssign;
using Core::kvSmartPointerAssignNoRef;
} // namespace Zuz
