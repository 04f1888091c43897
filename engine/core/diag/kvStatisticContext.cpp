#include "engine/core/diag/kvStatisticContext.h"

#include <sys/time.h>

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/sys/kvTimer.h"

namespace Zuz::Core {

KV_IMPLEMENT_DATA_LIST(kvStatisticDataList, kvDataList, kvStatisticDataMetaField)
KV_IMPLEMENT_OBJECT_LIST(kvStatisticDataListList, kvObjectList, kvStatisticDataList)

void kvStatisticDataList::append(const kvStatisticData& data) {
    const kvStatisticData copy = data;
    resizeAndSetCount(_count + 1, sizeof(kvStatisticData));
    if (_count > 0)
        this->data()[_count - 1] = copy;
}

kvStatisticData* kvStatisticDataList::find(int id) const {
    for (int i = 0; i < _count; ++i)
        if (data()[i]._enum == id)
            return data() + i;
    return nullptr;
}

KV_IMPLEMENT_CLASS(kvStatisticContext, kvObject)
KV_NO_FIELDS(kvStatisticContext)

namespace {
bool validGroup(int group) {
    return group >= 0 && group < kvStatisticContext::kGroups;
}

template <class T> void drop(T*& p) {
    if (p)
        p->release();
    p = nullptr;
}
} // namespace

void kvStatisticContext::userConstruct() {
    for (auto& snapshot : _snapshots)
        snapshot = kvLongList::_instantiate(getMemoryPool());
}

void kvStatisticContext::userDestruct() {
    for (int g = 0; g < kGroups; ++g) {
        drop(_groupStatisticList[g]);
        drop(_stateLists[g]);
    }
    for (auto& snapshot : _snapshots)
        drop(snapshot);
}

void kvStatisticContext::configure(int userCapacity) {
    for (int g = 0; g < kGroups; ++g) {
        drop(_groupStatisticList[g]);
        drop(_stateLists[g]);
        _slots[g] = 0;
    }
    init();
    if (userCapacity > 0) {
        kvStatisticDataList* user = kvStatisticDataList::_instantiate(getMemoryPool());
        setStatisticGroup(user, KV_STATISTIC_GROUP_USER, unsigned(userCapacity));
        if (user)
            user->release();
    }
    _configured = true;
}

void kvStatisticContext::init() {
    unsigned total = 0;
    for (int g = 0; g < kGroups; ++g) {
        _offsets[g] = total;
        total += _slots[g];
    }
    _maxIndex = int(total);
    for (kvLongList* snapshot : _snapshots) {
        if (!snapshot)
            continue;
        snapshot->setCount(_maxIndex);
        for (int i = 0; i < _maxIndex; ++i)
            snapshot->set(i, 0);
    }
}

void kvStatisticContext::setStatisticGroup(kvStatisticDataList* list, int group, unsigned slots) {
    if (!validGroup(group))
        return;
    if (list)
        list->incrementRefCount();
    drop(_groupStatisticList[group]);
    _groupStatisticList[group] = list;
    _slots[group] = slots;
    init();
    if (group == KV_STATISTIC_GROUP_GFX)
        _frameCountCapability = true;
    drop(_stateLists[group]);
    _stateLists[group] = kvBoolList::_instantiate(getMemoryPool());
    if (_stateLists[group]) {
        _stateLists[group]->setCount(int(slots));
        for (unsigned i = 0; i < slots; ++i)
            _stateLists[group]->set(int(i), false);
    }
}

kvStatisticDataList* kvStatisticContext::getStatisticGroup(int group) const {
    if (!validGroup(group) || !_groupStatisticList[group])
        return nullptr;
    _groupStatisticList[group]->incrementRefCount();
    return _groupStatisticList[group];
}

kvBoolList* kvStatisticContext::getInternalStatisticStateList(int group) const {
    return validGroup(group) ? _stateLists[group] : nullptr;
}

void kvStatisticContext::setStatisticState(int group, int id, bool on) {
    if (validGroup(group) && _stateLists[group])
        _stateLists[group]->set(id, on);
}

bool kvStatisticContext::getStatisticState(int group, int id) const {
    if (!validGroup(group) || !_stateLists[group] || id < 0 || id >= _stateLists[group]->getCount())
        return false;
    return _stateLists[group]->get(id);
}

int kvStatisticContext::getInternalStatisticIndex(int group, int id) const {
    return validGroup(group) ? int(_offsets[group]) + id : -1;
}

bool kvStatisticContext::getStatisticCapability(int group, int id) const {
    return validGroup(group) && _groupStatisticList[group] && _groupStatisticList[group]->find(id);
}

int64_t* kvStatisticContext::getRawStatistic(int group, int id) const {
    if (!validGroup(group) || !_groupStatisticList[group])
        return nullptr;
    const kvStatisticData* data = _groupStatisticList[group]->find(id);
    return data ? data->_value : nullptr;
}

long double kvStatisticContext::getStatistic(int group, int id) const {
    if (!validGroup(group) || !_groupStatisticList[group])
        return 0;
    const kvStatisticData* data = _groupStatisticList[group]->find(id);
    const int slot = getInternalStatisticIndex(group, id);
    // An id the group does not register, or outside its slots, reads as 0.
    if (!data || id < 0 || unsigned(id) >= _slots[group] || slot < 0 || slot >= _maxIndex)
        return 0;
    const int64_t latest = _snapshots[1 - _captureState]->get(slot);
    const int64_t previous = _snapshots[_captureState]->get(slot);
    long double value = (long double)(data->_bAdditive ? latest - previous : latest);
    if (data->_bPerFrame)
        value /= _lastCachedFrameCount;
    if (data->_bMsecs)
        value *= 0.000001L;
    return value;
}

void kvStatisticContext::resetStatistic(int group, int id) {
    if (!validGroup(group) || !_groupStatisticList[group])
        return;
    if (kvStatisticData* data = _groupStatisticList[group]->find(id))
        if (data->_value)
            *data->_value = data->_initValue;
}

void kvStatisticContext::resetGroupStatistic(int group) {
    if (!validGroup(group) || !_groupStatisticList[group])
        return;
    kvStatisticDataList* list = _groupStatisticList[group];
    for (int i = 0; i < list->getCount(); ++i)
        if (list->data()[i]._value)
            *list->data()[i]._value = list->data()[i]._initValue;
}

void kvStatisticContext::resetAllStatistic() {
    for (int g = 0; g < kGroups; ++g)
        resetGroupStatistic(g);
}

void kvStatisticContext::captureStatistic() {
    kvLongList* target = _snapshots[_captureState];
    for (int g = 0; g < kGroups; ++g) {
        const kvStatisticDataList* list = _groupStatisticList[g];
        for (int i = 0; list && i < list->getCount(); ++i) {
            const kvStatisticData& data = list->data()[i];
            const int slot = int(_offsets[g]) + data._enum;
            // Ids outside the group's slots would land in another group's.
            if (data._value && data._enum >= 0 && unsigned(data._enum) < _slots[g] && slot < _maxIndex)
                target->set(slot, *data._value);
        }
    }
    _captureState ^= 1u;
    if (_frameCountCapability)
        _lastCachedFrameCount = float(getStatistic(KV_STATISTIC_GROUP_GFX, kFrameCounterId));
    if (_lastCachedFrameCount <= 0)
        _lastCachedFrameCount = 30;
}

void kvStatisticContext::getCurrentTime(long long& out) const {
    if (kvTimer::_GlobalTimer) {
        out = kvTimer::_GlobalTimer->getTimeAsLong();
        return;
    }
    timeval tv;
    gettimeofday(&tv, nullptr);
    out = (long long)tv.tv_sec * 1000000000LL + (long long)tv.tv_usec * 1000LL;
}

} // namespace Zuz::Core
