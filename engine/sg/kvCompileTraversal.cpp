#include "engine/sg/kvCompileTraversal.h"

#include "engine/attrs/kvAttrFields.h"
#include "engine/attrs/kvDisplayListAttr.h"
#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvGeometryAttr2.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvVisualContext.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvBlendMatrixSelect.h"
#include "engine/sg/kvBoundingBoxesMaker.h"
#include "engine/sg/kvCompiledGraph.h"
#include "engine/sg/kvSkin.h"
#include "engine/sg/kvStaticGraph.h"
#include "engine/sg/kvTransformRecorder.h"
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
notSaved(constructed(KV_OBJECT_FIELD(_moList, Utils::kvNonRefCountedMatrixObjectList)));
notSaved(KV_FIELD(_containsShader, kvBoolMetaField));
notSaved(KV_OBJECT_FIELD(_bound, Math::kvAABox));
notSaved(constructed(KV_OBJECT_FIELD(_transformList, kvNonRefCountedTransformList)));
notSaved(KV_FIELD(_isSkin, kvBoolMetaField));
notSaved(constructed(KV_OBJECT_FIELD(_environmentShader2List, kvEnvironmentMapShader2List)));
notSaved(constructed(KV_OBJECT_FIELD(_bmpaList, kvBlendMatrixPaletteAttrList)));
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
    // Geometry and stream geometry are boxed by the bounds maker, made once
    // for the node when it has either.
    kvSmartPointer<kvBoundingBoxesMaker> maker;
    for (int i = 0; i < geometry->getAttrCount(); ++i) {
        kvAttr* a = geometry->getAttr(i);
        const bool plain = a && a->isOfType(kvGeometryAttr::getClassMeta());
        const bool stream = a && a->getMeta() == Attrs::kvGeometryAttr2::getClassMeta();
        if (!plain && !stream)
            continue;
        if (!maker)
            maker.adopt(kvBoundingBoxesMaker::_instantiate(t->getMemoryPool()));
        kvVec3f amin, amax;
        const bool boxed = plain ? maker->computeBound(static_cast<kvGeometryAttr*>(a), &amin, &amax)
                                 : maker->computeBound(static_cast<Attrs::kvGeometryAttr2*>(a), &amin, &amax);
        if (!boxed || amin.x > amax.x)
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
    kvAttrStackManager* stacks = t->_attrStack;
    kvAttrStack* lists = stacks->getStack(kvVertexBlendMatrixListAttr::getClassMeta());
    if (kvAttr* list = lists ? lists->topEntry() : nullptr) {
        // Skinned geometry: an identity model-view entry that no transform feeds, and the
        // blend-matrix list pushed again so that it lands next to the geometry.
        kvModelViewMatrixAttr* identity = kvModelViewMatrixAttr::getIdentityAttr();
        t->_mvmList->append(identity);
        kvSmartPointer<kvCompiledTransform> info;
        info.adopt(kvCompiledTransform::_instantiate(t->getMemoryPool()));
        info->_parentIdx = -2;
        info->_boneIndex = -1;
        info->_isNode = false;
        t->_xformInfoList->append(info.get());
        stacks->pushAttr(identity);
        stacks->pushAttr(list);
        t->_sorter->addGeometry(geometry, stacks, nullptr);
        stacks->popAttr(list);
        stacks->popAttr(identity);
        return KV_TRAVERSAL_CONTINUE;
    }
    auto* blend =
        static_cast<kvVertexBlendStateAttr*>(stacks->getCurrentAttr(kvVertexBlendStateAttr::getClassMeta()));
    if (blend && blend->_enabled && t->_boneMatrixPaletteList->getCount() > 0) {
        // Drawn with the bone palette of the actor the compiled graph ends up in.
        kvModelViewMatrixAttr* mvm = t->appendCompiledTransform(0, -1, false);
        stacks->pushAttr(mvm);
        t->_sorter->addGeometry(geometry, stacks, nullptr);
        stacks->popAttr(mvm);
        return KV_TRAVERSAL_CONTINUE;
    }
    t->_sorter->addGeometry(geometry, stacks, nullptr);
    return KV_TRAVERSAL_CONTINUE;
}

// A bone select draws its children with one matrix of the palette; the
// compiled transform names the palette's bone in its parent index.
KV_TRAVERSAL_RETURN compileBoneSelect(kvTraversal* traversal, kvObject* object) {
    kvCompileTraversal* t = compiling(traversal);
    auto* select = static_cast<kvModelViewMatrixBoneSelect*>(object);
    t->_isSkin = true;
    kvModelViewMatrixAttr* mvm = t->appendCompiledTransform(select->_matrixIndex, 0, true);
    t->_attrStack->pushAttr(mvm);
    const KV_TRAVERSAL_RETURN r = kvTraverseGroup(traversal, object);
    t->_attrStack->popAttr(mvm);
    return passStop(r);
}

