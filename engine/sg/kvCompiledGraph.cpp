#include "engine/sg/kvCompiledGraph.h"

#include "engine/attrs/kvAttrFields.h"
#include "engine/attrs/kvVertexBlendAttrs.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/math/kvAABox.h"
#include "engine/sg/kvTransformSource.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Attrs;
using namespace Attrs::Fields;
using Math::kvMatrix44f;

bool kvCompiledGraph::_generateBound = true;

KV_IMPLEMENT_CLASS(kvCompiledGraph, kvGroup)
KV_FIELDS(kvCompiledGraph)
notSaved(constructed(KV_OBJECT_FIELD(_compiledList, kvNonRefCountedAttrList)));
notSaved(constructed(KV_OBJECT_FIELD(_srcMvmAttrIdx, kvIntList)));
notSaved(constructed(KV_OBJECT_FIELD(_destMvmAttrPtr, kvIntList)));
notSaved(constructed(KV_OBJECT_FIELD(_instMvmAttrPtr, kvNonRefCountedAttrList)));
notSaved(constructed(KV_OBJECT_FIELD(_bRecList, kvBlendListRecordList)));
withDefault(KV_FIELD(_priorStateUsage, kvIntMetaField), int32_t(kvCompiledGraph::kUsedAndRestored));
notSaved(constructed(KV_OBJECT_FIELD(_destRestoreAttrPtr, kvIntList)));
notSaved(constructed(KV_OBJECT_FIELD(_restoreAttrs, kvNonRefCountedAttrList)));
notSaved(constructed(KV_OBJECT_FIELD(_dupDefaultAttrs, kvAttrList)));
notSaved(constructed(KV_OBJECT_FIELD(_mvmList, kvModelViewMatrixAttrList)));
notSaved(constructed(KV_OBJECT_FIELD(_xformInfoList, kvCompiledTransformList)));
notSaved(KV_FIELD(_moCount, kvIntMetaField));
notSaved(KV_FIELD(_lastCompileResult, kvIntMetaField));
notSaved(KV_OBJECT_FIELD(_matOptStateAttr, kvMatrixOptStateAttr));
notSaved(constructed(KV_OBJECT_FIELD(_environmentShader2List, kvEnvironmentMapShader2List)));
notSaved(constructed(KV_OBJECT_FIELD(_bRecSlotIdx, kvIntList)));
KV_FIELDS_END

void kvCompiledGraph::userConstruct() {
    kvGroup::userConstruct();
    if (kvRegistry* registry = kvRegistry::getMainRegistry())
        registry->getValue(kvRegistry::kGfx, "generateCompileGraphBounds", _generateBound, _generateBound,
                           true);
}

void kvCompiledGraph::userRelease() {
    freeResources();
    kvGroup::userRelease();
}

void kvCompiledGraph::freeResources() {
    _mvmList->setCount(0);
    _xformInfoList->setCount(0);
    _bRecList->setCount(0);
    _bRecSlotIdx->setCount(0);
    _dupDefaultAttrs->setCount(0);
    _destRestoreAttrPtr->setCount(0);
}

void kvCompiledGraph::reset() {
    freeResources();
    _restoreAttrs->setCount(0);
    _srcMvmAttrIdx->setCount(0);
    _destMvmAttrPtr->setCount(0);
    _instMvmAttrPtr->setCount(0);
    _compiledList->setCount(0);
    _lastCompileResult = kNone;
    _moCount = 0;
}

void kvCompiledGraph::appendDisplayListAttr(kvDisplayListAttr* list) {
    if (!list || !list->_contents)
        return;
    for (int i = 0; i < list->_contents->getCount(); ++i) {
        kvAttr* a = list->_contents->get(i);
        if (a->isOfType(kvDisplayListAttr::getClassMeta()))
            appendDisplayListAttr(static_cast<kvDisplayListAttr*>(a));
        else
            _compiledList->append(a);
    }
}

namespace {

bool isDefault(kvCompileTraversal* t, kvAttr* a) {
    kvAttrList* defaults = t->_attrStack->_attrDefaults;
    for (int i = 0; i < defaults->getCount(); ++i)
        if (defaults->get(i) == a)
            return true;
    return false;
}

} // namespace

