#include "engine/sg/kvCompileTraversal.h"

#include "engine/attrs/kvAttrFields.h"
#include "engine/attrs/kvGeometryAttr.h"
#include "engine/core/kvCoreHeap.h"
#include "engine/core/kvFieldDeclarer.h"
#include "engine/core/kvMetaObject.h"
#include "engine/core/kvRefMetaField.h"
#include "engine/core/kvScalarMetaField.h"
#include "engine/core/kvSmartPointer.h"
#include "engine/core/memory/kvMemoryPoolContext.h"
#include "engine/gfx/kvVisualContext.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvCompiledGraph.h"
#include "engine/sg/kvTransformSource.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Attrs;
using namespace Attrs::Fields;
using Math::kvMatrix44f;
using Math::kvVec3f;

kvTraversalFunctionList* kvCompileTraversal::travProcs = nullptr;

KV_IMPLEMENT_CLASS(kvCompiledTransform, kvObject)
KV_FIELDS(kvCompiledTransform)
notSaved(KV_FIELD(_parentIdx, kvIntMetaField));
notSaved(KV_OBJECT_FIELD(_source, kvTransformSource));
notSaved(withDefault(KV_FIELD(_moIdx, kvIntMetaField), int32_t(-1)));
notSaved(KV_FIELD(_invJoint, kvRawRefMetaField));
notSaved(constructed(KV_OBJECT_FIELD(_name, kvStringObj)));
notSaved(withDefault(KV_FIELD(_isNode, kvBoolMetaField), true));
notSaved(KV_FIELD(_isJointChainStart, kvBoolMetaField));
notSaved(KV_FIELD(_boneIndex, kvIntMetaField));
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvCompiledTransformList, kvObjectList, kvCompiledTransform)

KV_IMPLEMENT_CLASS_EX(kvCompileTraversal, kvCommonTraversal, false, &kvCompileTraversal::userRegister,
                      nullptr)
KV_FIELDS(kvCompileTraversal)
notSaved(constructed(KV_OBJECT_FIELD(_mvmList, kvModelViewMatrixAttrList)));
notSaved(constructed(KV_OBJECT_FIELD(_xformInfoList, kvCompiledTransformList)));
notSaved(KV_FIELD(_containsShader, kvBoolMetaField));
notSaved(KV_OBJECT_FIELD(_bound, Math::kvAABox));
notSaved(constructed(KV_OBJECT_FIELD(_transformList, kvNonRefCountedTransformList)));
notSaved(KV_FIELD(_isSkin, kvBoolMetaField));
notSaved(KV_FIELD(_jointBaseMvmIndex, kvIntMetaField));
notSaved(KV_FIELD(_currentBoneIndex, kvIntMetaField));
kvMetaObject::registerClassDestructor(&kvCompileTraversal::userUnregister);
KV_FIELDS_END

