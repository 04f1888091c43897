#pragma once

// The engine's counters gathered into numbered statistics by group, with two
// snapshots so that each statistic reads as its latest value or its change.

#include <cstdint>

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/core/object/kvSpecialMetaFields.h"

namespace Zuz::Core {

// Statistics of one group. Element fields: _initValue (the reset value),
// _value (the live counter), _group, _enum (the id in the group),
// _bPerFrame, _bMsecs (scale by 0.000001), _bAdditive (report the change).
class kvStatisticDataList : public kvTDataNoOperatorList<kvStatisticData> {
    KV_DECLARE_CLASS(kvStatisticDataList)

public:
    void append(const kvStatisticData& data);
    kvStatisticData* find(int id) const;
    KV_FIELD_HANDLES(_data)
};

KV_OBJECT_LIST_CLASS(kvStatisticDataListList, kvStatisticDataList)

class kvStatisticContext : public kvObject {
    KV_DECLARE_CLASS(kvStatisticContext)

public:
    enum KV_STATISTIC_GROUP {
        KV_STATISTIC_GROUP_USER = 0,
        KV_STATISTIC_GROUP_GFX = 1,
        KV_STATISTIC_GROUP_SCENEGRAPH = 2,
        KV_STATISTIC_GROUP_ATTRIBUTE = 3,
        KV_STATISTIC_GROUP_VANTREL = 4,
        KV_STATISTIC_GROUP_CORE = 5,
        KV_STATISTIC_GROUP_DISPLAY = 6,
        KV_STATISTIC_GROUP_SOUND = 7,
        KV_STATISTIC_GROUP_MAX_COUNT = 8
    };
    static constexpr int kGroups = KV_STATISTIC_GROUP_MAX_COUNT;
    static constexpr int kFrameCounterId = 4;

    void userConstruct() override;
    void userDestruct() override;

    void configure(int userCapacity);
    void setStatisticGroup(kvStatisticDataList* list, int group, unsigned slots);
    kvStatisticDataList* getStatisticGroup(int group) const; // counted for the caller
    kvBoolList* getInternalStatisticStateList(int group) const;
    void setStatisticState(int group, int id, bool on);
    bool getStatisticState(int group, int id) const;
    long double getStatistic(int group, int id) const;
    int64_t* getRawStatistic(int group, int id) const;
    void resetStatistic(int group, int id);
    void resetGroupStatistic(int group);
    void resetAllStatistic();
    void captureStatistic();
    bool getStatisticCapability(int group, int id) const;
    int getInternalStatisticIndex(int group, int id) const;
    void getCurrentTime(long long& out) const;
    void init();

    bool isConfigured() const { return _configured; }
    int getMaxIndex() const { return _maxIndex; }
    float getLastCachedFrameCount() const { return _lastCachedFrameCount; }

private:
    kvStatisticDataList* _groupStatisticList[kGroups] = {};
    kvBoolList* _stateLists[kGroups] = {};
    unsigned _slots[kGroups] = {};
    unsigned _offsets[kGroups] = {};
    bool _configured = false;
    int _maxIndex = 0;
    unsigned _captureState = 0;
    kvLongList* _snapshots[2] = {};
    float _lastCachedFrameCount = 1.0f;
    bool _frameCountCapability = false;
};

} // namespace Zuz::Core