void kvCompiledGraph::processDefaultAttrs(kvCompileTraversal* t) {
    kvNonRefCountedAttrList* list = _compiledList;
    if (_priorStateUsage == kNotUsed) {
        for (int i = list->getCount() - 1; i >= 0; --i)
            if (isDefault(t, list->get(i)))
                list->remove(i);
        return;
    }
    if (_priorStateUsage == kUsed)
        while (list->getCount() > 0 && isDefault(t, list->get(list->getCount() - 1)))
            list->remove(list->getCount() - 1);
    for (int i = 0; i < list->getCount(); ++i) {
        kvAttr* d = list->get(i);
        if (!isDefault(t, d))
            continue;
        _destRestoreAttrPtr->append(i);
        kvAttr* copy = nullptr;
        if (!d->isOfType(kvLightStateAttr::getClassMeta()))
            for (int k = 0; k < _dupDefaultAttrs->getCount() && !copy; ++k)
                if (_dupDefaultAttrs->get(k)->isAlikeShallow(d))
                    copy = _dupDefaultAttrs->get(k);
        if (!copy) {
            kvSmartPointer<kvObject> made = d->createCopyRef(kvObject::kShallowCopy);
            if (!made)
                continue;
            copy = static_cast<kvAttr*>(made.get());
            _dupDefaultAttrs->append(copy);
        }
        list->data()[i] = copy;
        _restoreAttrs->append(copy);
    }
}

void kvCompiledGraph::processMvms(kvCompileTraversal* t) {
    for (int j = 0; j < t->_mvmList->getCount(); ++j)
        for (int i = 0; i < _compiledList->getCount(); ++i)
            if (_compiledList->get(i) == t->_mvmList->get(j)) {
                _srcMvmAttrIdx->append(j);
                _destMvmAttrPtr->append(i);
            }
}

kvCompiledGraph::kvCompileError kvCompiledGraph::convertVbmlas(kvCompileTraversal* t) {
    for (int i = 0; i < _compiledList->getCount(); ++i) {
        kvAttr* a = _compiledList->get(i);
        if (a->isOfType(kvVertexBlendMatrixListAttr::getClassMeta())) {
            // A skinning list becomes a palette of indices into the joints' matrix objects.
            auto* list = static_cast<kvVertexBlendMatrixListAttr*>(a);
            kvSmartPointer<kvBlendMatrixPaletteAttr> palette;
            palette.adopt(kvBlendMatrixPaletteAttr::_instantiate(getMemoryPool()));
            const int n = list->_matrixList ? list->_matrixList->getCount() : 0;
            if (!kvSetPaletteIndexCount(palette.get(), n))
                continue;
            for (int k = 0; k < n; ++k) {
                kvObject* bone = list->_matrixList->kvObjectList::get(k);
                int found = 0; // a matrix object no joint holds takes palette entry 0
                for (int m = 0; bone && m < t->_moList->getCount(); ++m)
                    if (t->_moList->get(m) == bone) {
                        found = m;
                        break;
                    }
                palette->_matrixIndices[k] = uint32_t(found);
            }
            appendBlendRecord(palette.get(), i);
            _compiledList->data()[i] = palette.get();
        } else if (a->isOfType(kvBlendMatrixPaletteAttr::getClassMeta())) {
            appendBlendRecord(static_cast<kvBlendMatrixPaletteAttr*>(a), i);
        } else if (a->getMeta() == kvMatrixOptStateAttr::getClassMeta() && _matOptStateAttr) {
            _compiledList->data()[i] = _matOptStateAttr;
        }
    }
    return kNone;
}

void kvCompiledGraph::appendBlendRecord(kvBlendMatrixPaletteAttr* palette, int slot) {
    kvSmartPointer<kvBlendListRecord> record;
    record.adopt(kvBlendListRecord::_instantiate(getMemoryPool()));
    kvSmartPointerAssign(record->_attr, palette);
    _bRecList->append(record.get());
    _bRecSlotIdx->append(slot);
}

