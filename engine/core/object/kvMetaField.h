#pragma once

#include <cstdint>
#include <new>

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvObject.h"
#include "engine/core/object/kvStringRef.h"

namespace Zuz::Core {

class kvFieldDirectory;
class __internalObjectList;
class kvMetaEnum;

// Descriptor of one data member of an engine class: where the value lies,
// its size, alignment and default, and how it is reset, copied, compared,
// printed, walked, converted to text and written to scene files.
class kvMetaField : public kvObject {
    KV_DECLARE_CLASS(kvMetaField)

public:
    enum ResetType {
        kResetByValue = 0,
        kResetByValueShallow = 1,
        kResetByReference = 2,
        kResetByNoReset = 3
    };
    enum CopyType {
        kCopyByValue = 0,
        kCopyByReference = 1,
        kCopyByValueShallow = 2,
        kCopyByReset = 3,
        kCopyByNoCopy = 4
    };
    enum IsAlikeCompareType {
        kIsAlikeCompareExactly = 0,
        kIsAlikeCompareDeep = 1,
        kIsAlikeCompareShallow = 2,
        kIsAlikeCompareNoCompare = 3
    };

    kvMetaField() = default;

    void __bootstrapDestruct() override;
    void postRead() override;

    // Operations in slot order.
    virtual kvMetaField* getGenericMetaField() const { return nullptr; }
    virtual void setFromMemory(kvObject* o, const void* source);
    virtual int computeSize() const { return 0; }
    virtual int computeTypeSize() const { return uint16_t(computeSize()); }
    virtual int computeRequiredAlignment() const { return -1; }
    virtual void resetByValue(kvObject* o);
    virtual void resetByNoReset(kvObject*) {}
    virtual void resetByReference(kvObject* o);
    virtual void construct(kvObject*) {}
    virtual void destruct(kvObject*) {}
    virtual void commission(kvObject*) {}
    virtual void decommission(kvObject*) {}
    virtual void setDefaultMemory(const void* bytes);
    virtual void copyByValue(kvObject* dst, const kvObject* src);
    virtual void copyByReference(kvObject* dst, const kvObject* src);
    virtual void copyByValueShallow(kvObject* dst, const kvObject* src);
    virtual void copyByReset(kvObject* dst, const kvObject* src);
    virtual void copyByNoCopy(kvObject*, const kvObject*) {}
    virtual void print(const kvObject* o, int depth, const char* indent);
    virtual int traverse(kvObject*, kvFieldVisitor, void*) { return 0; }
    virtual int addToDirectory(const kvObject* o, kvFieldDirectory* directory);
    virtual int compare(const kvObject* a, const kvObject* b) const;
    virtual bool isAlikeCompareExactly(const kvObject* a, const kvObject* b) const;
    virtual bool isAlikeCompareDeep(const kvObject* a, const kvObject* b) const {
        return isAlikeCompareExactly(a, b);
    }
    virtual bool isAlikeCompareShallow(const kvObject* a, const kvObject* b) const {
        return isAlikeCompareExactly(a, b);
    }
    virtual bool isAlikeCompareNoCompare(const kvObject*, const kvObject*) const { return true; }
    virtual int getIoSize(const kvObject* o) const;
    virtual int writeRawFieldMemory(const void* value, void* buffer, kvFieldDirectory* directory, bool swap);
    virtual int readRawFieldMemory(void* value, const void* buffer, kvFieldDirectory* directory, bool swap);
    virtual void endianSwapMemory(void* memory, int count);
    virtual void endianSwap(kvObject* o) { endianSwapMemory(valueOf(o), 1); }
    virtual int setByString(kvObject* o, const char* text, kvFieldDirectory* directory) {
        return setMemoryByString(valueOf(o), text, directory);
    }
    virtual kvStringRef getByString(const kvObject* o, kvFieldDirectory* directory) {
        return getStringFromMemory(valueOf(o), directory);
    }
    virtual int setMemoryByString(void* value, const char* text, kvFieldDirectory* directory);
    virtual kvStringRef getStringFromMemory(const void* value, kvFieldDirectory* directory);
    virtual kvStringRef convertMemoryToString(const void* memory, int count, kvFieldDirectory* directory,
                                              const char* header, int width);
    virtual int convertStringToMemory(const char* text, void* memory, int count, kvFieldDirectory* directory);
    virtual bool constructPerformsReset() const { return false; }

