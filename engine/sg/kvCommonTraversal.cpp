#include "engine/sg/kvCommonTraversal.h"

#include <cmath>
#include <cstring>

#include "engine/attrs/kvAttrDefaultManager.h"
#include "engine/attrs/kvAttrFields.h"
#include "engine/attrs/kvPatchAttr.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/attrs/kvVertexBlendAttrs.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/core/sys/kvTimer.h"
#include "engine/gfx/kvCapabilityManager.h"
#include "engine/gfx/kvVisualContext.h"
#include "engine/math/kvMathMetaField.h"
#include "engine/math/kvMathResult.h"
#include "engine/sg/kvTransform.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Attrs;
using namespace Attrs::Fields;
using Math::kvMatrix44f;

kvTraversalFunctionList* kvCommonTraversal::travProcs = nullptr;

KV_IMPLEMENT_CLASS_EX(kvCommonTraversal, kvTraversal, false, &kvCommonTraversal::userRegister, nullptr)
KV_FIELDS(kvCommonTraversal)
constructed(KV_OBJECT_FIELD(_attrStack, kvAttrStackManager));
constructed(KV_OBJECT_FIELD(_transformStack, kvTransformStack));
runTimeShared(KV_OBJECT_FIELD(_vc, Gfx::kvVisualContext));
KV_OBJECT_FIELD(_capabilityManager, Gfx::kvCapabilityManager);
KV_OBJECT_FIELD(_defaultManager, kvAttrDefaultManager);
constructed(KV_OBJECT_FIELD(_flushedAttrs, kvNonRefCountedAttrList));
constructed(KV_OBJECT_FIELD(_sorter, kvSorter));
constructed(KV_OBJECT_FIELD(_matrixPool, kvModelViewMatrixAttrPool));
constructed(KV_OBJECT_FIELD(_timePool, kvTimeAttrPool));
constructed(KV_OBJECT_FIELD(_blendMatrixPool, kvVertexBlendMatrixAttrPool));
constructed(KV_OBJECT_FIELD(_texMatPool, kvTextureMatrixAttrPool));
constructed(KV_OBJECT_FIELD(_vertexBlendMatListPool, kvVertexBlendMatrixListAttrPool));
constructed(KV_OBJECT_FIELD(_matrixObjectPool, kvMatrixObjectPool));
constructed(KV_OBJECT_FIELD(_projectionMatrixPool, kvProjectionMatrixAttrPool));
withDefault(KV_FIELD(_viewMat, Math::kvMatrix44fMetaField), kvMatrix44f::identityMatrix);
withDefault(KV_FIELD(_viewMatInv, Math::kvMatrix44fMetaField), kvMatrix44f::identityMatrix);
KV_FIELD(_modeMask, kvIntMetaField);
constructed(KV_OBJECT_FIELD(_matrixOptimization, kvMatrixOptStateAttr));
constructed(KV_OBJECT_FIELD(_normalizeNormalsEnable, kvNormalizeNormalsStateAttr));
constructed(KV_OBJECT_FIELD(_timeStack, Utils::kvLongStack));
notSaved(constructed(KV_OBJECT_FIELD(_matrixObjectList, Utils::kvNonRefCountedMatrixObjectList)));
notSaved(withDefault(KV_FIELD(_timeLongBuf, kvLongMetaField), int64_t(-1)));
notSaved(KV_FIELD(_timeBuffered, kvBoolMetaField));
notSaved(constructed(KV_OBJECT_FIELD(_boneMatrixPaletteList, kvPointerList)));
notSaved(constructed(KV_OBJECT_FIELD(_blendMatrixPaletteList, kvPointerList)));
notSaved(constructed(KV_OBJECT_FIELD(_blendMatrixPaletteLengths, kvIntList)));
notSaved(constructed(KV_OBJECT_FIELD(_segmentOverrideNames, kvStringObjList)));
notSaved(constructed(KV_OBJECT_FIELD(_segmentOverrideStacks, kvNodeListList)));
notSaved(constructed(KV_OBJECT_FIELD(_blendMatricesAttrPool, kvBlendMatricesAttrPool)));
withDefault(KV_FIELD(_projMat, Math::kvMatrix44fMetaField), kvMatrix44f::identityMatrix);
constructed(KV_OBJECT_FIELD(_defaultTimeAttr, kvTimeAttr));
notSaved(KV_FIELD(_jointChainCount, kvIntMetaField));
notSaved(withDefault(KV_FIELD(_jointMvmBase, Math::kvMatrix44fMetaField), kvMatrix44f::identityMatrix));
notSaved(withDefault(KV_FIELD(_jointMvmInverseBase, Math::kvMatrix44fMetaField),
                     kvMatrix44f::identityMatrix));
