#include "engine/sg/kvSwitch.h"

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvSmartPointer.h"

namespace Zuz::Sg {

using namespace Core;

KV_IMPLEMENT_CLASS(kvSwitch, kvGroup)
KV_FIELDS(kvSwitch)
KV_OBJECT_FIELD(_childMask, kvBitMask)->_construct = true;
KV_FIELDS_END

void kvSwitch::matchMaskToChildren() {
    if (_childMask)
        _childMask->setBitCount(uint32_t(getChildCount()));
}

// A mask read from a file may claim more bits than it stores words for, or
// disagree with the children: it is cut to what it holds, then sized to the
// children (bits it lacks start cleared).
void kvSwitch::postFileRead() {
    kvGroup::postFileRead();
    if (!_childMask)
        return;
    const uint64_t stored = uint64_t(_childMask->getCount()) * 32u;
    if (_childMask->_bitCount > stored)
        _childMask->_bitCount = uint32_t(stored);
    matchMaskToChildren();
}

void kvSwitch::setChildMask(kvBitMask* mask) {
    kvSmartPointerAssign(_childMask, mask);
}

void kvSwitch::activateChild(unsigned i) {
    if (_childMask)
        _childMask->setBit(i, true);
}

void kvSwitch::deactivateChild(unsigned i) {
    if (_childMask)
        _childMask->setBit(i, false);
}

void kvSwitch::activateAllChildren() {
    if (_childMask)
        _childMask->setAll();
}

void kvSwitch::deactivateAllChildren() {
    if (_childMask)
        _childMask->clearAll();
}

bool kvSwitch::insertChild(int index, kvNode* child) {
    const bool inserted = kvGroup::insertChild(index, child);
    matchMaskToChildren();
    return inserted;
}

int kvSwitch::appendChild(kvNode* child) {
    const int result = kvGroup::appendChild(child);
    matchMaskToChildren();
    return result;
}

kvNode* kvSwitch::removeChild(int index) {
    kvNode* removed = kvGroup::removeChild(index).get();
    matchMaskToChildren();
    return removed;
}

int kvSwitch::removeChild(kvNode* child) {
    const int index = kvGroup::removeChild(child);
    matchMaskToChildren();
    return index;
}

} // namespace Zuz::Sg
