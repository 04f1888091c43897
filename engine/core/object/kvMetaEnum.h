#pragma once

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvObject.h"
#include "engine/core/object/kvStringRef.h"

namespace Zuz::Core {

class kvStringRefList;
class kvIntList;

// One enumeration of the engine by name: parallel lists of enumerator names
// and values.
class kvMetaEnum : public kvObject {
    KV_DECLARE_CLASS(kvMetaEnum)

public:
    static kvMetaEnum* createMetaEnum(const char* name, const char* const* names, const int* values,
                                      int count);

    int getEnumValue(const char* name, int& value) const;
    kvStringRef getEnumName(int value) const;
    int getEnumCount() const;
    kvStringRef getIndexedEnumName(int index) const;
    int getIndexedEnumValue(int index) const;
    const char* getName() const { return _name.get(); }

    kvStringRef _name;
    kvStringRefList* _names = nullptr;
    kvIntList* _values = nullptr;
    KV_FIELD_HANDLES(_name, _names, _values)
};

// The lazy getter of one enumeration: made on first use, kept by the core.
kvMetaEnum* kvLazyMetaEnum(kvMetaEnum** slot, const char* name, const char* const* names, const int* values,
                           int count);

// Statistic ids of the core.
enum KV_CORE_STATISTIC {
    KV_CORE_STATISTIC_METAOBJECT_COUNT,
    KV_CORE_STATISTIC_METAFIELD_COUNT,
    KV_CORE_STATISTIC_OBJECT_COUNT,
    KV_CORE_STATISTIC_THREAD_COUNT,
    KV_CORE_STATISTIC_OPEN_FILE_COUNT,
    KV_CORE_STATISTIC_FILE_TOTAL_COUNT,
    KV_CORE_STATISTIC_FILE_TIME,
    KV_CORE_STATISTIC_KVB_COUNT,
    KV_CORE_STATISTIC_KVB_TIME,
    KV_CORE_STATISTIC_KVB_SIZE,
    KV_CORE_STATISTIC_KVB_OBJECT_COUNT,
    KV_CORE_STATISTIC_KVB_OBJECT_SIZE,
    KV_CORE_STATISTIC_KVB_ENTRY_COUNT,
    KV_CORE_STATISTIC_KVB_ENTRY_SIZE,
    KV_CORE_STATISTIC_KVB_METAOBJECT_COUNT,
    KV_CORE_STATISTIC_KVB_METAOBJECT_SIZE,
    KV_CORE_STATISTIC_KVB_METAFIELD_COUNT,
    KV_CORE_STATISTIC_KVB_METAFIELD_SIZE,
    KV_CORE_STATISTIC_KVB_MEMORYREF_COUNT,
    KV_CORE_STATISTIC_KVB_MEMORYREF_SIZE,
    KV_CORE_STATISTIC_KVB_STRING_SIZE,
    KV_CORE_STATISTIC_KVB_INDEX_SIZE,
    KV_CORE_STATISTIC_GET_TIME_OF_DAY_COUNT,
    KV_CORE_STATISTIC_GET_STATISTIC_TIME_COUNT,
    KV_CORE_STATISTIC_MAX_COUNT
};
kvMetaEnum* getKV_CORE_STATISTICMetaEnum();
// The enumeration without name and enumerators.
kvMetaEnum* getkvEnumMetaEnum();

} // namespace Zuz::Core