notSaved(KV_FIELD(_jointGraphRootTraversed, kvBoolMetaField));
kvMetaObject::registerClassDestructor(&kvCommonTraversal::userUnregister);
KV_FIELDS_END

kvMetaEnum* kvCommonTraversal::getCOMMON_TRAVERSAL_FLAGMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {
        "START_BIT",        "TEX0",   "TEX1", "TEX2", "TEX3", "TEX4", "TEX5", "TEX6", "TEX7", "ALL_TEX",
        "TIME_UPDATE_ONLY", "END_BIT"};
    static const int values[] = {0, 1, 2, 4, 8, 16, 32, 64, 128, 255, 256, 8};
    return kvLazyMetaEnum(&meta, "COMMON_TRAVERSAL_FLAG", names, values, 12);
}

void kvCommonTraversal::userRegister() {
    if (!travProcs)
        travProcs = kvTraversalFunctionList::_instantiate(kvCoreHeap::poolByHandle(kKVMemoryPoolStatic));
    kvAttr::arkRegister();
    kvTextureBindAttr::arkRegister();
    kvModelViewMatrixAttr::arkRegister();
    kvVertexBlendMatrixAttr::arkRegister();
    kvTextureMatrixAttr::arkRegister();
    kvVertexBlendStateAttr::arkRegister();
    kvVertexBlendMatrixListAttr::arkRegister();
    kvVertexPipelineModeAttr::arkRegister();
    kvMetaObject::registerClassRegistrationCallback(&kvCommonTraversal::registerClass);
}

void kvCommonTraversal::userUnregister() {
    if (travProcs)
        travProcs->release();
    travProcs = nullptr;
}

void kvCommonTraversal::registerClass(kvMetaObject* type) {
    _registerClass(travProcs, type);
}

void kvCommonTraversal::_registerClass(kvTraversalFunctionList* table, kvMetaObject* type) {
    kvTraversal::_registerClass(table, type);
    if (!table || !type || !type->isOfType(kvNode::getClassTypeLazy()))
        return;
    int count = 0;
    const kvCommonTraversalRow* rows = kvCommonTraversalRows(count);
    for (int i = 0; i < count; ++i) {
        kvMetaObject* rowType = rows[i].type();
        if (rowType && type->isOfType(rowType)) {
            _setFunction(table, type, rows[i].handler);
            return;
        }
    }
}

void kvCommonTraversal::userInstantiate(bool bootstrap) {
    kvTraversal::userInstantiate(bootstrap);
    if (bootstrap)
        return;
    kvSmartPointerAssign(_travProcs, travProcs);
    _matrixOptimization->setState(false);
    _normalizeNormalsEnable->_enabled = true;
}

// ---- context and managers -------------------------------------------------

void kvCommonTraversal::setVisualContext(Gfx::kvVisualContext* vc) {
    kvSmartPointerAssign(_vc, vc);
    if (vc) {
        bool made = false;
        if (!_defaultManager) {
            kvSmartPointer<kvVisualContextAttrDefaultManager> m;
            m.adopt(kvVisualContextAttrDefaultManager::_instantiate(getMemoryPool()));
            kvSmartPointerAssign(m->_visualContext, vc);
            kvSmartPointerAssign(_defaultManager, static_cast<kvAttrDefaultManager*>(m.get()));
            made = true;
        }
        if (!_capabilityManager) {
            kvSmartPointer<Gfx::kvVisualContextCapabilityManager> c;
            c.adopt(Gfx::kvVisualContextCapabilityManager::_instantiate(getMemoryPool()));
            c->setVisualContext(vc);
            kvSmartPointerAssign(_capabilityManager, static_cast<Gfx::kvCapabilityManager*>(c.get()));
            made = true;
        }
        if (!made)
            return;
        setup(_defaultManager, _capabilityManager);
        return;
    }
    kvSmartPointer<kvGenericAttrDefaultManager> m;
    m.adopt(kvGenericAttrDefaultManager::_instantiate(getMemoryPool()));
    kvSmartPointer<Gfx::kvGenericCapabilityManager> c;
    c.adopt(Gfx::kvGenericCapabilityManager::_instantiate(getMemoryPool()));
    setup(m.get(), c.get());
}

