#pragma once

// A group that shows one child chosen by the squared distance of its centre
// from the eye, keeping its choice within a band so that it does not flicker
// at a boundary.

#include "engine/core/object/kvDataLists.h"
#include "engine/math/kvVec3f.h"
#include "engine/sg/kvGroup.h"

namespace Zuz::Sg {

class kvLod : public kvGroup {
    KV_DECLARE_CLASS(kvLod)

public:
    void postFileRead() override;
    void transform(const Math::kvMatrix44f& m) override;
    void reset() override;
    bool isChildrenOrdered() const override { return true; }
    virtual int getLastSelectedLod();

    // The child for the squared eye distance d (null when none).
    kvNode* select(float distanceSquared);

    Core::kvFloatList* _rangeList = nullptr;
    kvNode* _lastRange = nullptr;
    int32_t _lastIndex = -1;
    float _lastLower = 0.0f;
    float _lastUpper = 0.0f;
    Math::kvVec3f _center;
    Core::kvFloatList* _hysteresisList = nullptr;
    KV_FIELD_HANDLES(_rangeList, _lastRange, _lastIndex, _lastLower, _lastUpper, _center, _hysteresisList)
};

} // namespace Zuz::Sg