// A blend matrix select becomes a palette description the compiled graph
// fills each frame from the actor's blend matrices.
KV_TRAVERSAL_RETURN compileBlendMatrixSelect(kvTraversal* traversal, kvObject* object) {
    kvCompileTraversal* t = compiling(traversal);
    auto* select = static_cast<kvBlendMatrixSelect*>(object);
    t->_isSkin = true;
    kvSmartPointer<kvBlendMatrixPaletteAttr> palette;
    palette.adopt(kvBlendMatrixPaletteAttr::_instantiate(t->getMemoryPool()));
    t->_bmpaList->append(palette.get());
    const int n = select->_blendMatrixIndices ? select->_blendMatrixIndices->getCount() : 0;
    if (!kvSetPaletteIndexCount(palette.get(), n))
        return KV_TRAVERSAL_CONTINUE;
    for (int k = 0; k < n; ++k)
        palette->_matrixIndices[k] = uint32_t((*select->_blendMatrixIndices)[k]);
    t->_attrStack->pushAttr(palette.get());
    const KV_TRAVERSAL_RETURN r = kvCommonTraverseAttributeSet(traversal, object);
    t->_attrStack->popAttr(palette.get());
    return passStop(r);
}

// Environment-map shaders are compiled in; the compiled graph updates them each draw.
KV_TRAVERSAL_RETURN compileEnvironmentMapShader2(kvTraversal* traversal, kvObject* object) {
    kvCompileTraversal* t = compiling(traversal);
    auto* shader = static_cast<kvEnvironmentMapShader2*>(object);
    t->_environmentShader2List->append(shader);
    shader->shade(t);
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
    {&kvEnvironmentMapShader2::getClassTypeLazy, &compileEnvironmentMapShader2},
    {&byName<kMultiTextureShader>, &compileShader},
    {&byName<kCartoonShader>, &compileShader},
    {&byName<kBumpMapShader>, &compileShader},
    {&byName<kPlanarShadowShader>, &compileShader},
    {&byName<kShader>, &compileShader},
    {&kvGeometry::getClassTypeLazy, &compileGeometry},
    {&kvJoint::getClassTypeLazy, &compileJoint},
    {&kvTransform::getClassTypeLazy, &kvCompileTraverseTransform},
    {&kvCompiledGraph::getClassTypeLazy, &compileNestedGraph},
    {&kvModelViewMatrixBoneSelect::getClassTypeLazy, &compileBoneSelect},
    {&kvBlendMatrixSelect::getClassTypeLazy, &compileBlendMatrixSelect},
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
    _bmpaList->setCount(0);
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
        info->_moIdx = t->_moList->getCount();
        t->_moList->append(joint->_blendingMatrix);
    }
    t->_attrStack->pushAttr(attr);
    kvSmartPointerAssign(transform->_mvm, static_cast<kvVisualAttribute*>(attr));
    const KV_TRAVERSAL_RETURN r = kvTraverseGroup(traversal, object);
    t->_attrStack->popAttr(kvModelViewMatrixAttr::getClassMeta());
    return passStop(r);
}

// ---- recorder binding for static graphs ---------------------------------------

kvStaticGraph* g_configuringStaticGraph = nullptr;
int g_modelViewRecorderCount = 0;
int g_textureRecorderCount = 0;

KV_TRAVERSAL_RETURN kvCompileTraverseTransformRecorder(kvTraversal*, kvObject* object) {
    kvDisplayListAttr* list = g_configuringStaticGraph ? g_configuringStaticGraph->_displayListAttr : nullptr;
    if (!list || !object)
        return KV_TRAVERSAL_CONTINUE;
    const bool compiled = list->_compileState != 0;
    kvMetaObject* type = object->getMeta();
    if (type == kvModelViewTransformRecorder::getClassMeta()) {
        auto* recorder = static_cast<kvModelViewTransformRecorder*>(object);
        if (float* slot =
                list->getMatrixAddress(Gfx::KV_GFX_MATRIX_STACK_MODELVIEW, g_modelViewRecorderCount)) {
            recorder->_pMatrix = reinterpret_cast<kvMatrix44f*>(slot);
            if (compiled)
                kvSmartPointerAssign(recorder->_attr, static_cast<kvModelViewMatrixAttr*>(nullptr));
        }
        ++g_modelViewRecorderCount;
    } else if (type == kvTextureTransformRecorder::getClassMeta()) {
        auto* recorder = static_cast<kvTextureTransformRecorder*>(object);
        if (float* slot =
                list->getMatrixAddress(Gfx::KV_GFX_MATRIX_STACK_TEXTURE_0, g_textureRecorderCount)) {
            recorder->_pMatrix = reinterpret_cast<kvMatrix44f*>(slot);
            if (compiled)
                kvSmartPointerAssign(recorder->_attr, static_cast<kvTextureMatrixAttr*>(nullptr));
        }
        ++g_textureRecorderCount;
    }
    return KV_TRAVERSAL_CONTINUE;
}

bool kvSetPaletteIndexCount(kvBlendMatrixPaletteAttr* palette, int n) {
    if (!palette || n < 0)
        return false;
    if (palette->_capacity < uint32_t(n)) {
        kvCoreHeap::release(palette->_matrixCache);
        kvCoreHeap::release(palette->_matrixIndices);
        palette->_matrixCache = nullptr;
        palette->_matrixIndices = static_cast<uint32_t*>(
            kvCoreHeap::allocateZeroed(palette->getMemoryPool(), size_t(n) * sizeof(uint32_t)));
        palette->_capacity = palette->_matrixIndices ? uint32_t(n) : 0;
        if (!palette->_matrixIndices) {
            palette->_currentMatrixCount = 0;
            return false;
        }
    }
    palette->_currentMatrixCount = uint32_t(n);
    return true;
}

} // namespace Zuz::Sg