    // Dispatch by the descriptor's chosen methods.
    void reset(kvObject* o);
    void copy(kvObject* dst, const kvObject* src, int type);
    void copyShallow(kvObject* dst, const kvObject* src) { copy(dst, src, _shallowCopyMethod); }
    void copyDeep(kvObject* dst, const kvObject* src) { copy(dst, src, _deepCopyMethod); }
    bool isAlike(const kvObject* a, const kvObject* b, int type) const;
    bool isAlikeExactly(const kvObject* a, const kvObject* b) const {
        return isAlike(a, b, _isAlikeExactlyMethod);
    }
    bool isAlikeDeep(const kvObject* a, const kvObject* b) const { return isAlike(a, b, _isAlikeDeepMethod); }
    bool isAlikeShallow(const kvObject* a, const kvObject* b) const {
        return isAlike(a, b, _isAlikeShallowMethod);
    }

    void getToMemory(const kvObject* o, void* destination) const;
    void setFromField(kvObject* o, kvMetaField* otherField, const kvObject* other);

    // Scene-file record of the value; answers are rounded up to 4 bytes.
    int writeToMemory(const kvObject* o, void* buffer, kvFieldDirectory* directory, bool swap);
    int readFromMemory(kvObject* o, const void* buffer, kvFieldDirectory* directory, bool swap);
    int readFromMemoryVersion3(kvObject* o, const void* buffer, kvFieldDirectory* directory, bool swap);

    // Set-up by class registration.
    void setBasicProperties(const char* name, kvMetaField** staticVariable, int offset, kvMetaObject* owner);
    void initDefaultMemory();
    void validate();
    int getTypeIndex();
    void setFieldName(const kvStringRef& name) { _fieldName = name; }
    void setStaticFieldName(const char* name) { _fieldName.set(name); }
    const char* getFieldName() const { return _fieldName.c_str(); }
    static void removeMetaFields(kvMetaObject* meta);
    void* align(void* address) const;

    void* valueOf(const kvObject* o) const {
        return const_cast<char*>(reinterpret_cast<const char*>(o)) + _offset;
    }
    static uint32_t roundUp4(uint32_t n) { return (n + 3u) & ~3u; }

    // The list of field kinds, one generic descriptor per kind.
    static __internalObjectList* getMetaFieldTypes();
    static __internalObjectList* _MetaFieldList;

    // A descriptor built directly by its class's constructor.
    template <class K> static K* make(kvMemoryPool* pool = nullptr) {
        void* at = kvCoreHeap::allocate(pool ? pool : metaDataPool(), sizeof(K));
        if (!at)
            return nullptr;
        K* field = new (at) K();
        field->finishDirectConstruction(K::_Meta);
        return field;
    }
    static kvMemoryPool* metaDataPool();

    // End of the scene-file record being read (null: unknown); values whose
    // length comes from the file are not read past it.
    static void setReadLimit(const void* end) { _readLimit = static_cast<const char*>(end); }
    static const char* _readLimit;

    static kvMetaEnum* getResetTypeMetaEnum();
    static kvMetaEnum* getCopyTypeMetaEnum();
    static kvMetaEnum* getIsAlikeCompareTypeMetaEnum();
    static kvMetaEnum* getFieldTraverseReturnValueMetaEnum();

    int _offset = 0;
    kvStringRef _fieldName;
    int16_t _typeIndex = -1;
    int16_t _internalIndex = -1;
    uint16_t _size = 0;
    kvMetaObject* _parentMetaObject = nullptr;
    kvMetaField** _externalEnumStorage = nullptr;
    void* _default = nullptr;
    int8_t _resetMethod = kResetByValue;
    bool _isRunTime = false;
    bool _persistent = true;
    int8_t _shallowCopyMethod = kCopyByReference;
    int8_t _deepCopyMethod = kCopyByValue;
    int8_t _isAlikeExactlyMethod = kIsAlikeCompareExactly;
    int8_t _isAlikeDeepMethod = kIsAlikeCompareDeep;
    int8_t _isAlikeShallowMethod = kIsAlikeCompareShallow;
    void* _invarianceFunction = nullptr;

    KV_FIELD_HANDLES(_offset, _fieldName, _typeIndex, _internalIndex, _size, _parentMetaObject,
                     _externalEnumStorage, _default, _resetMethod, _isRunTime, _persistent,
                     _shallowCopyMethod, _deepCopyMethod, _isAlikeExactlyMethod, _isAlikeDeepMethod,
                     _isAlikeShallowMethod, _invarianceFunction)
};

// Scene files name field descriptors "__MF_" followed by "Class::_field"
// for a field of a class (offset above 0) or by the field name alone.
kvStringRef kvMetaFieldResolveName(const kvMetaField* field);
// The descriptor such a name stands for, or null.
kvMetaField* kvResolveMetaFieldByName(const char* name);

// Makes and files a kind's generic descriptor once the kind has registered.
void kvFileGenericMetaField(kvMetaField** slot, kvMetaField* field);

template <class X> void kvMakeGenericMetaField(kvMetaField** slot, bool isAbstract) {
    if (*slot || isAbstract)
        return;
    kvFileGenericMetaField(slot, kvMetaField::make<X>());
}

} // namespace Zuz::Core
