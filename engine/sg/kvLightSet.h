#pragma once

// The lights of a scene, and the groups that switch lights on and off for
// their subtree.

#include "engine/attrs/kvLightAttr.h"
#include "engine/sg/kvGroup.h"

namespace Zuz::Sg {

class kvLightSet : public kvNode {
    KV_DECLARE_CLASS(kvLightSet)

public:
    void userInstantiate(bool bootstrap) override;
    void transform(const Math::kvMatrix44f& m) override;
    int getInherantFlags() override { return HAS_LIGHT; }
    void reset() override;

    Attrs::kvLightList* _lights = nullptr;
    KV_FIELD_HANDLES(_lights)
};

class kvLightStateSet : public kvGroup {
    KV_DECLARE_CLASS(kvLightStateSet)

public:
    void reset() override;
    void setLightStateAttrs(Attrs::kvLightStateAttrList* list);

    // The first enabled light of the nearest light-state set from start up
    // through first parents, null when there is none.
    static Attrs::kvLightAttr* findFirstActiveLight(kvNode* start);

    Attrs::kvLightStateAttrList* _lightEnables = nullptr;
    KV_FIELD_HANDLES(_lightEnables)
};

} // namespace Zuz::Sg
