#pragma once

// A node with an ordered list of children; a child may stand under several
// groups and more than once under one.

#include "engine/core/object/kvSmartPointer.h"
#include "engine/sg/kvNode.h"

namespace Zuz::Sg {

class kvGroup : public kvNode {
    KV_DECLARE_CLASS(kvGroup)

public:
    void userRelease() override;
    void postFileRead() override;
    bool hasChildren() override;
    bool isTransformable() const override;
    void transform(const Math::kvMatrix44f& m) override;

    virtual bool insertChild(int index, kvNode* child);
    virtual bool isChildrenOrdered() const { return false; }

    int appendChild(kvNode* child);
    Core::kvSmartPointer<kvNode> removeChild(int index);
    int removeChild(kvNode* child);
    void removeFlagsUp(unsigned bits);

    int getChildCount() const;
    kvNode* getChild(int i) const;

    kvNodeList* _childList = nullptr;
    KV_FIELD_HANDLES(_childList)

    // Set (never stored) when the group read from a file refused its children: the file that
    // made it is refused as a whole.
    bool _childrenRefused = false;

    // Lets go of every child the list really holds (the scene-file checks use it on a group they refuse).
    void refuseChildren();
};

} // namespace Zuz::Sg