namespace {

kvCompileTraversal* compiling(kvTraversal* t) {
    return static_cast<kvCompileTraversal*>(t);
}

KV_TRAVERSAL_RETURN passStop(KV_TRAVERSAL_RETURN r) {
    return r == KV_TRAVERSAL_STOP ? KV_TRAVERSAL_STOP : KV_TRAVERSAL_CONTINUE;
}

// Shader nodes are not compiled: the walk ends and the result is refused.
KV_TRAVERSAL_RETURN compileShader(kvTraversal* traversal, kvObject*) {
    compiling(traversal)->_containsShader = true;
    return KV_TRAVERSAL_STOP;
}

// Actors and segments contribute nothing, not even their bounds.
KV_TRAVERSAL_RETURN compileSkip(kvTraversal*, kvObject*) {
    return KV_TRAVERSAL_CONTINUE;
}

KV_TRAVERSAL_RETURN compileGeometry(kvTraversal* traversal, kvObject* object) {
    kvCompileTraversal* t = compiling(traversal);
    auto* geometry = static_cast<kvGeometry*>(object);
    if (!geometry->_trigger)
        return KV_TRAVERSAL_CONTINUE;
    kvVec3f lo(1e20f, 1e20f, 1e20f), hi(-1e20f, -1e20f, -1e20f);
    bool found = false;
    for (int i = 0; i < geometry->getAttrCount(); ++i) {
        kvAttr* a = geometry->getAttr(i);
        if (!a || !a->isOfType(kvGeometryAttr::getClassMeta()))
            continue;
        kvVec3f amin, amax;
        static_cast<kvGeometryAttr*>(a)->computeBound(&amin, &amax);
        if (amin.x > amax.x)
            continue;
        lo = kvVec3f(std::min(lo.x, amin.x), std::min(lo.y, amin.y), std::min(lo.z, amin.z));
        hi = kvVec3f(std::max(hi.x, amax.x), std::max(hi.y, amax.y), std::max(hi.z, amax.z));
        found = true;
    }
    if (found) {
        if (!t->_bound) {
            auto* box = Math::kvAABox::_instantiate(t->getMemoryPool());
            kvSmartPointerAssign(t->_bound, box);
            box->release();
        }
        t->_bound->extendBy(lo);
        t->_bound->extendBy(hi);
    }
    if (geometry->_flags & kvNode::IS_INVISIBLE)
        return KV_TRAVERSAL_CONTINUE;
    t->_sorter->addGeometry(geometry, t->_attrStack, nullptr);
    return KV_TRAVERSAL_CONTINUE;
}

KV_TRAVERSAL_RETURN compileJoint(kvTraversal* traversal, kvObject* object) {
    kvCompileTraversal* t = compiling(traversal);
    if (t->kvCommonTraversal::_jointChainCount++ == 0) {
        kvAttrStack* mv = t->_attrStack->getStack(kvModelViewMatrixAttr::getClassMeta());
        t->_jointBaseMvmIndex = mv ? t->indexOfMvm(mv->topEntry()) : -1;
    }
    const KV_TRAVERSAL_RETURN r = kvCompileTraverseTransform(traversal, object);
    --t->kvCommonTraversal::_jointChainCount;
    return r;
}

// A nested compiled graph is compiled into this one instead.
KV_TRAVERSAL_RETURN compileNestedGraph(kvTraversal* traversal, kvObject* object) {
    auto* graph = static_cast<kvCompiledGraph*>(object);
    if (graph->_compiledList->getCount() > 0)
        graph->reset();
    return passStop(kvTraverseGroup(traversal, object));
}

template <const char* Name> kvMetaObject* byName() {
    return kvMetaObject::findType(Name);
}
constexpr char kProjectiveShadowShader[] = "kvProjectiveShadowShader";
constexpr char kDOFShader[] = "kvDOFShader";
constexpr char kMultiTextureShader[] = "kvMultiTextureShader";
constexpr char kCartoonShader[] = "kvCartoonShader";
constexpr char kBumpMapShader[] = "kvBumpMapShader";
constexpr char kPlanarShadowShader[] = "kvPlanarShadowShader";
constexpr char kShader[] = "kvShader";
constexpr char kActor[] = "kvActor";
constexpr char kSegment[] = "kvSegment";

const kvCommonTraversalRow kRows[] = {
    {&byName<kProjectiveShadowShader>, &compileShader},
    {&byName<kDOFShader>, &compileShader},
    {&byName<kMultiTextureShader>, &compileShader},
    {&byName<kCartoonShader>, &compileShader},
    {&byName<kBumpMapShader>, &compileShader},
    {&byName<kPlanarShadowShader>, &compileShader},
    {&byName<kShader>, &compileShader},
    {&kvGeometry::getClassTypeLazy, &compileGeometry},
    {&kvJoint::getClassTypeLazy, &compileJoint},
    {&kvTransform::getClassTypeLazy, &kvCompileTraverseTransform},
    {&kvCompiledGraph::getClassTypeLazy, &compileNestedGraph},
    {&byName<kActor>, &compileSkip},
    {&byName<kSegment>, &compileSkip},
};

} // namespace

void kvCompileTraversal::userRegister() {
    if (!travProcs)
        travProcs = kvTraversalFunctionList::_instantiate(kvCoreHeap::poolByHandle(kKVMemoryPoolStatic));
    kvMetaObject::registerClassRegistrationCallback(&kvCompileTraversal::registerClass);
}

void kvCompileTraversal::userUnregister() {
    if (travProcs)
        travProcs->release();
    travProcs = nullptr;
}

void kvCompileTraversal::registerClass(kvMetaObject* type) {
    _registerClass(travProcs, type);
}

void kvCompileTraversal::_registerClass(kvTraversalFunctionList* table, kvMetaObject* type) {
    kvCommonTraversal::_registerClass(table, type);
    if (!table || !type || !type->isOfType(kvNode::getClassTypeLazy()))
        return;
    for (const kvCommonTraversalRow& row : kRows) {
        kvMetaObject* rowType = row.type();
        if (rowType && type->isOfType(rowType)) {
            _setFunction(table, type, row.handler);
            return;
        }
    }
}

