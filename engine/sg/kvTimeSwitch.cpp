#include "engine/sg/kvTimeSwitch.h"

#include <cmath>

#include "engine/attrs/kvAttrFields.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"

namespace Zuz::Sg {

using namespace Core;

KV_IMPLEMENT_CLASS(kvSpecialDoubleList, kvDoubleList)
KV_NO_FIELDS(kvSpecialDoubleList)

KV_IMPLEMENT_CLASS(kvTimeSwitch, kvGroup)
KV_FIELDS(kvTimeSwitch)
KV_OBJECT_FIELD(_timeList, kvSpecialDoubleList)->_construct = true;
KV_FIELD(_startTime, kvDoubleMetaField)->setDefault(-1.0);
Gfx::Fields::enumOf(KV_FIELD(_playMode, kvEnumMetaField), &kvTimeSwitch::getPLAY_MODEMetaEnum, REPEAT);
KV_FIELDS_END

kvMetaEnum* kvTimeSwitch::getPLAY_MODEMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"REPEAT", "CLAMP", "BOUNCE"};
    static const int values[] = {0, 1, 2};
    return kvLazyMetaEnum(&meta, "PLAY_MODE", names, values, 3);
}

int kvTimeSwitch::insertionPosition(const double* s, int n, double v) {
    if (n <= 0)
        return 0;
    int lo = 0;
    int hi = n - 1;
    while (n > 1 && lo < hi) {
        const int mid = (lo + hi) / 2;
        if (v > s[mid])
            lo = mid + 1;
        else if (v < s[mid])
            hi = mid - 1;
        else
            return mid;
    }
    // hi may have passed below lo; lo stays a valid index.
    return lo + (v > s[lo] ? 1 : 0);
}

bool kvTimeSwitch::appendChild(kvNode* child, double time) {
    if (!child || !_timeList)
        return false;
    const int at = insertionPosition(_timeList->data(), _timeList->getCount(), time);
    if (at > getChildCount())
        return false; // a list longer than the children (from a file) has no slot here
    if (!insertChild(at, child))
        return false;
    _timeList->insert(at, 1, &time, unsigned(sizeof time));
    return true;
}

kvNode* kvTimeSwitch::getNode(double t) {
    if (_startTime < 0)
        _startTime = t;
    if (getChildCount() == 0 || !_timeList || _timeList->getCount() == 0)
        return nullptr;
    const double* times = _timeList->data();
    const int n = _timeList->getCount();
    const double e = std::max(t - _startTime, 0.0);
    const double period = times[n - 1];
    double phase = e;
    // A period that is not positive has no cycles: the elapsed time is the phase.
    if (period > 0 && std::isfinite(period) && std::isfinite(e)) {
        const double cycles = std::floor(e / period);
        phase = period * (e / period - cycles);
        if (_playMode == CLAMP)
            phase = cycles <= 0 ? e : period;
        else if (_playMode == BOUNCE && std::fmod(cycles, 2.0) != 0)
            phase = period - phase;
    }
    const int i = insertionPosition(times, n, phase);
    return getChild(i); // null when i is not below the child count
}

} // namespace Zuz::Sg
