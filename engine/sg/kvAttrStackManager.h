#pragma once

// The attribute stacks of a render walk: one stack per attribute class and
// unit. Nodes push and pop; the stacks never touch the render context, they
// only tell the sorter which attributes are current and which stacks changed
// since the last write (incremental flush) or differ from their defaults
// (full flush).

#include <cstdint>

#include "engine/attrs/kvAttr.h"
#include "engine/attrs/kvLightAttr.h"
#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvObjectPool.h"
#include "engine/utils/kvStacks.h"

namespace Zuz::Attrs {
class kvAttrDefaultManager;
}
namespace Zuz::Gfx {
class kvCapabilityManager;
}

namespace Zuz::Sg {

class kvRenderPackage;
class kvAttrStackManager;

using kvAttrStackPopFunction = void (*)(Attrs::kvAttr* popped, void* data);

class kvAttrStack : public Utils::kvNonRefCountedObjectStack {
    KV_DECLARE_CLASS(kvAttrStack)

public:
    void customReset();

    // The override entry when one is active, else the top, else the default.
    Attrs::kvAttr* current() const {
        if (_cachedOverride >= 0 && _cachedOverride < getDepth())
            return static_cast<Attrs::kvAttr*>((*this)[_cachedOverride]);
        if (getDepth() > 0)
            return static_cast<Attrs::kvAttr*>(top());
        return _default;
    }
    // The top entry by count (overrides ignored), null when empty.
    Attrs::kvAttr* topEntry() const { return getDepth() > 0 ? static_cast<Attrs::kvAttr*>(top()) : nullptr; }

    Attrs::kvAttr* _default = nullptr;
    int32_t _cachedOverride = -1;
    void* _popProc = nullptr;
    bool _hasChangedFromLastIncrementalFlush = false;
    Attrs::kvAttr* _lastIncrementalFlushedAttr = nullptr;
    bool _hasChangedFromRoot = false;
    Attrs::kvAttr* _lastFlushedAttr = nullptr;
    kvRenderPackage* _cachedRenderPackage = nullptr;
    KV_FIELD_HANDLES(_default, _cachedOverride, _popProc, _hasChangedFromLastIncrementalFlush,
                     _lastIncrementalFlushedAttr, _hasChangedFromRoot, _lastFlushedAttr, _cachedRenderPackage)
};

KV_OBJECT_LIST_CLASS(kvAttrStackList, kvAttrStack)
KV_NON_REF_COUNTED_OBJECT_LIST_CLASS(kvNonRefCountedAttrStackManagerList, kvAttrStackManager)

class kvAttrStackManagerPopFunctionList : public Core::kvPointerList {
    KV_DECLARE_CLASS(kvAttrStackManagerPopFunctionList)
};

// Pools of short-lived attributes, rewound once per frame.
#define KV_ATTR_POOL_CLASS(Name)                                                                             \
    class Name : public Core::kvObjectPool {                                                                 \
        KV_DECLARE_CLASS(Name)                                                                               \
    };
KV_ATTR_POOL_CLASS(kvLightStateAttrPool)
KV_ATTR_POOL_CLASS(kvModelViewMatrixAttrPool)
KV_ATTR_POOL_CLASS(kvTimeAttrPool)
KV_ATTR_POOL_CLASS(kvProjectionMatrixAttrPool)
KV_ATTR_POOL_CLASS(kvVertexBlendMatrixAttrPool)
KV_ATTR_POOL_CLASS(kvVertexBlendMatrixListAttrPool)
KV_ATTR_POOL_CLASS(kvMatrixObjectPool)
KV_ATTR_POOL_CLASS(kvTextureMatrixAttrPool)
KV_ATTR_POOL_CLASS(kvBlendMatricesAttrPool)
#undef KV_ATTR_POOL_CLASS

// Takes the next free element of a pool of T, growing the pool when none is left.
template <class T> T* kvTakeFromPool(Core::kvObjectPool* pool) {
    return static_cast<T*>(pool->allocate(T::getClassMetaSafe()));
}
inline void kvRewindPool(Core::kvObjectPool* pool) {
    if (pool)
        pool->_freeIndex = 0;
}

class kvAttrStackManager : public Core::kvObject {
    KV_DECLARE_CLASS(kvAttrStackManager)

public:
    void userInstantiate(bool bootstrap) override;
    void userRelease() override;

    virtual void reset();