kvCompiledGraph::kvCompileError kvCompiledGraph::compile(Gfx::kvVisualContext* vc) {
    if (_compiledList->getCount() > 0)
        reset();
    kvSmartPointer<kvCompileTraversal> t;
    t.adopt(kvCompileTraversal::_instantiate(getMemoryPool()));
    t->setVisualContext(vc);
    kvSmartPointer<kvObject> opt = t->_matrixOptimization->createCopyRef(kvObject::kShallowCopy);
    kvSmartPointerAssign(_matOptStateAttr, static_cast<kvMatrixOptStateAttr*>(opt.get()));
    kvCompileError result = kNone;
    if (getChildCount() == 0) {
        result = kNothingToCompile;
    } else {
        kvSmartPointer<kvGroup> temp;
        temp.adopt(kvGroup::_instantiate(getMemoryPool()));
        for (int i = 0; i < getChildCount(); ++i)
            temp->appendChild(getChild(i));
        t->setViewMatrix(&kvMatrix44f::identityMatrix);
        t->apply(temp.get());
        kvDisplayListAttr* out = t->getOutput();
        temp = nullptr;
        if (t->_containsShader) {
            result = kShaderEncountered;
        } else {
            appendDisplayListAttr(out);
            if (_compiledList->getCount() == 0) {
                result = kNoOutputGenerated;
            } else {
                for (int i = 0; i < t->_mvmList->getCount(); ++i)
                    _mvmList->append(t->_mvmList->get(i));
                for (int i = 0; i < t->_xformInfoList->getCount(); ++i)
                    _xformInfoList->append(t->_xformInfoList->get(i));
                _moCount = t->_moList->getCount();
                if (_generateBound && t->_bound && !_bound) {
                    auto* box = Math::kvAABox::_instantiate(getMemoryPool());
                    box->_min = t->_bound->_min;
                    box->_max = t->_bound->_max;
                    kvSmartPointerAssign(_bound, static_cast<Math::kvVolume*>(box));
                    box->release();
                }
                for (int i = 0; i < t->_environmentShader2List->getCount(); ++i)
                    _environmentShader2List->append(t->_environmentShader2List->get(i));
                processDefaultAttrs(t.get());
                processMvms(t.get());
                result = convertVbmlas(t.get());
                if (result != kNone)
                    reset();
            }
        }
    }
    _lastCompileResult = result;
    return result;
}