void kvCompileTraversal::userInstantiate(bool bootstrap) {
    kvCommonTraversal::userInstantiate(bootstrap);
    if (!bootstrap)
        kvSmartPointerAssign(_travProcs, travProcs);
}

void kvCompileTraversal::userRelease() {
    kvCommonTraversal::userRelease();
    reset();
}

int kvCompileTraversal::indexOfMvm(const kvAttr* attr) const {
    if (!attr)
        return -1;
    for (int i = 0; i < _mvmList->getCount(); ++i)
        if (_mvmList->get(i) == attr)
            return i;
    return -1;
}

kvModelViewMatrixAttr* kvCompileTraversal::appendCompiledTransform(int parentIdx, int boneIndex,
                                                                   bool isNode) {
    kvSmartPointer<kvModelViewMatrixAttr> mvm;
    mvm.adopt(kvModelViewMatrixAttr::_instantiate(getMemoryPool()));
    kvSmartPointer<kvCompiledTransform> info;
    info.adopt(kvCompiledTransform::_instantiate(getMemoryPool()));
    info->_parentIdx = parentIdx;
    info->_boneIndex = boneIndex;
    info->_isNode = isNode;
    _mvmList->append(mvm.get());
    _xformInfoList->append(info.get());
    return mvm.get();
}

void kvCompileTraversal::begin(kvNode*) {
    if (_vc)
        if (kvAttrStack* s = _attrStack->getStack(kvClearAttr::getClassMeta()); s && s->_default)
            s->_default->synchronizeDefault(_vc);
    kvModelViewMatrixAttr* root = appendCompiledTransform(-1, 0, true);
    _currentBoneIndex = 1;
    setViewMatrix(&kvMatrix44f::identityMatrix);
    root->_m = _viewMat;
    _attrStack->pushAttr(root);
    if (_userTimeState)
        pushTime(_timeLong);
}

void kvCompileTraversal::end(kvNode*) {
    _attrStack->popAttr(kvModelViewMatrixAttr::getClassMeta());
    if (_sorter)
        _sorter->closeDisplayList(_attrStack);
    if (_userTimeState)
        popTime();
}

void kvCompileTraversal::reset() {
    _mvmList->setCount(0);
    _xformInfoList->setCount(0);
    _transformList->setCount(0);
    _isSkin = false;
    _containsShader = false;
}

KV_TRAVERSAL_RETURN kvCompileTraverseTransform(kvTraversal* traversal, kvObject* object) {
    kvCompileTraversal* t = compiling(traversal);
    auto* transform = static_cast<kvTransform*>(object);
    if (transform->_target != kvTransform::MODEL_VIEW_MATRIX) {
        // Every other target is taken as a vertex-blend unit, as the render walk's transform handler does.
        kvMatrix44f* m = combineTransformMatrix(transform, t);
        if (!m)
            return passStop(kvTraverseGroup(traversal, object));
        return finishTransformTraversal(m, transform, t);
    }
    transform->update(t->getTimeAsLong());
    kvAttrStack* mv = t->_attrStack->getStack(kvModelViewMatrixAttr::getClassMeta());
    const int parent = mv ? t->indexOfMvm(mv->topEntry()) : -1;
    kvModelViewMatrixAttr* attr = t->appendCompiledTransform(parent, t->_currentBoneIndex++, true);
    kvCompiledTransform* info = t->_xformInfoList->get(t->_xformInfoList->getCount() - 1);
    t->_transformList->append(transform);
    info->_name->set(transform->nameOrEmpty());
    kvSmartPointerAssign(info->_source, transform->_transformInput);
    if (!transform->_transformInput)
        attr->_m = transform->_m;
    if (transform->isOfType(kvJoint::getClassMeta())) {
        auto* joint = static_cast<kvJoint*>(transform);
        info->_isJointChainStart = t->kvCommonTraversal::_jointChainCount == 1;
        info->_invJoint = &joint->_inverseOriginalTransform;
    }
    t->_attrStack->pushAttr(attr);
    kvSmartPointerAssign(transform->_mvm, static_cast<kvVisualAttribute*>(attr));
    const KV_TRAVERSAL_RETURN r = kvTraverseGroup(traversal, object);
    t->_attrStack->popAttr(kvModelViewMatrixAttr::getClassMeta());
    return passStop(r);
}

} // namespace Zuz::Sg
