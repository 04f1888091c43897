#pragma once

#include "engine/core/object/kvTDataList.h"

namespace Zuz::Core {

class kvMetaField;
class kvStringMetaField;
class kvRefMetaField;
class kvObjectRefMetaField;
class kvMemoryRefMetaField;
class kvIntMetaField;
class kvFloatMetaField;

// The list of engine objects; it holds one reference for every non-null
// element and releases it when the element leaves.
class kvObjectList : public kvTDataList<kvObject*> {
    KV_DECLARE_CLASS(kvObjectList)

public:
    using ObjectComparator = int (*)(const void* elementSlot, const void* object);

    kvObjectList() = default;

    virtual kvMetaObject* getElementType() const { return nullptr; }

    void __bootstrapDestruct() override {
        setCount(0);
        kvDataList::__bootstrapDestruct();
    }

    kvObject* get(int index) const { return data()[index]; }
    bool holdsReferences() const { return _holdsReferences; }

    void append(kvObject* object);
    void setAll(kvObject* object);
    void clearAll();
    void concatenate(const kvObjectList* other);
    void setCount(int n);
    void remove(int index, int n);
    void remove(int index) { remove(index, 1); }
    int removeByValue(kvObject* object, int start = 0);
    int removeByValue(kvObject* object, ObjectComparator comparator, int start);
    int removeAllByValue(kvObject* object, int start = 0);
    int removeAllByValue(kvObject* object, ObjectComparator comparator, int start);
    int appendUnique(kvObject* object);
    int appendUnique(kvObject* object, ObjectComparator comparator);
    int appendMetaUnique(kvObject* object);
    int prependUnique(kvObject* object);
    int prependUnique(kvObject* object, ObjectComparator comparator);
    int prependMetaUnique(kvObject* object);
    int findByMeta(const kvMetaObject* meta, int start = 0) const;
    int sortedFindByMeta(const kvMetaObject* meta, int start = 0) const;

    kvObject* search(const kvStringMetaField* field, const char* text) const;
    kvObject* searchMetas(const kvStringMetaField* field, const char* text) const {
        return search(field, text);
    }
    kvObject* search(const kvRefMetaField* field, const void* pointer) const;
    kvObject* fastSearch(const kvRefMetaField* field, const void* pointer) const {
        return search(field, pointer);
    }
    kvObject* search(const kvIntMetaField* field, int value) const;
    kvObject* search(const kvFloatMetaField* field, float value) const;

    int fastBinaryFind(const kvRefMetaField* field, const void* key) const;
    int sortedFind(const void* key, const kvRefMetaField* field) const { return fastBinaryFind(field, key); }
    kvObject* binarySearch(const kvRefMetaField* field, const void* key) const;
    kvObject* fastBinarySearch(const kvRefMetaField* field, const void* key) const {
        return binarySearch(field, key);
    }
    int sortedAdd(kvObject* object, const kvRefMetaField* field);
    int fastBinaryInsert(const kvRefMetaField* field, kvObject* object);
    void bubbleSort(const kvRefMetaField* field);
    int sortedRemoveAllByValue(kvObject* object);
    int sortedRemoveAllByValue(kvObject* object, ObjectComparator comparator);

    KV_FIELD_HANDLES(_data)

protected:
    bool _holdsReferences = true;

private:
    void take(kvObject* object) const {
        if (object && _holdsReferences)
            object->incrementRefCount();
    }
    void drop(kvObject* object) const {
        if (object && _holdsReferences)
            object->decrementRefCount();
    }
    void insertAt(int index, kvObject* object);
    int findWith(kvObject* object, ObjectComparator comparator, int start) const;
    static uintptr_t keyOf(const kvObject* object, const kvRefMetaField* field);
};

// The same list without references of its own.
class kvNonRefCountedObjectList : public kvObjectList {
    KV_DECLARE_CLASS(kvNonRefCountedObjectList)

public:
    kvNonRefCountedObjectList() { _holdsReferences = false; }
};

// Object lists over one element class.
template <class T, class Base = kvObjectList> class kvTObjectList : public Base {
public:
    kvMetaObject* getElementType() const override { return T::_Meta; }
    T* get(int index) const { return static_cast<T*>(Base::get(index)); }
};

// Lists over one element class that hold no references of their own.
template <class T> class kvTNonRefCountedObjectList : public kvTObjectList<T, kvNonRefCountedObjectList> {};

} // namespace Zuz::Core

// Registration of an object list class over element class Element.
#define KV_IMPLEMENT_OBJECT_LIST(Name, Parent, Element)                                                      \
    KV_IMPLEMENT_CLASS(Name, Parent)                                                                         \
    KV_FIELDS(Name)                                                                                          \
    KV_DEFER(Element);                                                                                       \
    KV_FIELDS_END

#define KV_OBJECT_LIST_CLASS(Name, Element)                                                                  \
    class Name : public ::Zuz::Core::kvTObjectList<Element> {                                                \
        KV_DECLARE_CLASS(Name)                                                                               \
    };
#define KV_NON_REF_COUNTED_OBJECT_LIST_CLASS(Name, Element)                                                  \
    class Name : public ::Zuz::Core::kvTNonRefCountedObjectList<Element> {                                   \
        KV_DECLARE_CLASS(Name)                                                                               \
    };
