#include "engine/sg/kvAttrStackManager.h"

#include <algorithm>
#include <vector>

#include "engine/attrs/kvAttrDefaultManager.h"
#include "engine/attrs/kvAttrFields.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvCapabilityManager.h"
#include "engine/sg/kvSgLibrary.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Attrs;
using namespace Attrs::Fields;

KV_IMPLEMENT_CLASS(kvAttrStack, Utils::kvNonRefCountedObjectStack)
KV_FIELDS(kvAttrStack)
KV_OBJECT_FIELD(_default, kvAttr);
KV_FIELD(_cachedOverride, kvIntMetaField)->setDefault(int32_t(-1));
KV_FIELD(_popProc, kvRawRefMetaField);
KV_FIELD(_hasChangedFromLastIncrementalFlush, kvBoolMetaField);
KV_FIELD(_lastIncrementalFlushedAttr, kvRawRefMetaField);
KV_FIELD(_hasChangedFromRoot, kvBoolMetaField);
KV_FIELD(_lastFlushedAttr, kvRawRefMetaField);
KV_FIELD(_cachedRenderPackage, kvRawRefMetaField);
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvAttrStackList, kvObjectList, kvAttrStack)
KV_IMPLEMENT_OBJECT_LIST(kvNonRefCountedAttrStackManagerList, kvNonRefCountedObjectList, kvAttrStackManager)

KV_IMPLEMENT_CLASS(kvAttrStackManagerPopFunctionList, kvPointerList)
KV_NO_FIELDS(kvAttrStackManagerPopFunctionList)

#define KV_IMPLEMENT_ATTR_POOL(Name)                                                                         \
    KV_IMPLEMENT_CLASS(Name, kvObjectPool)                                                                   \
    KV_NO_FIELDS(Name)
KV_IMPLEMENT_ATTR_POOL(kvLightStateAttrPool)
KV_IMPLEMENT_ATTR_POOL(kvModelViewMatrixAttrPool)
KV_IMPLEMENT_ATTR_POOL(kvTimeAttrPool)
KV_IMPLEMENT_ATTR_POOL(kvProjectionMatrixAttrPool)
KV_IMPLEMENT_ATTR_POOL(kvVertexBlendMatrixAttrPool)
KV_IMPLEMENT_ATTR_POOL(kvVertexBlendMatrixListAttrPool)
KV_IMPLEMENT_ATTR_POOL(kvMatrixObjectPool)
KV_IMPLEMENT_ATTR_POOL(kvTextureMatrixAttrPool)
KV_IMPLEMENT_ATTR_POOL(kvBlendMatricesAttrPool)
#undef KV_IMPLEMENT_ATTR_POOL

KV_IMPLEMENT_CLASS_EX(kvAttrStackManager, kvObject, false, &kvAttrStackManager::userRegister, nullptr)
KV_FIELDS(kvAttrStackManager)
KV_FIELD(_numAttrStacks, kvIntMetaField);
constructed(KV_OBJECT_FIELD(_attrStacks, kvAttrStackList));
constructed(KV_OBJECT_FIELD(_attrDefaults, kvAttrList));
constructed(KV_OBJECT_FIELD(_attrIncrementalUpdateList, kvIntList));
constructed(KV_OBJECT_FIELD(_attrRootUpdateList, kvIntList));
constructed(KV_OBJECT_FIELD(_nextAttrUpdateList, kvIntList));
constructed(KV_OBJECT_FIELD(_lightAttrAddrs, kvNonRefCountedAttrList));
constructed(KV_OBJECT_FIELD(_lightAttrStackAddrs, kvIntList));
constructed(KV_OBJECT_FIELD(_updateLightAttrs, kvNonRefCountedAttrList));
KV_FIELD(_popProcData, kvRawRefMetaField);
KV_OBJECT_FIELD(_capabilityManager, Gfx::kvCapabilityManager);
KV_OBJECT_FIELD(_defaultManager, kvAttrDefaultManager);
KV_FIELD(_simpleLightMgr, kvBoolMetaField);
constructed(KV_OBJECT_FIELD(_lightDisableAttrPool, kvLightStateAttrPool));
KV_FIELD(_stackChanged, kvBoolMetaField);
blockOf(KV_FIELD(_attrStackIndexTable, kvMemoryRefMetaField), kvIntMetaField::getMetaField());
KV_FIELD(_attrStackIndexTableSize, kvIntMetaField);
kvMetaObject::registerClassDestructor(&kvAttrStackManager::userUnregister);
KV_FIELDS_END

