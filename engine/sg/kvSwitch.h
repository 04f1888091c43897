#pragma once

// A group that shows the children whose bits are set in its mask; bit i
// belongs to the child at index i.

#include "engine/core/object/kvBitMask.h"
#include "engine/sg/kvGroup.h"

namespace Zuz::Sg {

class kvSwitch : public kvGroup {
    KV_DECLARE_CLASS(kvSwitch)

public:
    void postFileRead() override;
    bool insertChild(int index, kvNode* child) override;
    bool isChildrenOrdered() const override { return true; }

    void setChildMask(Core::kvBitMask* mask);
    void activateChild(unsigned i);
    void deactivateChild(unsigned i);
    void activateAllChildren();
    void deactivateAllChildren();
    int appendChild(kvNode* child);
    // The removed node, without a reference: usable only while another
    // holder keeps it.
    kvNode* removeChild(int index);
    int removeChild(kvNode* child);

    Core::kvBitMask* _childMask = nullptr;
    KV_FIELD_HANDLES(_childMask)

private:
    void matchMaskToChildren();
};

} // namespace Zuz::Sg