void kvCommonTraversal::setup(kvAttrDefaultManager* defaults, Gfx::kvCapabilityManager* caps) {
    kvSmartPointerAssign(_defaultManager, defaults);
    kvSmartPointerAssign(_capabilityManager, caps);
    _attrStack->setup(kvAttr::getClassMeta(), defaults, caps);
}

void kvCommonTraversal::setSorter(kvSorter* sorter) {
    kvSmartPointerAssign(_sorter, sorter);
}

kvDisplayListAttr* kvCommonTraversal::getOutput() {
    return _sorter ? _sorter->getOutput(_attrStack) : nullptr;
}

void kvCommonTraversal::reset() {
    if (_sorter && !_sorter->_outputCreated)
        _sorter->closeDisplayList(_attrStack);
    _timeBuffered = false;
    _attrStack->reset();
    if (_sorter)
        _sorter->reset();
    kvRewindPool(_matrixPool);
    kvRewindPool(_blendMatrixPool);
    kvRewindPool(_texMatPool);
    kvRewindPool(_vertexBlendMatListPool);
    kvRewindPool(_blendMatricesAttrPool);
    kvRewindPool(_matrixObjectPool);
    kvRewindPool(_projectionMatrixPool);
    kvRewindPool(_timePool);
    _boneMatrixPaletteList->setCount(0);
    _blendMatrixPaletteList->setCount(0);
    _blendMatrixPaletteLengths->setCount(0);
}

// ---- time -------------------------------------------------------------------

long long kvCommonTraversal::getTimeAsLong() {
    if (_timeStack->getDepth() > 0)
        return _timeStack->top();
    if (!_timeBuffered) {
        if (_userTimeState)
            _timeLongBuf = _timeLong;
        else
            _timeLongBuf = kvTimer::_GlobalTimer ? kvTimer::_GlobalTimer->getTimeAsLong() : 0;
        _timeBuffered = true;
    }
    return _timeLongBuf;
}

void kvCommonTraversal::setTimeAsLong(long long t) {
    if (_timeStack->getDepth() > 0) {
        _timeStack->top() = t;
        return;
    }
    _timeLong = t;
    _timeBuffered = false;
}

void kvCommonTraversal::pushTime(long long t) {
    _timeStack->push(t);
}
void kvCommonTraversal::popTime() {
    _timeStack->pop();
}

// ---- the walk ---------------------------------------------------------------

void kvCommonTraversal::begin(kvNode* root) {
    if (_vc) {
        if (kvAttrStack* s = _attrStack->getStack(kvClearAttr::getClassMeta()); s && s->_default)
            s->_default->synchronizeDefault(_vc);
        if (kvAttrStack* s = _attrStack->getStack(kvProjectionMatrixAttr::getClassMeta()); s && s->_default)
            s->_default->synchronizeDefault(_vc);
    }
    pushMatrix(&_viewMat);
    if (_userTimeState)
        pushTime(_timeLong);
    _defaultTimeAttr->_time = getTimeAsLong();
    _attrStack->pushAttr(_defaultTimeAttr);
    kvTraversal::begin(root);
}

void kvCommonTraversal::end(kvNode* root) {
    _attrStack->popAttr(kvModelViewMatrixAttr::getClassMeta());
    if (_userTimeState)
        popTime();
    _attrStack->popAttr(_defaultTimeAttr);
    kvTraversal::end(root);
}

// ---- matrices ---------------------------------------------------------------

void kvCommonTraversal::setViewMatrix(const kvMatrix44f* m) {
    if (!m)
        return;
    _viewMat = *m;
    kvMatrix44f inverse;
    if (inverse.invert(*m) == Zuz::kSuccess)
        _viewMatInv = inverse;
}

void kvCommonTraversal::setFrustum(float left, float right, float bottom, float top, float nearZ,
                                   float farZ) {
    _projMat.makePerspectiveProjection(left, right, bottom, top, nearZ, farZ);
}

void kvCommonTraversal::setPerspective(float fovX, float fovY, float aspect, float nearZ, float farZ) {
    const float d = 0.017453292f;
    float x, y;
    if (fovX < 0) {
        y = fovY * d;
        x = 2.0f * std::atan(aspect * std::tan(y / 2));
    } else {
        x = fovX * d;
        y = 2.0f * std::atan(std::tan(x / 2) / aspect);
    }
    const float left = -nearZ * std::tan(x / 2);
    const float bottom = -nearZ * std::tan(y / 2);
    _projMat.makePerspectiveProjection(left, -left, bottom, -bottom, nearZ, farZ);
}