namespace {

// Every concrete attribute class known so far, in registration order.
std::vector<kvMetaObject*>* gAttrClasses = nullptr;
// Every live manager; each gets the stacks of classes registered later.
kvNonRefCountedAttrStackManagerList* gManagers = nullptr;

} // namespace

void kvAttrStack::customReset() {
    setCount(0);
    _cachedOverride = -1;
    _hasChangedFromLastIncrementalFlush = false;
    _hasChangedFromRoot = false;
    _cachedRenderPackage = nullptr;
    _lastIncrementalFlushedAttr = _default;
}

void kvAttrStackManager::userRegister() {
    // The callback also runs for every class registered before it.
    kvMetaObject::registerClassRegistrationCallback(&kvAttrStackManager::registerClass);
}

void kvAttrStackManager::userUnregister() {
    delete gAttrClasses;
    gAttrClasses = nullptr;
}

void kvAttrStackManager::registerClass(kvMetaObject* type) {
    kvMetaObject* attrMeta = kvAttr::getClassMeta();
    if (!type || !attrMeta || !type->isOfType(attrMeta) || type->_abstractState)
        return;
    if (!gAttrClasses)
        gAttrClasses = new std::vector<kvMetaObject*>();
    if (std::find(gAttrClasses->begin(), gAttrClasses->end(), type) != gAttrClasses->end())
        return;
    gAttrClasses->push_back(type);
    if (gManagers)
        for (int i = 0; i < gManagers->getCount(); ++i)
            gManagers->get(i)->registerAttribute(type);
}

void kvAttrStackManager::userInstantiate(bool bootstrap) {
    kvObject::userInstantiate(bootstrap);
    if (bootstrap)
        return;
    if (!gManagers)
        gManagers = kvNonRefCountedAttrStackManagerList::_instantiate(
            kvCoreHeap::poolByHandle(kKVMemoryPoolAttribute));
    gManagers->append(this);
    bool simple = false;
    if (kvRegistry* registry = kvRegistry::getMainRegistry())
        registry->getValue(kvRegistry::kSg, "simpleLightManagementState", simple, false, true);
    _simpleLightMgr = simple;
}

void kvAttrStackManager::userRelease() {
    if (gManagers) {
        gManagers->removeByValue(this);
        if (gManagers->getCount() == 0) {
            gManagers->release();
            gManagers = nullptr;
        }
    }
    kvObject::userRelease();
}

void kvAttrStackManager::registerAttribute(kvMetaObject* type) {
    if (!_defaultManager || !_capabilityManager || !type || type->_id < 0)
        return;
    const int id = type->_id;
    if (id >= _attrStackIndexTableSize) {
        const int size = id + 4;
        void* grown = _attrStackIndexTable
                          ? kvCoreHeap::reallocate(kvCoreHeap::containingPool(_attrStackIndexTable),
                                                   _attrStackIndexTable, sizeof(int32_t) * size_t(size))
                          : kvCoreHeap::allocate(getMemoryPool(), sizeof(int32_t) * size_t(size));
        if (!grown)
            return;
        _attrStackIndexTable = static_cast<int32_t*>(grown);
        // Entries of classes not registered yet say "no stacks".
        std::fill(_attrStackIndexTable + _attrStackIndexTableSize, _attrStackIndexTable + size, -1);
        _attrStackIndexTableSize = size;
    }
    int units = kvGetNumUnits(type);
    if (units <= 0) {
        kvSmartPointer<kvAttr> first = _defaultManager->getSharedDefaultAttr(type, 0);
        units = first ? first->getUnitCount(_capabilityManager) : 0;
        if (units <= 0)
            units = 1;
    }
    const int old = _numAttrStacks;
    _attrStacks->setCount(old);
    _attrDefaults->setCount(old);
    _attrStackIndexTable[id] = old;
    for (int u = 0; u < units; ++u) {
        kvSmartPointer<kvAttr> def = _defaultManager->getSharedDefaultAttr(type, u);
        kvAttrStack* stack = kvAttrStack::_instantiate(getMemoryPool());
        kvSmartPointerAssign(stack->_default, def.get());
        stack->_popProc = nullptr;
        stack->_lastIncrementalFlushedAttr = def.get();
        _attrStacks->append(stack);
        stack->release();
        _attrDefaults->append(def.get());
    }
    _numAttrStacks = old + units;
}

