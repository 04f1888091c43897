#pragma once

// Node look-ups a model and its clone share: a named node of a type, a switch shown or
// hidden whole, and the box a node's bound holds.

#include "engine/math/kvAABox.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec3f.h"
#include "engine/sg/kvNode.h"
#include "engine/sg/kvSwitch.h"

namespace clModelNodes {

// The first node below root named name and of type meta (any node when meta is null).
inline Zuz::Sg::kvNode* findNamed(Zuz::Sg::kvNode* root, const char* name, Zuz::Core::kvMetaObject* meta) {
    if (!root || !name)
        return nullptr;
    return Zuz::Sg::kvNode::findNamedNodeOfType(root, name, meta ? meta : Zuz::Sg::kvNode::getClassMeta());
}

// Shows (on) or hides every child of sw.
inline void setAllWords(Zuz::Sg::kvSwitch* sw, bool on) {
    if (sw && sw->_childMask) {
        if (on)
            sw->_childMask->setAll();
        else
            sw->_childMask->clearAll();
    }
}

// The corners of node's bound when it is an axis-aligned box; false otherwise.
inline bool boxBound(const Zuz::Sg::kvNode* node, Zuz::Math::kvVec3f& min, Zuz::Math::kvVec3f& max) {
    if (!node || !node->_bound || !node->_bound->isOfType(Zuz::Math::kvAABox::getClassMeta()))
        return false;
    const auto* box = static_cast<const Zuz::Math::kvAABox*>(node->_bound);
    min = box->_min;
    max = box->_max;
    return true;
}

// Moves both corners by m.
inline void transformCorners(Zuz::Math::kvVec3f& min, Zuz::Math::kvVec3f& max,
                             const Zuz::Math::kvMatrix44f& m) {
    Zuz::Math::kvVec3f a;
    Zuz::Math::kvVec3f b;
    a.transformPoint(min, m);
    b.transformPoint(max, m);
    min = a;
    max = b;
}

} // namespace clModelNodes