    static void registerClass(Core::kvMetaObject* type);
    static void userRegister();
    static void userUnregister();
    void registerAttribute(Core::kvMetaObject* type);
    void setup(Core::kvMetaObject* type, Attrs::kvAttrDefaultManager* defaults,
               Gfx::kvCapabilityManager* caps);

    // Index of attr's stack, -1 when its class has none.
    int stackIndexOf(const Attrs::kvAttr* attr) const;
    // Index of the unit-0 stack of a class, -1 when it has none.
    int stackIndexOf(Core::kvMetaObject* type, int unit = 0) const;
    kvAttrStack* getStack(int index) const {
        return index >= 0 && index < _numAttrStacks ? _attrStacks->get(index) : nullptr;
    }
    kvAttrStack* getStack(Core::kvMetaObject* type, int unit = 0) const {
        return getStack(stackIndexOf(type, unit));
    }
    Attrs::kvAttr* getCurrentAttr(Core::kvMetaObject* type, int unit = 0) const {
        kvAttrStack* s = getStack(type, unit);
        return s ? s->current() : nullptr;
    }

    void pushAttr(const Attrs::kvAttr* attr);
    void pushAttr(const Attrs::kvAttr* attr, int stackIndex);
    void popAttr(const Attrs::kvAttr* attr);
    void popAttr(const Attrs::kvAttr* attr, int stackIndex);
    void popAttr(Core::kvMetaObject* type);
    void popAttr(Core::kvMetaObject* type, int unit);
    void pushOverride(const Attrs::kvAttr* attr);
    void popOverride(const Attrs::kvAttr* attr);
    void setPopFunction(Core::kvMetaObject* type, kvAttrStackPopFunction fn, int unit);
    void setPopFunction(Core::kvMetaObject* type, kvAttrStackPopFunction fn) { setPopFunction(type, fn, 0); }
    void pushLightState(Attrs::kvLightStateAttr* attr, bool override);
    void popLightState(Attrs::kvLightStateAttr* attr, bool override);
    void updateAttrUpdateList(kvAttrStack* stack, int stackIndex);

    void flushUpdateAttrsNoReset(Attrs::kvNonRefCountedAttrList* out);
    void flushUpdateAttrs(Attrs::kvNonRefCountedAttrList* out);
    void flushAttrs(Attrs::kvNonRefCountedAttrList* out);
    void getTopAttrs(Attrs::kvAttrList* out) const;
    bool getLightState(Attrs::kvLightAttr* light) const;
    void clearLightHandles();
    // The light-state unit given to light this frame, -1 when it has none.
    int getLightUnit(const Attrs::kvLightAttr* light) const;

    int32_t _numAttrStacks = 0;
    kvAttrStackList* _attrStacks = nullptr;
    Attrs::kvAttrList* _attrDefaults = nullptr;
    Core::kvIntList* _attrIncrementalUpdateList = nullptr;
    Core::kvIntList* _attrRootUpdateList = nullptr;
    Core::kvIntList* _nextAttrUpdateList = nullptr;
    Attrs::kvNonRefCountedAttrList* _lightAttrAddrs = nullptr;
    Core::kvIntList* _lightAttrStackAddrs = nullptr;
    Attrs::kvNonRefCountedAttrList* _updateLightAttrs = nullptr;
    void* _popProcData = nullptr;
    Gfx::kvCapabilityManager* _capabilityManager = nullptr;
    Attrs::kvAttrDefaultManager* _defaultManager = nullptr;
    bool _simpleLightMgr = false;
    kvLightStateAttrPool* _lightDisableAttrPool = nullptr;
    bool _stackChanged = false;
    int32_t* _attrStackIndexTable = nullptr;
    int32_t _attrStackIndexTableSize = 0;
    KV_FIELD_HANDLES(_numAttrStacks, _attrStacks, _attrDefaults, _attrIncrementalUpdateList,
                     _attrRootUpdateList, _nextAttrUpdateList, _lightAttrAddrs, _lightAttrStackAddrs,
                     _updateLightAttrs, _popProcData, _capabilityManager, _defaultManager, _simpleLightMgr,
                     _lightDisableAttrPool, _stackChanged, _attrStackIndexTable, _attrStackIndexTableSize)

private:
    void popAt(int stackIndex);
    void popOverrideAt(const Attrs::kvAttr* attr, int stackIndex);
    void releaseStacks();
    int findLight(const Attrs::kvLightAttr* light, bool& found) const;
};

} // namespace Zuz::Sg