void kvAttrStackManager::releaseStacks() {
    _attrStacks->setCount(0);
    _attrDefaults->setCount(0);
    _numAttrStacks = 0;
    _attrIncrementalUpdateList->setCount(0);
    _attrRootUpdateList->setCount(0);
    _nextAttrUpdateList->setCount(0);
    _lightAttrAddrs->setCount(0);
    _lightAttrStackAddrs->setCount(0);
    _updateLightAttrs->setCount(0);
    if (_attrStackIndexTable)
        std::fill(_attrStackIndexTable, _attrStackIndexTable + _attrStackIndexTableSize, -1);
}

void kvAttrStackManager::setup(kvMetaObject*, kvAttrDefaultManager* defaults,
                               Gfx::kvCapabilityManager* caps) {
    kvSmartPointerAssign(_defaultManager, defaults);
    kvSmartPointerAssign(_capabilityManager, caps);
    reset();
    releaseStacks();
    if (gAttrClasses) {
        // A copy: registering a class can register further classes.
        const std::vector<kvMetaObject*> classes = *gAttrClasses;
        for (kvMetaObject* type : classes)
            registerAttribute(type);
    }
}

int kvAttrStackManager::stackIndexOf(kvMetaObject* type, int unit) const {
    if (!type || type->_id < 0 || type->_id >= _attrStackIndexTableSize || !_attrStackIndexTable)
        return -1;
    const int first = _attrStackIndexTable[type->_id];
    if (first < 0 || unit < 0)
        return -1;
    const int index = first + unit;
    if (index >= _numAttrStacks)
        return -1;
    const kvAttr* def = _attrStacks->get(index)->_default;
    if (def && def->getMeta() != type)
        return -1;
    return index;
}

int kvAttrStackManager::stackIndexOf(const kvAttr* attr) const {
    if (!attr || attr->_cachedAttrIndex < 0 || attr->_cachedAttrIndex >= _attrStackIndexTableSize ||
        !_attrStackIndexTable)
        return -1;
    const int first = _attrStackIndexTable[attr->_cachedAttrIndex];
    if (first < 0 || attr->_cachedUnitID < 0)
        return -1;
    const int index = first + attr->_cachedUnitID;
    if (index >= _numAttrStacks)
        return -1;
    // A unit beyond its class's stacks would land on another class's stack.
    const kvAttr* def = _attrStacks->get(index)->_default;
    if (def && def->_cachedAttrIndex != attr->_cachedAttrIndex)
        return -1;
    return index;
}

void kvAttrStackManager::updateAttrUpdateList(kvAttrStack* stack, int stackIndex) {
    if (!stack)
        return;
    if (!stack->_hasChangedFromLastIncrementalFlush) {
        _attrIncrementalUpdateList->append(stackIndex);
        stack->_hasChangedFromLastIncrementalFlush = true;
    }
    if (!stack->_hasChangedFromRoot) {
        _attrRootUpdateList->append(stackIndex);
        stack->_hasChangedFromRoot = true;
    }
    _stackChanged = true;
}

void kvAttrStackManager::pushAttr(const kvAttr* attr) {
    pushAttr(attr, stackIndexOf(attr));
}

void kvAttrStackManager::pushAttr(const kvAttr* attr, int stackIndex) {
    kvAttrStack* stack = getStack(stackIndex);
    if (!stack || !attr)
        return;
    stack->push(const_cast<kvAttr*>(attr));
    updateAttrUpdateList(stack, stackIndex);
}

void kvAttrStackManager::popAt(int stackIndex) {
    kvAttrStack* stack = getStack(stackIndex);
    if (!stack || stack->getDepth() == 0)
        return;
    if (stack->_popProc)
        reinterpret_cast<kvAttrStackPopFunction>(stack->_popProc)(stack->topEntry(), _popProcData);
    stack->pop();
    updateAttrUpdateList(stack, stackIndex);
}

