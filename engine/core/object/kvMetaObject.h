#pragma once

#include <cstdint>

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvObject.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/core/object/kvStringRef.h"

namespace Zuz::Core {

class __internalObjectList;
class __internalNonRefCountedObjectList;
class kvMetaEnum;
class kvMetaObjectList;

// One per engine class: its name, parent, size, fields, creation rules and
// live instances. Together they form the class registry of the core.
class kvMetaObject : public kvObject {
    KV_DECLARE_CLASS(kvMetaObject)

public:
    enum Validity { kInheritance = 1, kFields = 2, kInternals = 4, kBusy = 8 };
    using MetaGetter = kvMetaObject* (*)();

    kvMetaObject() = default;
    explicit kvMetaObject(bool bootstrap);
    kvMetaObject(const kvMetaObject& other) : kvObject(other) {}

    void __bootstrapDestruct() override;
    void userDestruct() override;
    kvObject* createCopy(CopyMethod method) const override;

    // Creation; every answer is a new object with count 1, or null.
    kvObject* createInstance(kvMemoryPool* pool);
    kvObject* createInstance() { return createInstance(static_cast<kvMemoryPool*>(nullptr)); }
    static kvObject* createInstance(const char* name);
    static kvObject* createInstanceByGlobalIndex(int index);
    kvObject* createInstance(int derivedIndex, kvMemoryPool* pool = nullptr);
    kvObject* createPersistentInstance(kvMemoryPool* pool = nullptr);
    // Tracked variants: the same, then an object event in the tracker of the object's pool. The
    // tail is the event scope flags, three caller texts, the caller's line and the call depth.
    kvObject* createInstanceTracked(kvMemoryPool* pool, unsigned scopeFlags, const char* text1,
                                    const char* text2, const char* text3, int line, int depth);
    static kvObject* createInstanceByGlobalIndexTracked(int index, unsigned scopeFlags, const char* text1,
                                                        const char* text2, const char* text3, int line,
                                                        int depth);
    kvObject* createPersistentInstanceTracked(kvMemoryPool* pool, unsigned scopeFlags, const char* text1,
                                              const char* text2, const char* text3, int line, int depth);
    // The same, each in a holder that owns the new object's only reference.
    kvSmartPointer<kvObject> createInstanceRef(kvMemoryPool* pool);
    kvSmartPointer<kvObject> createInstanceRef() {
        return createInstanceRef(static_cast<kvMemoryPool*>(nullptr));
    }
    static kvSmartPointer<kvObject> createInstanceRef(const char* name);
    static kvSmartPointer<kvObject> createInstanceRefByGlobalIndex(int index);
    kvSmartPointer<kvObject> createInstanceRefTracked(kvMemoryPool* pool, unsigned scopeFlags,
                                                      const char* text1, const char* text2, const char* text3,
                                                      int line, int depth);
    static kvSmartPointer<kvObject>
    createInstanceRefByGlobalIndexTracked(int index, unsigned scopeFlags, const char* text1,
                                          const char* text2, const char* text3, int line, int depth);
    static kvMetaObject* _instantiate(kvMetaObject* parent, kvMemoryPool* pool = nullptr);

    // Class tree.
    bool isOfType(const kvMetaObject* meta) const;
    void initParentInfo(kvMetaObject* parent);
    void appendChild(kvMetaObject* child);
    int getChildCount() const;
    // The classes derived directly from this one (null before the first registers).
    __internalNonRefCountedObjectList* getChildren() const { return _children; }
    kvMetaObject* getChild(int index) const;
    kvMetaObject* getChild(const char* name) const;
    int getDerivedTypeCount() const;
    kvMetaObject* getDerivedType(int index);
    const char* getName() const { return _name.c_str(); }

    // Registry.
    static int getTypeCount();
    static kvMetaObject* getType(int index);
    static kvMetaObject* findType(const char* name);
    void appendToArkCore();
    static int appendUniqueMetaObjectToListWithParents(__internalObjectList* list, kvMetaObject* meta);