kvAttr* kvCommonTraversal::pushMatrix(kvMatrix44f* m) {
    auto* attr = kvTakeFromPool<kvModelViewMatrixAttr>(_matrixPool);
    if (!attr || !m)
        return attr;
    attr->setMatrix(*m);
    _attrStack->pushAttr(attr);
    return attr;
}

void kvCommonTraversal::popMatrix() {
    _attrStack->popAttr(kvModelViewMatrixAttr::getClassMeta());
}
void kvCommonTraversal::popMatrix(kvModelViewMatrixAttr* attr) {
    _attrStack->popAttr(attr);
}

kvAttr* kvCommonTraversal::pushProjectionMatrix(kvMatrix44f* m) {
    auto* attr = kvTakeFromPool<kvProjectionMatrixAttr>(_projectionMatrixPool);
    if (!attr || !m)
        return attr;
    attr->setMatrix(*m);
    _attrStack->pushAttr(attr);
    return attr;
}

void kvCommonTraversal::popProjectionMatrix() {
    _attrStack->popAttr(kvProjectionMatrixAttr::getClassMeta());
}

kvMatrix44f* kvCommonTraversal::topModelViewMatrix() const {
    kvAttrStack* s = _attrStack->getStack(kvModelViewMatrixAttr::getClassMeta());
    kvAttr* top = s ? s->topEntry() : nullptr;
    return top ? &static_cast<kvModelViewMatrixAttr*>(top)->_m : nullptr;
}

// ---- segment overrides ------------------------------------------------------

namespace {

std::string lowered(const char* name) {
    std::string s = name ? name : "";
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

} // namespace

int kvCommonTraversal::findSegmentName(const char* text, bool& found) const {
    int lo = 0, hi = _segmentOverrideNames->getCount();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (std::strcmp(_segmentOverrideNames->get(mid)->get(), text) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    found = lo < _segmentOverrideNames->getCount() &&
            std::strcmp(_segmentOverrideNames->get(lo)->get(), text) == 0;
    return lo;
}

void kvCommonTraversal::pushSegmentOverride(const char* name, kvNode* node) {
    const std::string key = lowered(name);
    bool found = false;
    const int at = findSegmentName(key.c_str(), found);
    if (!found) {
        kvSmartPointer<kvStringObj> text;
        text.adopt(kvStringObj::_instantiate(getMemoryPool()));
        text->set(key.c_str());
        kvSmartPointer<kvNodeList> stack;
        stack.adopt(kvNodeList::_instantiate(getMemoryPool()));
        // Insert at the sorted position in both lists.
        _segmentOverrideNames->append(text.get());
        _segmentOverrideStacks->append(stack.get());
        for (int i = _segmentOverrideNames->getCount() - 1; i > at; --i) {
            _segmentOverrideNames->swap(i, i - 1);
            _segmentOverrideStacks->swap(i, i - 1);
        }
    }
    _segmentOverrideStacks->get(at)->append(node);
}

kvNode* kvCommonTraversal::popSegmentOverride(const char* name) {
    const std::string key = lowered(name);
    bool found = false;
    const int at = findSegmentName(key.c_str(), found);
    if (!found)
        return nullptr;
    kvNodeList* stack = _segmentOverrideStacks->get(at);
    kvNode* node = nullptr;
    if (const int n = stack->getCount(); n > 0) {
        node = stack->get(n - 1);
        stack->remove(n - 1);
    }
    if (stack->getCount() == 0) {
        _segmentOverrideNames->remove(at);
        _segmentOverrideStacks->remove(at);
    }
    return node;
}

kvNode* kvCommonTraversal::getSegmentOverride(const char* name) const {
    if (!name || !*name)
        return nullptr;
    const std::string key = lowered(name);
    bool found = false;
    const int at = findSegmentName(key.c_str(), found);
    if (!found)
        return nullptr;
    kvNodeList* stack = _segmentOverrideStacks->get(at);
    return stack->getCount() > 0 ? stack->get(stack->getCount() - 1) : nullptr;
}

int kvCommonTraversal::getSegmentOverrideCount(const char* name) const {
    if (!name || !*name)
        return 0;
    const std::string key = lowered(name);
    bool found = false;
    const int at = findSegmentName(key.c_str(), found);
    return found ? _segmentOverrideStacks->get(at)->getCount() : 0;
}

} // namespace Zuz::Sg
