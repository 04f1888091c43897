#include "engine/core/object/kvCompoundMetaField.h"

#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/object/kvCoreOutput.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvSpecialMetaFields.h"

namespace Zuz::Core {

KV_IMPLEMENT_OBJECT_LIST(kvMetaFieldList, kvObjectList, kvMetaField)
KV_IMPLEMENT_ABSTRACT_FIELD_KIND(kvCompoundMetaField, kvMetaField)

KV_FIELDS(kvCompoundMetaField) {
    kvObjectRefMetaField* list = KV_OBJECT_FIELD(_fieldList, kvMetaFieldList);
    list->_refCounted = false;
    list->_shallowCopyMethod = kCopyByReference;
    list->_deepCopyMethod = kCopyByReference;
    list->_resetMethod = kResetByNoReset;
}
KV_FIELDS_END

void kvCompoundMetaField::userConstruct() {
    if (_fieldList)
        return;
    _fieldList = kvMetaFieldList::_instantiate(metaDataPool());
    if (_fieldList)
        arkRegisterCompoundFields(_fieldList);
    initDefaultMemory();
}

void kvCompoundMetaField::userDestruct() {
    if (_fieldList)
        _fieldList->release();
    _fieldList = nullptr;
}

void kvCompoundMetaField::__bootstrapDestruct() {
    userDestruct();
    kvMetaField::__bootstrapDestruct();
}

const kvCompoundMetaField* kvCompoundMetaField::layout() const {
    const kvCompoundMetaField* generic = dynamic_cast<const kvCompoundMetaField*>(getGenericMetaField());
    return generic && generic->getSubFieldCount() ? generic : this;
}

int kvCompoundMetaField::computeRequiredAlignment() const {
    int a = 0;
    for (int i = 0; i < getSubFieldCount(); ++i) {
        const int d = getSubField(i)->computeRequiredAlignment();
        if (d > a)
            a = d;
    }
    return a;
}

#define KV_FOR_SUB_FIELDS(statement)                                                                         \
    for (int i = 0; i < getSubFieldCount(); ++i) {                                                           \
        kvMetaField* sub = getSubField(i);                                                                   \
        statement;                                                                                           \
    }

void kvCompoundMetaField::resetByValue(kvObject* o) {
    KV_FOR_SUB_FIELDS(sub->resetByValue(inner(o)))
}
void kvCompoundMetaField::resetByReference(kvObject* o) {
    KV_FOR_SUB_FIELDS(sub->resetByReference(inner(o)))
}
void kvCompoundMetaField::construct(kvObject* o) {
    KV_FOR_SUB_FIELDS(sub->construct(inner(o)))
}
void kvCompoundMetaField::destruct(kvObject* o) {
    KV_FOR_SUB_FIELDS(sub->destruct(inner(o)))
}
void kvCompoundMetaField::commission(kvObject* o) {
    KV_FOR_SUB_FIELDS(sub->commission(inner(o)))
}
void kvCompoundMetaField::decommission(kvObject* o) {
    KV_FOR_SUB_FIELDS(sub->decommission(inner(o)))
}
void kvCompoundMetaField::copyByValue(kvObject* dst, const kvObject* src) {
    KV_FOR_SUB_FIELDS(sub->copyByValue(inner(dst), inner(src)))
}
void kvCompoundMetaField::copyByReference(kvObject* dst, const kvObject* src) {
    KV_FOR_SUB_FIELDS(sub->copyByReference(inner(dst), inner(src)))
}
void kvCompoundMetaField::copyByReset(kvObject* dst, const kvObject* src) {
    KV_FOR_SUB_FIELDS(sub->copyByReset(inner(dst), inner(src)))
}
void kvCompoundMetaField::copyByNoCopy(kvObject* dst, const kvObject* src) {
    KV_FOR_SUB_FIELDS(sub->copyByNoCopy(inner(dst), inner(src)))
}
void kvCompoundMetaField::print(const kvObject* o, int depth, const char* indent) {
    KV_FOR_SUB_FIELDS(sub->print(inner(o), depth, indent))
}
void kvCompoundMetaField::endianSwap(kvObject* o) {
    KV_FOR_SUB_FIELDS(sub->endianSwap(inner(o)))
}

int kvCompoundMetaField::traverse(kvObject* o, kvFieldVisitor visitor, void* data) {
    int result = kContinue;
    KV_FOR_SUB_FIELDS(result = sub->traverse(inner(o), visitor, data))
    return result;
}

int kvCompoundMetaField::addToDirectory(const kvObject* o, kvFieldDirectory* directory) {
    int sum = 0;
    KV_FOR_SUB_FIELDS(sum += sub->addToDirectory(inner(o), directory))
    return sum;
}

int kvCompoundMetaField::compare(const kvObject* a, const kvObject* b) const {
    KV_FOR_SUB_FIELDS(if (sub->compare(inner(a), inner(b)) != 0) return -1)
    return 0;
}

bool kvCompoundMetaField::isAlikeCompareExactly(const kvObject* a, const kvObject* b) const {
    KV_FOR_SUB_FIELDS(if (!sub->isAlikeCompareExactly(inner(a), inner(b))) return false)
    return true;
}
bool kvCompoundMetaField::isAlikeCompareDeep(const kvObject* a, const kvObject* b) const {
    KV_FOR_SUB_FIELDS(if (!sub->isAlikeCompareDeep(inner(a), inner(b))) return false)
    return true;
}
bool kvCompoundMetaField::isAlikeCompareShallow(const kvObject* a, const kvObject* b) const {
    KV_FOR_SUB_FIELDS(if (!sub->isAlikeCompareShallow(inner(a), inner(b))) return false)
    return true;
}
bool kvCompoundMetaField::isAlikeCompareNoCompare(const kvObject* a, const kvObject* b) const {
    KV_FOR_SUB_FIELDS(if (!sub->isAlikeCompareNoCompare(inner(a), inner(b))) return false)
    return true;
}

int kvCompoundMetaField::getIoSize(const kvObject* o) const {
    // Without an object (the size a kind stores, asked by the reader) the parts are asked without one.
    int sum = 0;
    KV_FOR_SUB_FIELDS(sum += sub->getIoSize(o ? inner(o) : nullptr))
    return sum;
}

// In files the parts follow each other: pointers are wider in memory than
// their 4-byte file indices, so the file cannot mirror the memory layout.
int kvCompoundMetaField::writeRawFieldMemory(const void* value, void* buffer, kvFieldDirectory* directory,
                                             bool swap) {
    int at = 0;
    KV_FOR_SUB_FIELDS(at += sub->writeRawFieldMemory(static_cast<const char*>(value) + sub->_offset,
                                                     static_cast<char*>(buffer) + at, directory, swap))
    return at;
}

int kvCompoundMetaField::readRawFieldMemory(void* value, const void* buffer, kvFieldDirectory* directory,
                                            bool swap) {
    int at = 0;
    KV_FOR_SUB_FIELDS(at += sub->readRawFieldMemory(static_cast<char*>(value) + sub->_offset,
                                                    static_cast<const char*>(buffer) + at, directory, swap))
    return at;
}

void kvCompoundMetaField::endianSwapMemory(void* memory, int count) {
    const kvCompoundMetaField* kind = layout();
    for (int e = 0; e < count; ++e) {
        char* value = static_cast<char*>(memory) + size_t(e) * _size;
        for (int i = 0; i < kind->getSubFieldCount(); ++i) {
            kvMetaField* sub = kind->getSubField(i);
            sub->endianSwapMemory(value + sub->_offset, 1);
        }
    }
}

kvStringRef kvCompoundMetaField::getStringFromMemory(const void* value, kvFieldDirectory* directory) {
    const kvCompoundMetaField* kind = layout();
    std::string text = " {  ";
    for (int i = 0; i < kind->getSubFieldCount(); ++i) {
        kvMetaField* sub = kind->getSubField(i);
        const kvStringRef part =
            sub->getStringFromMemory(static_cast<const char*>(value) + sub->_offset, directory);
        text += part.c_str();
        text += ' ';
    }
    text += " } ";
    return kvStringRef(text.c_str());
}

int kvCompoundMetaField::setMemoryByString(void* value, const char* text, kvFieldDirectory* directory) {
    if (!text)
        return 0;
    const char* open = ReadPastChar(text, '{');
    if (!open)
        return 0;
    const char* at = open;
    const kvCompoundMetaField* kind = layout();
    for (int i = 0; i < kind->getSubFieldCount(); ++i) {
        kvMetaField* sub = kind->getSubField(i);
        while (*at == ' ')
            ++at;
        at += sub->setMemoryByString(static_cast<char*>(value) + sub->_offset, at, directory);
    }
    const char* close = ReadPastChar(at, '}');
    return int((close ? close : at) - text);
}

kvMetaField* kvCompoundMetaField::getSubMetaField(const char* name) const {
    if (!name)
        return nullptr;
    for (int i = 0; i < getSubFieldCount(); ++i)
        if (std::strcmp(getSubField(i)->getFieldName(), name) == 0)
            return getSubField(i);
    return nullptr;
}

#undef KV_FOR_SUB_FIELDS

// The fixed compound kinds.

KV_IMPLEMENT_FIELD_KIND(kvDependencyMetaField, kvCompoundMetaField)
KV_NO_FIELDS(kvDependencyMetaField)
KV_IMPLEMENT_FIELD_KIND(kvStatisticDataMetaField, kvCompoundMetaField)
KV_NO_FIELDS(kvStatisticDataMetaField)
KV_IMPLEMENT_FIELD_KIND(kvMemoryDescriptorMetaField, kvCompoundMetaField)
KV_NO_FIELDS(kvMemoryDescriptorMetaField)

void kvDependencyMetaField::arkRegisterCompoundFields(kvMetaFieldList* list) {
    addSubField<kvRawRefMetaField>(list, "_before", int(offsetof(kvDependency, _before)));
    addSubField<kvRawRefMetaField>(list, "_after", int(offsetof(kvDependency, _after)));
}

void kvStatisticDataMetaField::arkRegisterCompoundFields(kvMetaFieldList* list) {
    addSubField<kvLongMetaField>(list, "_initValue", int(offsetof(kvStatisticData, _initValue)));
    addSubField<kvRawRefMetaField>(list, "_value", int(offsetof(kvStatisticData, _value)));
    addSubField<kvEnumMetaField>(list, "_group", int(offsetof(kvStatisticData, _group)));
    addSubField<kvIntMetaField>(list, "_enum", int(offsetof(kvStatisticData, _enum)));
    addSubField<kvBoolMetaField>(list, "_bPerFrame", int(offsetof(kvStatisticData, _bPerFrame)));
    addSubField<kvBoolMetaField>(list, "_bMsecs", int(offsetof(kvStatisticData, _bMsecs)));
    addSubField<kvBoolMetaField>(list, "_bAdditive", int(offsetof(kvStatisticData, _bAdditive)));
}

void kvMemoryDescriptorMetaField::arkRegisterCompoundFields(kvMetaFieldList* list) {
    addSubField<kvUnsignedIntMetaField>(list, "_sizeAndStatus",
                                        int(offsetof(kvMemoryDescriptor, _sizeAndStatus)));
}

// Virtual functions.

KV_IMPLEMENT_FIELD_KIND(kvVirtualCFuncMetaField, kvMetaField)
KV_NO_FIELDS(kvVirtualCFuncMetaField)

void kvVirtualCFuncMetaField::setDefault(int tableOffset) {
    _tableOffset = tableOffset;
    setDefaultMemory(nullptr);
}

void kvVirtualCFuncMetaField::resetByValue(kvObject* o) {
    if (!o || _tableOffset < 0)
        return;
    void* const* table;
    std::memcpy(&table, static_cast<const void*>(o), sizeof table);
    void* entry = table[size_t(_tableOffset) / sizeof(void*)];
    setFromMemory(o, &entry);
}

int kvVirtualCFuncMetaField::setMemoryByString(void* value, const char* text, kvFieldDirectory*) {
    uintptr_t v = 0;
    int used = 0;
    if (!text || std::sscanf(text, "0x%" SCNxPTR "%n", &v, &used) < 1)
        return 0;
    std::memcpy(value, &v, sizeof v);
    return used;
}

kvStringRef kvVirtualCFuncMetaField::getStringFromMemory(const void* value, kvFieldDirectory*) {
    uintptr_t v;
    std::memcpy(&v, value, sizeof v);
    char text[40];
    std::snprintf(text, sizeof text, "0x%08" PRIxPTR, v);
    return kvStringRef(text);
}

} // namespace Zuz::Core
