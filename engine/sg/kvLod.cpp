#include "engine/sg/kvLod.h"

#include <cmath>
#include <limits>

#include "engine/attrs/kvAttrFields.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/math/kvMathMetaField.h"

namespace Zuz::Sg {

using namespace Core;
using Attrs::Fields::notSaved;

KV_IMPLEMENT_CLASS(kvLod, kvGroup)
KV_FIELDS(kvLod)
if (auto* ranges = KV_OBJECT_FIELD(_rangeList, kvFloatList)) {
    ranges->_construct = true;
    ranges->_deepCopyMethod = kvMetaField::kCopyByValue;
    ranges->_shallowCopyMethod = kvMetaField::kCopyByValueShallow;
}
notSaved(KV_OBJECT_FIELD(_lastRange, kvNode));
notSaved(KV_FIELD(_lastIndex, kvIntMetaField))->setDefault(-1);
notSaved(KV_FIELD(_lastLower, kvFloatMetaField));
notSaved(KV_FIELD(_lastUpper, kvFloatMetaField));
KV_FIELD(_center, Math::kvVec3fMetaField);
KV_OBJECT_FIELD(_hysteresisList, kvFloatList);
KV_FIELDS_END

int kvLod::getLastSelectedLod() {
    return _lastRange ? _lastIndex : -1;
}

void kvLod::reset() {
    kvSmartPointerAssign(_lastRange, static_cast<kvNode*>(nullptr));
    _lastIndex = -1;
    _lastLower = 0.0f;
    _lastUpper = 0.0f;
}

void kvLod::postFileRead() {
    kvGroup::postFileRead();
    reset();
}

void kvLod::transform(const Math::kvMatrix44f& m) {
    kvGroup::transform(m);
    m.transformPoints(&_center, &_center, 1);
}

kvNode* kvLod::select(float d) {
    if (_lastLower <= d && d < _lastUpper)
        return _lastRange;
    const int n = _rangeList ? _rangeList->getCount() : 0;
    const float* r = n ? _rangeList->data() : nullptr;
    // The remembered index may predate a change of the range list.
    int i = std::min(_lastIndex, n - 1);
    if (d < _lastLower) {
        while (i >= 0 && r[i] > d)
            --i;
    } else {
        ++i;
        while (i + 1 < n && d >= r[i + 1])
            ++i;
        if (i >= n)
            i = n - 1; // no ranges at all
    }
    _lastIndex = i;
    kvNode* selected = nullptr;
    if (i < 0) {
        _lastLower = 0.0f;
    } else {
        _lastLower = r[i];
        selected = getChild(i);
    }
    kvSmartPointerAssign(_lastRange, selected);
    _lastUpper = i + 1 < n ? r[i + 1] : std::numeric_limits<float>::max();
    if (_hysteresisList) {
        const int m = _hysteresisList->getCount();
        const float* h = _hysteresisList->data();
        if (i >= 0 && i < m)
            _lastLower = _lastLower + h[i] * h[i] - 2.0f * h[i] * std::sqrt(_lastLower);
        if (i + 1 < m && i + 1 >= 0)
            _lastUpper = _lastUpper + h[i + 1] * h[i + 1] + 2.0f * h[i + 1] * std::sqrt(_lastUpper);
    }
    return _lastRange;
}

} // namespace Zuz::Sg