void kvAttrStackManager::popAttr(const kvAttr* attr) {
    popAt(stackIndexOf(attr));
}
void kvAttrStackManager::popAttr(const kvAttr*, int stackIndex) {
    popAt(stackIndex);
}
void kvAttrStackManager::popAttr(kvMetaObject* type) {
    popAt(stackIndexOf(type, 0));
}
void kvAttrStackManager::popAttr(kvMetaObject* type, int unit) {
    popAt(stackIndexOf(type, unit));
}

void kvAttrStackManager::pushOverride(const kvAttr* attr) {
    const int index = stackIndexOf(attr);
    kvAttrStack* stack = getStack(index);
    if (!stack || !attr)
        return;
    if (stack->_cachedOverride == -1)
        stack->_cachedOverride = stack->getDepth();
    pushAttr(attr, index);
}

void kvAttrStackManager::popOverrideAt(const kvAttr* attr, int stackIndex) {
    kvAttrStack* stack = getStack(stackIndex);
    if (!stack || stack->getDepth() == 0)
        return;
    if (stack->_popProc && stack->topEntry() == attr)
        reinterpret_cast<kvAttrStackPopFunction>(stack->_popProc)(stack->topEntry(), _popProcData);
    stack->pop();
    if (stack->getDepth() == stack->_cachedOverride)
        stack->_cachedOverride = -1;
    updateAttrUpdateList(stack, stackIndex);
}

void kvAttrStackManager::popOverride(const kvAttr* attr) {
    popOverrideAt(attr, stackIndexOf(attr));
}

void kvAttrStackManager::setPopFunction(kvMetaObject* type, kvAttrStackPopFunction fn, int unit) {
    if (kvAttrStack* stack = getStack(type, unit))
        stack->_popProc = reinterpret_cast<void*>(fn);
}

