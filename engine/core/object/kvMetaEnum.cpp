#include "engine/core/object/kvMetaEnum.h"

#include <cstring>

#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvStringMetaField.h"
#include "engine/core/object/kvStringRefList.h"

namespace Zuz::Core {

KV_IMPLEMENT_CLASS(kvMetaEnum, kvObject)

KV_FIELDS(kvMetaEnum)
KV_FIELD(_name, kvStringMetaField);
KV_OBJECT_FIELD(_names, kvStringRefList);
KV_OBJECT_FIELD(_values, kvIntList);
KV_FIELDS_END

kvMetaEnum* kvMetaEnum::createMetaEnum(const char* name, const char* const* names, const int* values,
                                       int count) {
    kvMemoryPool* pool = kvMetaField::metaDataPool();
    kvMetaEnum* metaEnum = _instantiateFromPool(pool);
    if (!metaEnum)
        return nullptr;
    metaEnum->_name.set(name);
    kvStringRefList* nameList = kvStringRefList::_instantiateFromPool(pool);
    kvIntList* valueList = kvIntList::_instantiateFromPool(pool);
    if (nameList && valueList && count > 0) {
        nameList->setCount(count);
        valueList->setCount(count);
        for (int i = 0; i < count; ++i) {
            nameList->set(i, kvStringRef(names ? names[i] : nullptr));
            valueList->set(i, values ? values[i] : i);
        }
    }
    kvSmartPointerAssignNoRef(metaEnum->_names, nameList);
    kvSmartPointerAssignNoRef(metaEnum->_values, valueList);
    if (kvClassRegistry::current()) {
        kvClassRegistry::current()->registerMetaEnum(metaEnum);
        metaEnum->decrementRefCount();
    }
    return metaEnum;
}

int kvMetaEnum::getEnumValue(const char* name, int& value) const {
    if (!_names || !name)
        return kFailure;
    for (int i = 0; i < _names->getCount(); ++i) {
        const char* text = _names->get(i).get();
        if (text && std::strcmp(text, name) == 0) {
            value = getIndexedEnumValue(i);
            return kSuccess;
        }
    }
    return kFailure;
}

kvStringRef kvMetaEnum::getEnumName(int value) const {
    if (!_names || !_values)
        return kvStringRef();
    for (int i = 0; i < _values->getCount() && i < _names->getCount(); ++i)
        if (_values->get(i) == value)
            return _names->get(i);
    return kvStringRef();
}

int kvMetaEnum::getEnumCount() const {
    return _names ? _names->getCount() : 0;
}

kvStringRef kvMetaEnum::getIndexedEnumName(int index) const {
    if (!_names || index < 0 || index >= _names->getCount())
        return kvStringRef();
    return _names->get(index);
}

int kvMetaEnum::getIndexedEnumValue(int index) const {
    if (!_values || index < 0 || index >= _values->getCount())
        return 0;
    return _values->get(index);
}

kvMetaEnum* kvLazyMetaEnum(kvMetaEnum** slot, const char* name, const char* const* names, const int* values,
                           int count) {
    if (!*slot) {
        *slot = kvMetaEnum::createMetaEnum(name, names, values, count);
        kvClassRegistry::rememberStaticSlot(reinterpret_cast<void**>(slot));
    }
    return *slot;
}

// Enumerations of the core.

kvMetaEnum* kvMetaObject::Validity_Meta = nullptr;
kvMetaEnum* kvMetaObject::getValidityMetaEnum() {
    static const char* const names[] = {"kInheritance", "kFields", "kInternals", "kBusy"};
    static const int values[] = {kInheritance, kFields, kInternals, kBusy};
    return kvLazyMetaEnum(&Validity_Meta, "Validity", names, values, 4);
}

namespace {
kvMetaEnum* gCoreStatisticMeta = nullptr;
kvMetaEnum* gEnumMeta = nullptr;
kvMetaEnum* gResetTypeMeta = nullptr;
kvMetaEnum* gCopyTypeMeta = nullptr;
kvMetaEnum* gCompareTypeMeta = nullptr;
kvMetaEnum* gTraverseMeta = nullptr;
} // namespace

kvMetaEnum* getKV_CORE_STATISTICMetaEnum() {
    static const char* const names[] = {"KV_CORE_STATISTIC_METAOBJECT_COUNT",
                                        "KV_CORE_STATISTIC_METAFIELD_COUNT",
                                        "KV_CORE_STATISTIC_OBJECT_COUNT",
                                        "KV_CORE_STATISTIC_THREAD_COUNT",
                                        "KV_CORE_STATISTIC_OPEN_FILE_COUNT",
                                        "KV_CORE_STATISTIC_FILE_TOTAL_COUNT",
                                        "KV_CORE_STATISTIC_FILE_TIME",
                                        "KV_CORE_STATISTIC_KVB_COUNT",
                                        "KV_CORE_STATISTIC_KVB_TIME",
                                        "KV_CORE_STATISTIC_KVB_SIZE",
                                        "KV_CORE_STATISTIC_KVB_OBJECT_COUNT",
                                        "KV_CORE_STATISTIC_KVB_OBJECT_SIZE",
                                        "KV_CORE_STATISTIC_KVB_ENTRY_COUNT",
                                        "KV_CORE_STATISTIC_KVB_ENTRY_SIZE",
                                        "KV_CORE_STATISTIC_KVB_METAOBJECT_COUNT",
                                        "KV_CORE_STATISTIC_KVB_METAOBJECT_SIZE",
                                        "KV_CORE_STATISTIC_KVB_METAFIELD_COUNT",
                                        "KV_CORE_STATISTIC_KVB_METAFIELD_SIZE",
                                        "KV_CORE_STATISTIC_KVB_MEMORYREF_COUNT",
                                        "KV_CORE_STATISTIC_KVB_MEMORYREF_SIZE",
                                        "KV_CORE_STATISTIC_KVB_STRING_SIZE",
                                        "KV_CORE_STATISTIC_KVB_INDEX_SIZE",
                                        "KV_CORE_STATISTIC_GET_TIME_OF_DAY_COUNT",
                                        "KV_CORE_STATISTIC_GET_STATISTIC_TIME_COUNT",
                                        "KV_CORE_STATISTIC_MAX_COUNT"};
    return kvLazyMetaEnum(&gCoreStatisticMeta, "KV_CORE_STATISTIC", names, nullptr, 25);
}

kvMetaEnum* getkvEnumMetaEnum() {
    return kvLazyMetaEnum(&gEnumMeta, "", nullptr, nullptr, 0);
}

kvMetaEnum* kvMetaField::getResetTypeMetaEnum() {
    static const char* const names[] = {"kResetByValue", "kResetByValueShallow", "kResetByReference",
                                        "kResetByNoReset"};
    return kvLazyMetaEnum(&gResetTypeMeta, "ResetType", names, nullptr, 4);
}

kvMetaEnum* kvMetaField::getCopyTypeMetaEnum() {
    static const char* const names[] = {"kCopyByValue", "kCopyByReference", "kCopyByValueShallow",
                                        "kCopyByReset", "kCopyByNoCopy"};
    return kvLazyMetaEnum(&gCopyTypeMeta, "CopyType", names, nullptr, 5);
}

kvMetaEnum* kvMetaField::getIsAlikeCompareTypeMetaEnum() {
    static const char* const names[] = {"kIsAlikeCompareExactly", "kIsAlikeCompareDeep",
                                        "kIsAlikeCompareShallow", "kIsAlikeCompareNoCompare"};
    return kvLazyMetaEnum(&gCompareTypeMeta, "IsAlikeCompareType", names, nullptr, 4);
}

kvMetaEnum* kvMetaField::getFieldTraverseReturnValueMetaEnum() {
    static const char* const names[] = {"kContinue", "kTerminate"};
    return kvLazyMetaEnum(&gTraverseMeta, "FieldTraverseReturnValue", names, nullptr, 2);
}

} // namespace Zuz::Core