    // Fields.
    void appendMetaField(kvMetaField* field);
    void validateAndAppendMetaField(kvMetaField* field);
    void validateAndSetMetaField(int index, kvMetaField* field);
    int getMetaFieldCount() const;
    kvMetaField* getIndexedMetaField(int index) const;
    kvMetaField* getMetaField(const char* name) const;
    kvMetaField* getMetaField(kvMetaField* field) const { return field; }
    int getRegularFieldCount() const;
    void appendRunTimeField(kvMetaField* field);
    void appendRunTimeFieldAndValidate(kvMetaField* field);
    void validate();
    void validateWithChildren();

    // Live instances (only when the class keeps a list of them).
    void keepInstanceList();
    void appendInstance(kvObject* object);
    void findAndRemoveInstance(kvObject* object);
    int getInstanceCount(bool recursive) const;
    kvObject* getInstance(int index, bool recursive) const;
    kvObject* getInstance(kvMetaField* stringField, const char* value, bool recursive) const;

    void setName(const char* text) { _name.set(text); }
    void setStaticName(const char* text) { _name.set(text); }
    void setPool(const char* name) { _poolName.set(name); }
    const char* getPool() const { return _poolName.get(); }

    void updateVTable(kvObject* object) const;
    int moveVTable(kvMemoryPool*) { return 1; }
    static void forceWriteAbstract();
    static void forceWriteConcrete();
    static void registerClassDestructor(void (*fn)());
    static void registerClassRegistrationCallback(void (*fn)(kvMetaObject*));

    bool hasValidity(int bits) const { return (_validity & bits) == bits; }

    int _id = -1;
    int _index = -1;
    int _majorVersion = 1;
    int _minorVersion = 0;
    bool _volatile = false;
    bool _persistent = true;
    bool _abstractState = false;
    kvStringRef _name;
    int _runTimeSize = -1;
    int _validity = 0;
    __internalObjectList* _metaFields = nullptr;
    uint32_t _instanceCount = 0;
    __internalNonRefCountedObjectList* _instances = nullptr;
    __internalNonRefCountedObjectList* _children = nullptr;
    kvMetaObject* _parent = nullptr;
    MetaGetter _abstractProxy = nullptr;
    MetaGetter _writeProxy = nullptr;
    kvObject* _templateObject = nullptr;
    int _sizeofSize = -1;
    void (*_setupFunction)(kvMetaObject*) = nullptr;
    void (*_cleanupFunction)() = nullptr;
    MetaGetter _getMetaObjectFunction = nullptr;
    uint16_t _requiredAlignment = 4;
    void* _vTablePointer = nullptr;
    kvStringRef _poolName;

    // Not described: the generated placement-new of the class and the class's
    // static _Meta slot, cleared when the core stops.
    kvObject* (*_placementConstruct)(void*) = nullptr;
    kvMetaObject** _metaSlot = nullptr;
    // Made from a scene file's description; its objects are marked blind.
    bool _blind = false;
    // Whether a scene file may make objects of the class (the scene-file reader asks it per
    // object): -1 until first asked, then the answer for the parent it was found under.
    int8_t _fileMayCreate = -1;
    const kvMetaObject* _fileMayCreateParent = nullptr;

    KV_FIELD_HANDLES(_id, _index, _majorVersion, _minorVersion, _volatile, _persistent, _abstractState, _name,
                     _runTimeSize, _validity, _metaFields, _instanceCount, _instances, _children, _parent,
                     _abstractProxy, _writeProxy, _templateObject, _sizeofSize, _setupFunction,
                     _cleanupFunction, _getMetaObjectFunction, _requiredAlignment, _vTablePointer, _poolName)

    static kvMetaEnum* Validity_Meta;
    static kvMetaEnum* getValidityMetaEnum();

    // A meta object made directly, before or outside the registry.
    static kvMetaObject* makeEmpty();
};

extern int64_t gStatArkRegisteredObjectCount;
extern int64_t gStatMetaFieldCount;

} // namespace Zuz::Core