int kvAttrStackManager::findLight(const kvLightAttr* light, bool& found) const {
    // Lower bound by address over the sorted light list.
    int lo = 0;
    int hi = _lightAttrAddrs->getCount();
    const auto key = reinterpret_cast<uintptr_t>(light);
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (reinterpret_cast<uintptr_t>(_lightAttrAddrs->get(mid)) < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    found = lo < _lightAttrAddrs->getCount() && _lightAttrAddrs->get(lo) == light;
    return lo;
}

int kvAttrStackManager::getLightUnit(const kvLightAttr* light) const {
    if (!light)
        return -1;
    bool found = false;
    const int at = findLight(light, found);
    return found ? (*_lightAttrStackAddrs)[at] : -1;
}

void kvAttrStackManager::pushLightState(kvLightStateAttr* attr, bool override) {
    if (!attr || !attr->_light)
        return;
    if (_simpleLightMgr) {
        _updateLightAttrs->append(attr);
        return;
    }
    bool found = false;
    const int at = findLight(attr->_light, found);
    int unit;
    if (found) {
        unit = (*_lightAttrStackAddrs)[at];
    } else {
        const int count = _lightAttrAddrs->getCount();
        if (count >= getSgMaxLightStateCount())
            return;
        const int index = stackIndexOf(kvLightStateAttr::getClassMeta(), count);
        kvAttrStack* stack = getStack(index);
        if (!stack)
            return;
        unit = count;
        // Insert at the sorted position in both parallel lists.
        _lightAttrAddrs->append(nullptr);
        _lightAttrStackAddrs->append(0);
        for (int i = count; i > at; --i) {
            _lightAttrAddrs->data()[i] = _lightAttrAddrs->data()[i - 1];
            (*_lightAttrStackAddrs)[i] = (*_lightAttrStackAddrs)[i - 1];
        }
        _lightAttrAddrs->data()[at] = attr->_light;
        (*_lightAttrStackAddrs)[at] = unit;
        if (auto* def = static_cast<kvLightStateAttr*>(stack->_default)) {
            kvSmartPointerAssign(def->_light, attr->_light);
            def->setState(false);
        }
    }
    const int index = stackIndexOf(kvLightStateAttr::getClassMeta(), unit);
    kvAttrStack* stack = getStack(index);
    if (!stack)
        return;
    if (override && stack->_cachedOverride == -1)
        stack->_cachedOverride = stack->getDepth();
    pushAttr(attr, index);
}

void kvAttrStackManager::popLightState(kvLightStateAttr* attr, bool override) {
    if (!attr || !attr->_light)
        return;
    if (_simpleLightMgr) {
        auto* off = kvTakeFromPool<kvLightStateAttr>(_lightDisableAttrPool);
        if (!off)
            return;
        kvSmartPointerAssign(off->_light, attr->_light);
        off->setState(!attr->_enabled);
        _updateLightAttrs->append(off);
        return;
    }
    const int unit = getLightUnit(attr->_light);
    if (unit < 0)
        return;
    const int index = stackIndexOf(kvLightStateAttr::getClassMeta(), unit);
    if (override)
        popOverrideAt(attr, index);
    else
        popAt(index);
}

void kvAttrStackManager::flushUpdateAttrsNoReset(kvNonRefCountedAttrList* out) {
    if (_simpleLightMgr) {
        for (int i = 0; i < _updateLightAttrs->getCount(); ++i)
            out->append(_updateLightAttrs->get(i));
        _updateLightAttrs->setCount(0);
    }
    const int n = _attrIncrementalUpdateList->getCount();
    for (int i = 0; i < n; ++i) {
        kvAttrStack* stack = getStack((*_attrIncrementalUpdateList)[i]);
        if (!stack)
            continue;
        stack->_hasChangedFromLastIncrementalFlush = false;
        kvAttr* now = stack->current();
        if (now != stack->_lastIncrementalFlushedAttr) {
            out->append(now);
            stack->_lastIncrementalFlushedAttr = now;
        }
    }
    _attrIncrementalUpdateList->setCount(0);
}

void kvAttrStackManager::flushUpdateAttrs(kvNonRefCountedAttrList* out) {
    out->setCount(0);
    flushUpdateAttrsNoReset(out);
}

void kvAttrStackManager::flushAttrs(kvNonRefCountedAttrList* out) {
    out->setCount(0);
    _nextAttrUpdateList->setCount(0);
    const int n = _attrRootUpdateList->getCount();
    for (int i = 0; i < n; ++i) {
        const int index = (*_attrRootUpdateList)[i];
        kvAttrStack* stack = getStack(index);
        if (!stack)
            continue;
        kvAttr* now = stack->current();
        if (now == stack->_default) {
            stack->_hasChangedFromRoot = false;
        } else {
            _nextAttrUpdateList->append(index);
            out->append(now);
        }
    }
    std::swap(_attrRootUpdateList, _nextAttrUpdateList);
    _stackChanged = false;
}

void kvAttrStackManager::getTopAttrs(kvAttrList* out) const {
    for (int i = 0; i < _numAttrStacks; ++i)
        out->append(_attrStacks->get(i)->current());
}

bool kvAttrStackManager::getLightState(kvLightAttr* light) const {
    const int unit = getLightUnit(light);
    if (unit < 0)
        return false;
    kvAttrStack* stack = getStack(kvLightStateAttr::getClassMeta(), unit);
    auto* now = stack ? static_cast<kvLightStateAttr*>(stack->current()) : nullptr;
    return now && now->_enabled;
}

void kvAttrStackManager::clearLightHandles() {
    for (int i = 0; i < _lightAttrStackAddrs->getCount(); ++i) {
        kvAttrStack* stack = getStack(kvLightStateAttr::getClassMeta(), (*_lightAttrStackAddrs)[i]);
        if (stack && stack->_default)
            kvSmartPointerAssign(static_cast<kvLightStateAttr*>(stack->_default)->_light,
                                 static_cast<kvLightAttr*>(nullptr));
    }
    _lightAttrAddrs->setCount(0);
    _lightAttrStackAddrs->setCount(0);
}

void kvAttrStackManager::reset() {
    for (int i = 0; i < _numAttrStacks; ++i)
        if (kvAttrStack* stack = _attrStacks->get(i))
            stack->customReset();
    _attrIncrementalUpdateList->setCount(0);
    _attrRootUpdateList->setCount(0);
    clearLightHandles();
    _updateLightAttrs->setCount(0);
    kvRewindPool(_lightDisableAttrPool);
}

} // namespace Zuz::Sg
