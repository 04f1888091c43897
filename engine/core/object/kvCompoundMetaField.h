#pragma once

#include "engine/core/object/kvMetaField.h"
#include "engine/core/object/kvObjectList.h"

namespace Zuz::Core {

class kvMetaFieldList : public kvTObjectList<kvMetaField> {
    KV_DECLARE_CLASS(kvMetaFieldList)
};

// A value described part by part: every operation runs on each sub-field in
// order. Sub-field offsets are positions inside the compound value.
class kvCompoundMetaField : public kvMetaField {
    KV_DECLARE_FIELD_KIND(kvCompoundMetaField)

public:
    void userConstruct() override;
    void userDestruct() override;
    void __bootstrapDestruct() override;

    int computeSize() const override { return 1; }
    int computeTypeSize() const override { return _size; }
    int computeRequiredAlignment() const override;
    void resetByValue(kvObject* o) override;
    void resetByReference(kvObject* o) override;
    void construct(kvObject* o) override;
    void destruct(kvObject* o) override;
    void commission(kvObject* o) override;
    void decommission(kvObject* o) override;
    void copyByValue(kvObject* dst, const kvObject* src) override;
    void copyByReference(kvObject* dst, const kvObject* src) override;
    void copyByReset(kvObject* dst, const kvObject* src) override;
    void copyByNoCopy(kvObject* dst, const kvObject* src) override;
    void print(const kvObject* o, int depth, const char* indent) override;
    int traverse(kvObject* o, kvFieldVisitor visitor, void* data) override;
    int addToDirectory(const kvObject* o, kvFieldDirectory* directory) override;
    int compare(const kvObject* a, const kvObject* b) const override;
    bool isAlikeCompareExactly(const kvObject* a, const kvObject* b) const override;
    bool isAlikeCompareDeep(const kvObject* a, const kvObject* b) const override;
    bool isAlikeCompareShallow(const kvObject* a, const kvObject* b) const override;
    bool isAlikeCompareNoCompare(const kvObject* a, const kvObject* b) const override;
    int getIoSize(const kvObject* o) const override;
    int writeRawFieldMemory(const void* value, void* buffer, kvFieldDirectory* directory, bool swap) override;
    int readRawFieldMemory(void* value, const void* buffer, kvFieldDirectory* directory, bool swap) override;
    void endianSwapMemory(void* memory, int count) override;
    void endianSwap(kvObject* o) override;
    kvStringRef getStringFromMemory(const void* value, kvFieldDirectory* directory) override;
    int setMemoryByString(void* value, const char* text, kvFieldDirectory* directory) override;

    kvMetaField* getSubMetaField(const char* name) const;
    int getSubFieldCount() const { return _fieldList ? _fieldList->getCount() : 0; }
    kvMetaField* getSubField(int index) const { return _fieldList->get(index); }

    virtual void arkRegisterCompoundFields(kvMetaFieldList*) {}

    kvMetaFieldList* _fieldList = nullptr;
    KV_FIELD_HANDLES(_fieldList)

protected:
    // Makes, places and validates one sub-field of kind K.
    template <class K> K* addSubField(kvMetaFieldList* list, const char* name, int offset) {
        K* field = kvMetaField::make<K>();
        if (!field)
            return nullptr;
        field->setBasicProperties(name, nullptr, offset, nullptr);
        field->validate();
        list->append(field);
        field->release();
        return field;
    }
    // The compound's value inside o, seen as an object for the sub-fields.
    kvObject* inner(const kvObject* o) const { return static_cast<kvObject*>(valueOf(o)); }
    static kvObject* asObject(const void* value) { return static_cast<kvObject*>(const_cast<void*>(value)); }
    // Sub-fields of the kind's generic descriptor (the ones of this one when
    // there is none).
    const kvCompoundMetaField* layout() const;
};

} // namespace Zuz::Core