kvCompiledGraph::kvCompileError kvCompiledGraph::traverse(kvCommonTraversal* t) {
    if (_lastCompileResult != kNone)
        return kvCompileError(_lastCompileResult);
    if (_compiledList->getCount() == 0) {
        const kvCompileError r = compile(t->_vc);
        if (r != kNone)
            return r;
    }
    kvMatrix44f* top = t->topModelViewMatrix();
    const kvMatrix44f m = top ? *top : kvMatrix44f::identityMatrix;
    const long long time = t->getTimeAsLong();
    _instMvmAttrPtr->setCount(0);
    // State in force where the graph is drawn goes into the default slots.
    for (int k = 0; k < _destRestoreAttrPtr->getCount() && k < _restoreAttrs->getCount(); ++k) {
        kvAttr* restore = _restoreAttrs->get(k);
        if (restore->isOfType(kvLightStateAttr::getClassMeta()))
            continue;
        const int index = t->_attrStack->stackIndexOf(restore);
        kvAttrStack* stack = t->_attrStack->getStack(index);
        const int slot = (*_destRestoreAttrPtr)[k];
        if (stack && slot >= 0 && slot < _compiledList->getCount())
            _compiledList->data()[slot] = stack->current();
    }
    for (int i = 0; i < _environmentShader2List->getCount(); ++i)
        if (kvEnvironmentMapShader2* shader = _environmentShader2List->get(i))
            shader->update(t);
    const int transforms = _xformInfoList->getCount();
    const int palettes = t->_boneMatrixPaletteList->getCount();
    auto* palette =
        palettes > 0 ? static_cast<kvMatrix44f*>((*t->_boneMatrixPaletteList)[palettes - 1]) : nullptr;
    Utils::kvNonRefCountedMatrixObjectList* objects = t->_matrixObjectList;
    if (!palette) {
        objects->setCount(0);
        for (int k = 0; k < _moCount; ++k) {
            auto* mo = kvTakeFromPool<Utils::kvMatrixObject>(t->_matrixObjectPool);
            if (!mo)
                return kNone;
            mo->_m = kvMatrix44f::identityMatrix;
            objects->append(mo);
        }
    }
    for (int j = 0; j < transforms; ++j) {
        auto* o = kvTakeFromPool<kvModelViewMatrixAttr>(t->_matrixPool);
        if (!o)
            return kNone;
        _instMvmAttrPtr->append(o);
        kvCompiledTransform* info = _xformInfoList->get(j);
        if (palette) {
            // Inside an actor the matrices come from its bone palette.
            if (info->_boneIndex >= 1)
                o->_m.multiply(palette[info->_boneIndex], palette[0]);
            else
                o->_m = palette[0];
        } else if (j == 0) {
            o->_m = m;
        } else {
            kvModelViewMatrixAttr* local = _mvmList->get(j);
            if (info->_source)
                info->_source->getMatrix(local->_m, time);
            if (info->_parentIdx >= 0 && info->_parentIdx < _instMvmAttrPtr->getCount())
                o->_m.multiply(
                    local->_m,
                    static_cast<kvModelViewMatrixAttr*>(_instMvmAttrPtr->get(info->_parentIdx))->_m);
            else
                o->_m = local->_m;
            if (info->_invJoint && info->_moIdx >= 0 && info->_moIdx < objects->getCount())
                objects->get(info->_moIdx)->_m.multiply(*info->_invJoint, o->_m);
        }
    }
    // Each recorded model-view slot takes its transform's matrix of this frame
    // (one pass over the slots, not one per transform).
    for (int k = 0; k < _srcMvmAttrIdx->getCount() && k < _destMvmAttrPtr->getCount(); ++k) {
        const int source = (*_srcMvmAttrIdx)[k];
        const int slot = (*_destMvmAttrPtr)[k];
        if (source >= 0 && source < _instMvmAttrPtr->getCount() && slot >= 0 &&
            slot < _compiledList->getCount())
            _compiledList->data()[slot] = _instMvmAttrPtr->get(source);
    }
    // Skinning slots: this frame's bone matrices, from the actor's blend
    // matrices or from the joints' matrix objects. An index with no matrix
    // behind it draws with identity.
    const int blendArrays = t->_blendMatrixPaletteList->getCount();
    auto* blendMatrices =
        blendArrays > 0 ? static_cast<kvMatrix44f*>((*t->_blendMatrixPaletteList)[blendArrays - 1]) : nullptr;
    const int blendCount = blendMatrices && t->_blendMatrixPaletteLengths->getCount() >= blendArrays
                               ? (*t->_blendMatrixPaletteLengths)[blendArrays - 1]
                               : 0;
    for (int r = 0; r < _bRecList->getCount() && r < _bRecSlotIdx->getCount(); ++r) {
        kvBlendMatrixPaletteAttr* description = _bRecList->get(r)->_attr;
        const int slot = (*_bRecSlotIdx)[r];
        if (!description || slot < 0 || slot >= _compiledList->getCount())
            continue;
        auto* out = kvTakeFromPool<kvBlendMatricesAttr>(t->_blendMatricesAttrPool);
        if (!out)
            return kNone;
        const uint32_t n = description->_matrixIndices ? description->_currentMatrixCount : 0;
        if (out->_matrixCacheCapacity < n) {
            kvCoreHeap::release(out->_matrixCache);
            out->_matrixCache = static_cast<kvMatrix44f*>(
                kvCoreHeap::allocateAligned(out->getMemoryPool(), size_t(n) * sizeof(kvMatrix44f), 16));
            out->_matrixCacheCapacity = out->_matrixCache ? n : 0;
        }
        out->_currentMatrixCount = out->_matrixCache ? n : 0;
        for (uint32_t k = 0; k < out->_currentMatrixCount; ++k) {
            const int index = int(description->_matrixIndices[k]);
            if (palette)
                out->_matrixCache[k] =
                    index < blendCount ? blendMatrices[index] : kvMatrix44f::identityMatrix;
            else
                out->_matrixCache[k] =
                    index < objects->getCount() ? objects->get(index)->_m : kvMatrix44f::identityMatrix;
        }
        _compiledList->data()[slot] = out;
    }
    return kNone;
}

KV_TRAVERSAL_RETURN kvCommonTraverseCompiledGraph(kvTraversal* traversal, kvObject* object) {
    auto* t = static_cast<kvCommonTraversal*>(traversal);
    auto* graph = static_cast<kvCompiledGraph*>(object);
    if (t->_sorter)
        t->_sorter->closeDisplayList(t->_attrStack);
    const kvCompiledGraph::kvCompileError r = graph->traverse(t);
    switch (r) {
    case kvCompiledGraph::kNone:
        if (t->_sorter)
            for (int i = 0; i < graph->_compiledList->getCount(); ++i)
                t->_sorter->contents()->append(graph->_compiledList->get(i));
        return KV_TRAVERSAL_CONTINUE;
    case kvCompiledGraph::kNothingToCompile:
    case kvCompiledGraph::kNoOutputGenerated:
        return KV_TRAVERSAL_CONTINUE;
    default:
        return kvTraverseGroup(traversal, object) == KV_TRAVERSAL_STOP ? KV_TRAVERSAL_STOP
                                                                       : KV_TRAVERSAL_CONTINUE;
    }
}

} // namespace Zuz::Sg
