#include "engine/sg/kvSorter.h"

#include <cstdlib>
#include <utility>

#include "engine/attrs/kvAttrFields.h"
#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/math/kvVolume.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvAttrStackManager.h"
#include "engine/sg/kvLightSet.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Attrs;
using namespace Attrs::Fields;

kvRenderPackageList* g_renderPackages = nullptr;

KV_IMPLEMENT_OBJECT_LIST(kvRenderPackageList, kvNonRefCountedObjectList, kvRenderPackage)

KV_IMPLEMENT_CLASS(kvRenderPackage, kvObject)
KV_FIELDS(kvRenderPackage)
constructed(KV_OBJECT_FIELD(_stateAttrs, kvNonRefCountedAttrList));
KV_FIELD(_cachedStateAttrs, kvRawRefMetaField);
constructed(KV_OBJECT_FIELD(_geomAttrs, kvNonRefCountedAttrList));
KV_FIELD(_sortingCache, kvRawRefMetaField);
KV_FIELD(_distance, kvFloatMetaField);
constructed(KV_OBJECT_FIELD(_theMass, kvRenderPackageList));
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvRenderPackagePool, kvObjectPool)
KV_FIELDS(kvRenderPackagePool)
KV_DEFER(kvRenderPackage);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvSorter, kvObject)
KV_FIELDS(kvSorter)
constructed(KV_OBJECT_FIELD(_dlist, kvDisplayListAttr));
KV_FIELD(_mode, kvIntMetaField);
constructed(KV_OBJECT_FIELD(_renderPackagePool, kvRenderPackagePool));
constructed(KV_OBJECT_FIELD(_tmpAttrs, kvNonRefCountedAttrList));
constructed(KV_OBJECT_FIELD(_transpPackages, kvRenderPackageList));
constructed(KV_OBJECT_FIELD(_opaquePackages, kvRenderPackageList));
constructed(KV_OBJECT_FIELD(_firstPackages, kvRenderPackageList));
constructed(KV_OBJECT_FIELD(_lightAttrs, kvDisplayListAttr));
constructed(KV_OBJECT_FIELD(_firstAttrs, kvDisplayListAttr));
constructed(KV_OBJECT_FIELD(_transpAttrs, kvDisplayListAttr));
constructed(KV_OBJECT_FIELD(_opaqueAttrs, kvDisplayListAttr));
constructed(KV_OBJECT_FIELD(_firstPackageIndices, kvIntList));
constructed(KV_OBJECT_FIELD(_transpPackageIndices, kvIntList));
constructed(KV_OBJECT_FIELD(_opaquePackageIndices, kvIntList));
constructed(KV_OBJECT_FIELD(_depthWriteDisable, kvDepthWriteStateAttr));
constructed(KV_OBJECT_FIELD(_cullFaceFront, kvCullFaceAttr));
constructed(KV_OBJECT_FIELD(_cullFaceBack, kvCullFaceAttr));
KV_FIELD(_transparencyDrawMode, kvIntMetaField);
constructed(KV_OBJECT_FIELD(_emptyRenderPackage, kvRenderPackage));
constructed(KV_OBJECT_FIELD(_emptyRenderPackageList, kvRenderPackageList));
constructed(KV_OBJECT_FIELD(_emptyRenderPackageIndices, kvIntList));
constructed(KV_OBJECT_FIELD(_lastEmptyRenderPackageAttrs, kvDisplayListAttr));
constructed(KV_OBJECT_FIELD(_firstEmptyRenderPackageAttrs, kvDisplayListAttr));
constructed(KV_OBJECT_FIELD(_emptyGeometry, kvGeometry));
constructed(KV_OBJECT_FIELD(_curList, kvIntList));
constructed(KV_OBJECT_FIELD(_prevList, kvIntList));
KV_FIELD(_isCompoundPackageOpen, kvBoolMetaField);
KV_FIELD(_isCompoundPackageTransparent, kvBoolMetaField);
KV_FIELD(_isCompoundPackageFirst, kvBoolMetaField);
KV_OBJECT_FIELD(_compoundPackage, kvRenderPackage);
KV_FIELD(_compoundPackageNestCount, kvIntMetaField);
KV_FIELD(_cachedPackage, kvRawRefMetaField);
KV_FIELD(_outputCreated, kvBoolMetaField);
KV_FIELD(_useZSort, kvBoolMetaField);
KV_FIELD(_forceNoSeparate, kvBoolMetaField);
notSaved(KV_FIELD(_printOutputState, kvBoolMetaField));
KV_FIELDS_END

kvMetaEnum* kvSorter::getSORTER_MODEMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"START_BIT",
                                        "PACKAGE_TRANSPARENT",
                                        "PACKAGE_OPAQUE",
                                        "SORT_TRANSPARENT",
                                        "SORT_TRANSPARENT_DISTANCE",
                                        "SORT_TRANSPARENT_TEXTURE",
                                        "SORT_OPAQUE_DISTANCE_FTB",
                                        "SORT_OPAQUE_TEXTURE",
                                        "SORT_OPAQUE_TEXTURE_DISTANCE_FTB",
                                        "SORT_OPAQUE",
                                        "REQUIRE_OPAQUE_RENDER_PACKAGE",
                                        "REQUIRE_TRANSPARENT_RENDER_PACKAGE",
                                        "REQUIRE_RENDER_PACKAGE",
                                        "REQUIRE_OPAQUE_DISTANCE",
                                        "REQUIRE_TRANSPARENT_DISTANCE",
                                        "REQUIRE_DISTANCE",
                                        "FORCE_TEXTURE_PAGING",
                                        "END_BIT"};
    static const int values[] = {0, 1, 2, 1, 4, 8, 16, 32, 64, 112, 114, 13, 127, 80, 4, 84, 128, 128};
    return kvLazyMetaEnum(&meta, "SORTER_MODE", names, values, 18);
}

kvMetaEnum* kvSorter::getTRANSPARENCY_DRAW_MODEMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"TRANSPARENCY_DRAW_DEFAULT", "TRANSPARENCY_DRAW_NO_DEPTH_WRITE",
                                        "TRANSPARENCY_DRAW_SEPARATE_FRONT_AND_BACK",
                                        "TRANSPARENCY_DRAW_SEPARATE_FRONT_AND_BACK_NO_DEPTH_WRITE"};
    static const int values[] = {0, 1, 2, 3};
    return kvLazyMetaEnum(&meta, "TRANSPARENCY_DRAW_MODE", names, values, 4);
}

// ---- render packages -------------------------------------------------------

void appendGeometry(kvNonRefCountedAttrList* list, kvGeometry* geometry) {
    if (!list || !geometry || !geometry->_attributes)
        return;
    for (int i = 0; i < geometry->_attributes->getCount(); ++i)
        if (kvAttr* a = geometry->_attributes->get(i))
            list->append(a);
}

void kvRenderPackage::build(kvGeometry* geometry, kvAttrStackManager* stacks) {
    kvAttrStack* binds = stacks->getStack(kvTextureBindAttr::getClassMeta(), 0);
    _sortingCache = binds ? binds->topEntry() : nullptr;
    stacks->flushAttrs(_stateAttrs);
    _geomAttrs->setCount(0);
    appendGeometry(_geomAttrs, geometry);
}

void kvRenderPackage::draw(Gfx::kvVisualContext* vc) {
    for (int i = 0; i < _stateAttrs->getCount(); ++i)
        _stateAttrs->get(i)->apply(vc);
    for (int i = 0; i < _geomAttrs->getCount(); ++i)
        _geomAttrs->get(i)->apply(vc);
}

int kvRenderPackage::getVertexCount() const {
    int n = 0;
    for (int i = 0; i < _geomAttrs->getCount(); ++i) {
        kvAttr* a = _geomAttrs->get(i);
        if (a && a->isOfType(kvGeometryAttr::getClassMeta()))
            n += static_cast<kvGeometryAttr*>(a)->getNumVerts();
    }
    return n;
}

// ---- sorter ----------------------------------------------------------------

void kvSorter::userInstantiate(bool bootstrap) {
    kvObject::userInstantiate(bootstrap);
    if (bootstrap)
        return;
    initDisplayList();
    _depthWriteDisable->setState(false);
    _cullFaceFront->setMode(Gfx::KV_GFX_CULL_FACE_MODE_FRONT);
    _cullFaceFront->setState(true);
    _cullFaceBack->setMode(Gfx::KV_GFX_CULL_FACE_MODE_BACK);
    _cullFaceBack->setState(true);
    _emptyRenderPackage->_cachedStateAttrs = _emptyRenderPackage->_stateAttrs;
    _emptyRenderPackageList->setCount(0);
    _emptyRenderPackageList->append(_emptyRenderPackage);
    _emptyRenderPackageIndices->setCount(0);
    _emptyRenderPackageIndices->append(0);
}

void kvSorter::initDisplayList() {
    contents()->append(_lightAttrs);
    contents()->append(_firstAttrs);
}

bool kvSorter::isTransparent(kvAttrStackManager* stacks) const {
    if (_forceNoSeparate)
        return true;
    if (!(_mode & REQUIRE_TRANSPARENT_RENDER_PACKAGE))
        return false;
    auto* blend = static_cast<kvBlendStateAttr*>(stacks->getCurrentAttr(kvBlendStateAttr::getClassMeta()));
    return blend && blend->_enabled;
}

kvRenderPackage* kvSorter::takePackage() {
    return kvTakeFromPool<kvRenderPackage>(_renderPackagePool);
}

void kvSorter::closeDisplayList(kvAttrStackManager* stacks) {
    if (stacks)
        stacks->flushUpdateAttrsNoReset(contents());
}

kvRenderPackage* kvSorter::addGeometry(kvGeometry* geometry, kvAttrStackManager* stacks,
                                       Math::kvVec3f* centre) {
    if (!stacks)
        return nullptr;
    if (!geometry) {
        closeDisplayList(stacks);
        return nullptr;
    }
    const bool transparent = isTransparent(stacks);
    if (!transparent && !_isCompoundPackageOpen && !(_mode & REQUIRE_OPAQUE_RENDER_PACKAGE)) {
        closeDisplayList(stacks);
        appendGeometry(contents(), geometry);
        return nullptr;
    }
    const bool needDistance =
        (_mode & REQUIRE_OPAQUE_DISTANCE) || ((_mode & SORT_TRANSPARENT_DISTANCE) && transparent);
    kvRenderPackage* package = nullptr;
    if (!stacks->_stackChanged && _cachedPackage) {
        if (!needDistance) {
            appendGeometry(_cachedPackage->_geomAttrs, geometry);
            return _cachedPackage;
        }
        package = takePackage();
        if (!package)
            return nullptr;
        package->_geomAttrs->setCount(0);
        appendGeometry(package->_geomAttrs, geometry);
        package->_cachedStateAttrs = _cachedPackage->_cachedStateAttrs;
        package->_sortingCache = _cachedPackage->_sortingCache;
    } else {
        package = takePackage();
        if (!package)
            return nullptr;
        package->_cachedStateAttrs = package->_stateAttrs;
        package->build(geometry, stacks);
    }
    _cachedPackage = package;
    if (needDistance) {
        Math::kvVec3f p(0, 0, 0);
        if (centre) {
            p = *centre;
        } else {
            if (geometry->_bound)
                geometry->_bound->getCenter(p);
            kvAttrStack* mv = stacks->getStack(kvModelViewMatrixAttr::getClassMeta(), 0);
            if (kvAttr* top = mv ? mv->topEntry() : nullptr)
                static_cast<kvModelViewMatrixAttr*>(top)->_m.transformPoints(&p, &p, 1);
        }
        package->_distance = _useZSort ? p.z * p.z : p.x * p.x + p.y * p.y + p.z * p.z;
    }
    if (_isCompoundPackageOpen && _compoundPackage)
        _compoundPackage->_theMass->append(package);
    else if (transparent)
        _transpPackages->append(package);
    else
        _opaquePackages->append(package);
    return package;
}

void kvSorter::addLightSet(kvLightSet* lightSet, kvAttrStackManager* stacks) {
    if (!lightSet || !stacks)
        return;
    kvNonRefCountedAttrList* lights = _lightAttrs->_contents;
    if (kvAttrStack* mv = stacks->getStack(kvModelViewMatrixAttr::getClassMeta()))
        if (kvAttr* top = mv->topEntry())
            lights->append(top);
    for (int i = 0; lightSet->_lights && i < lightSet->_lights->getCount(); ++i)
        if (kvAttr* light = lightSet->_lights->get(i))
            lights->append(light);
}

void kvSorter::flushRenderPackage(kvAttrStackManager* stacks) {
    addGeometry(_emptyGeometry, stacks, nullptr);
}

void kvSorter::resetAttrForRenderPackage(kvAttrStackManager* stacks, kvMetaObject* type) {
    if (!stacks)
        return;
    const int index = stacks->stackIndexOf(type, 0);
    kvAttrStack* stack = stacks->getStack(index);
    if (!stack || !stack->_default)
        return;
    stacks->pushAttr(stack->_default, index);
    flushRenderPackage(stacks);
    stacks->popAttr(stack->_default, index);
}

void kvSorter::flushAttr(kvAttr* attr, kvAttrStackManager* stacks) {
    if (!_emptyGeometry->_attributes)
        return;
    _emptyGeometry->_attributes->append(attr);
    addGeometry(_emptyGeometry, stacks, nullptr);
    _emptyGeometry->_attributes->setCount(0);
}

void kvSorter::beginCompoundRenderPackage(bool transparent, bool first) {
    ++_compoundPackageNestCount;
    if (_isCompoundPackageOpen)
        return;
    kvRenderPackage* package = takePackage();
    if (!package)
        return;
    _isCompoundPackageOpen = true;
    _isCompoundPackageTransparent = transparent;
    _isCompoundPackageFirst = first;
    package->_cachedStateAttrs = package->_stateAttrs;
    kvSmartPointerAssign(_compoundPackage, package);
    package->_theMass->setCount(0);
}

void kvSorter::endCompoundRenderPackage() {
    if (_compoundPackageNestCount <= 0)
        return;
    if (--_compoundPackageNestCount > 0)
        return;
    _isCompoundPackageOpen = false;
    kvRenderPackage* package = _compoundPackage;
    if (!package || package->_theMass->getCount() == 0) {
        kvSmartPointerAssign(_compoundPackage, static_cast<kvRenderPackage*>(nullptr));
        return;
    }
    package->_stateAttrs->setCount(0);
    package->_geomAttrs->setCount(0);
    kvRenderPackage* firstMember = package->_theMass->get(0);
    package->_sortingCache = firstMember->_sortingCache;
    package->_distance = firstMember->_distance;
    if (_isCompoundPackageTransparent)
        _transpPackages->append(package);
    else if (_isCompoundPackageFirst)
        _firstPackages->append(package);
    else
        _opaquePackages->append(package);
    kvSmartPointerAssign(_compoundPackage, static_cast<kvRenderPackage*>(nullptr));
}

// ---- orders ----------------------------------------------------------------

namespace {

kvRenderPackage* packageAt(const void* slot) {
    return g_renderPackages->get(*static_cast<const int*>(slot));
}
uintptr_t textureKey(const kvRenderPackage* p) {
    return reinterpret_cast<uintptr_t>(p->_sortingCache);
}

template <class T> int compareValues(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Ties are broken by position so that equal keys keep a stable, consistent order.
int byIndex(const void* a, const void* b) {
    return compareValues(*static_cast<const int*>(a), *static_cast<const int*>(b));
}

} // namespace

int kvSorter::CompareDistanceFTB(const void* a, const void* b) {
    const int c = compareValues(packageAt(a)->_distance, packageAt(b)->_distance);
    return c ? c : byIndex(a, b);
}

int kvSorter::CompareDistanceBTF(const void* a, const void* b) {
    const int c = compareValues(packageAt(b)->_distance, packageAt(a)->_distance);
    return c ? c : byIndex(a, b);
}

int kvSorter::CompareTex(const void* a, const void* b) {
    const int c = compareValues(textureKey(packageAt(a)), textureKey(packageAt(b)));
    return c ? c : byIndex(a, b);
}

// Texture key first, then front to back.
int kvSorter::CompareTexDistanceFTB(const void* a, const void* b) {
    const int c = compareValues(textureKey(packageAt(a)), textureKey(packageAt(b)));
    return c ? c : CompareDistanceFTB(a, b);
}

void kvSorter::quickSortCompareCachedValue() {
    const int n = _opaquePackageIndices->getCount();
    int* d = _opaquePackageIndices->data();
    if (n == 2) {
        if (textureKey(g_renderPackages->get(d[1])) < textureKey(g_renderPackages->get(d[0])))
            std::swap(d[0], d[1]);
        return;
    }
    // Median-of-three quicksort on the texture key, iterative over the larger half.
    struct Range {
        int lo, hi;
    };
    Range ranges[64];
    int top = 0;
    if (n > 1)
        ranges[top++] = {0, n - 1};
    auto key = [&](int i) { return textureKey(g_renderPackages->get(d[i])); };
    while (top > 0) {
        Range r = ranges[--top];
        while (r.hi - r.lo > 0) {
            if (r.hi - r.lo == 1) {
                if (key(r.hi) < key(r.lo))
                    std::swap(d[r.lo], d[r.hi]);
                break;
            }
            const int mid = r.lo + (r.hi - r.lo) / 2;
            if (key(mid) < key(r.lo))
                std::swap(d[mid], d[r.lo]);
            if (key(r.hi) < key(mid))
                std::swap(d[r.hi], d[mid]);
            if (key(mid) < key(r.lo))
                std::swap(d[mid], d[r.lo]);
            const uintptr_t pivot = key(mid);
            int i = r.lo, j = r.hi;
            while (i <= j) {
                while (key(i) < pivot)
                    ++i;
                while (pivot < key(j))
                    --j;
                if (i <= j)
                    std::swap(d[i++], d[j--]);
            }
            // Push the larger part, continue with the smaller: the stack stays logarithmic.
            Range left{r.lo, j}, right{i, r.hi};
            if (left.hi - left.lo > right.hi - right.lo)
                std::swap(left, right);
            if (right.hi > right.lo && top < 64)
                ranges[top++] = right;
            r = left;
        }
    }
}

void kvSorter::bubbleSortCompareCachedValue() {
    const int n = _opaquePackageIndices->getCount();
    int* d = _opaquePackageIndices->data();
    auto key = [&](int i) { return textureKey(g_renderPackages->get(d[i])); };
    int start = 0;
    for (;;) {
        int firstExchange = -1;
        for (int i = start; i + 1 < n; ++i) {
            if (key(i + 1) < key(i)) {
                std::swap(d[i], d[i + 1]);
                if (firstExchange < 0)
                    firstExchange = i;
            }
        }
        if (firstExchange < 0)
            break;
        start = firstExchange > 0 ? firstExchange - 1 : 0;
    }
}

namespace {

void rebuildIndices(kvIntList* order, int n) {
    order->setCount(n);
    for (int i = 0; i < n; ++i)
        (*order)[i] = i;
}

} // namespace

void kvSorter::sortGroup(kvRenderPackageList* packages, kvIntList* order, bool opaque) {
    g_renderPackages = packages;
    const int n = order->getCount();
    if (n < 2)
        return;
    if (opaque) {
        if (_mode & SORT_OPAQUE_TEXTURE)
            return; // ordered by the caller, which knows whether the previous order was kept
        if (_mode & SORT_OPAQUE_DISTANCE_FTB)
            std::qsort(order->data(), size_t(n), sizeof(int), &CompareDistanceFTB);
        else if (_mode & SORT_OPAQUE_TEXTURE_DISTANCE_FTB)
            std::qsort(order->data(), size_t(n), sizeof(int), &CompareTexDistanceFTB);
    } else {
        if (_mode & SORT_TRANSPARENT_DISTANCE)
            std::qsort(order->data(), size_t(n), sizeof(int), &CompareDistanceBTF);
        else if (_mode & SORT_TRANSPARENT_TEXTURE)
            std::qsort(order->data(), size_t(n), sizeof(int), &CompareTex);
    }
}

void kvSorter::sequentialStateReduce(kvRenderPackageList* packages, kvIntList* order, kvDisplayListAttr* out,
                                     kvAttrStackManager* stacks) {
    if (!packages || !order || !out || !stacks)
        return;
    kvNonRefCountedAttrList* dst = out->_contents;
    kvNonRefCountedAttrList* previousState = nullptr;
    bool first = true;
    auto emit = [&](kvRenderPackage* p) {
        if (first || p->_cachedStateAttrs != previousState) {
            first = false;
            previousState = p->_cachedStateAttrs;
            if (kvNonRefCountedAttrList* state = p->_cachedStateAttrs) {
                for (int i = 0; i < state->getCount(); ++i) {
                    kvAttr* a = state->get(i);
                    int index;
                    if (a->isOfType(kvLightStateAttr::getClassMeta()))
                        index = stacks->stackIndexOf(
                            kvLightStateAttr::getClassMeta(),
                            stacks->getLightUnit(static_cast<kvLightStateAttr*>(a)->_light));
                    else
                        index = stacks->stackIndexOf(a);
                    kvAttrStack* stack = stacks->getStack(index);
                    if (!stack)
                        continue;
                    _curList->append(index);
                    stack->_cachedRenderPackage = p;
                    if (a != stack->_lastIncrementalFlushedAttr) {
                        dst->append(a);
                        stack->_lastIncrementalFlushedAttr = a;
                    }
                }
            }
            for (int i = 0; i < _prevList->getCount(); ++i) {
                kvAttrStack* stack = stacks->getStack((*_prevList)[i]);
                if (!stack || stack->_cachedRenderPackage == p)
                    continue;
                if (stack->_default != stack->_lastIncrementalFlushedAttr) {
                    dst->append(stack->_default);
                    stack->_lastIncrementalFlushedAttr = stack->_default;
                }
            }
            std::swap(_prevList, _curList);
            _curList->setCount(0);
        }
        for (int i = 0; i < p->_geomAttrs->getCount(); ++i)
            dst->append(p->_geomAttrs->get(i));
    };
    for (int k = 0; k < order->getCount(); ++k) {
        const int index = (*order)[k];
        if (index < 0 || index >= packages->getCount())
            continue;
        kvRenderPackage* p = packages->get(index);
        if (p->_theMass->getCount() > 0) {
            for (int m = 0; m < p->_theMass->getCount(); ++m)
                emit(p->_theMass->get(m));
        } else {
            emit(p);
        }
    }
}

void kvSorter::rewriteFrontAndBack(kvAttrStackManager* stacks) {
    kvNonRefCountedAttrList* list = _transpAttrs->_contents;
    _tmpAttrs->setCount(0);
    kvAttr* lastCull = nullptr;
    kvMetaObject* geometrySet = kvMetaObject::findType("kvGeometrySetAttr");
    for (int i = 0; i < list->getCount(); ++i) {
        kvAttr* a = list->get(i);
        if (a->getMeta() == kvCullFaceAttr::getClassMeta()) {
            _tmpAttrs->append(a);
            lastCull = a;
        } else if (a->isOfType(kvGeometryAttr::getClassMeta()) || (geometrySet && a->isOfType(geometrySet))) {
            kvAttr* restore = lastCull;
            if (!restore)
                if (kvAttrStack* s = stacks->getStack(kvCullFaceAttr::getClassMeta()))
                    restore = s->_default;
            _tmpAttrs->append(_cullFaceFront);
            _tmpAttrs->append(a);
            _tmpAttrs->append(_cullFaceBack);
            _tmpAttrs->append(a);
            if (restore)
                _tmpAttrs->append(restore);
        } else {
            _tmpAttrs->append(a);
        }
    }
    list->setCount(0);
    for (int i = 0; i < _tmpAttrs->getCount(); ++i)
        list->append(_tmpAttrs->get(i));
    _tmpAttrs->setCount(0);
}

kvDisplayListAttr* kvSorter::getOutput(kvAttrStackManager* stacks) {
    if (_outputCreated || !stacks)
        return _dlist;
    _outputCreated = true;
    closeDisplayList(stacks);

    const int opaqueCount = _opaquePackages->getCount();
    if ((_mode & SORT_OPAQUE) || opaqueCount > 0) {
        const bool kept = _opaquePackageIndices->getCount() == opaqueCount;
        if (!kept)
            rebuildIndices(_opaquePackageIndices, opaqueCount);
        g_renderPackages = _opaquePackages;
        if ((_mode & SORT_OPAQUE_TEXTURE) && opaqueCount > 1) {
            if (kept)
                bubbleSortCompareCachedValue();
            else
                quickSortCompareCachedValue();
        } else {
            sortGroup(_opaquePackages, _opaquePackageIndices, true);
        }
        sequentialStateReduce(_opaquePackages, _opaquePackageIndices, _opaqueAttrs, stacks);
        contents()->append(_opaqueAttrs);
    }

    const int transpCount = _transpPackages->getCount();
    if ((_mode & (SORT_TRANSPARENT | SORT_TRANSPARENT_DISTANCE)) || transpCount > 0) {
        rebuildIndices(_transpPackageIndices, transpCount);
        sortGroup(_transpPackages, _transpPackageIndices, false);
        const bool noDepthWrite =
            _transparencyDrawMode == TRANSPARENCY_DRAW_NO_DEPTH_WRITE ||
            _transparencyDrawMode == TRANSPARENCY_DRAW_SEPARATE_FRONT_AND_BACK_NO_DEPTH_WRITE;
        const bool frontAndBack =
            _transparencyDrawMode == TRANSPARENCY_DRAW_SEPARATE_FRONT_AND_BACK ||
            _transparencyDrawMode == TRANSPARENCY_DRAW_SEPARATE_FRONT_AND_BACK_NO_DEPTH_WRITE;
        if (noDepthWrite)
            _transpAttrs->_contents->append(_depthWriteDisable);
        sequentialStateReduce(_transpPackages, _transpPackageIndices, _transpAttrs, stacks);
        if (noDepthWrite)
            if (kvAttrStack* s = stacks->getStack(kvDepthWriteStateAttr::getClassMeta()); s && s->_default)
                _transpAttrs->_contents->append(s->_default);
        if (frontAndBack)
            rewriteFrontAndBack(stacks);
        contents()->append(_transpAttrs);
    }

    sequentialStateReduce(_emptyRenderPackageList, _emptyRenderPackageIndices, _lastEmptyRenderPackageAttrs,
                          stacks);
    contents()->append(_lastEmptyRenderPackageAttrs);
    if (kvAttrStack* s = stacks->getStack(kvClearAttr::getClassMeta()); s && s->_default)
        contents()->append(s->_default);

    rebuildIndices(_firstPackageIndices, _firstPackages->getCount());
    sequentialStateReduce(_firstPackages, _firstPackageIndices, _firstAttrs, stacks);
    sequentialStateReduce(_emptyRenderPackageList, _emptyRenderPackageIndices, _firstEmptyRenderPackageAttrs,
                          stacks);
    _firstAttrs->_contents->append(_firstEmptyRenderPackageAttrs);
    return _dlist;
}

void kvSorter::resetList(kvDisplayListAttr* list) {
    if (list)
        list->reset();
}

void kvSorter::reset() {
    _isCompoundPackageOpen = false;
    _outputCreated = false;
    _firstPackages->setCount(0);
    _transpPackages->setCount(0);
    _opaquePackages->setCount(0);
    for (int i = 0; i < _renderPackagePool->getCount(); ++i)
        if (auto* p = static_cast<kvRenderPackage*>(_renderPackagePool->get(i)))
            p->_theMass->setCount(0);
    kvRewindPool(_renderPackagePool);
    resetList(_firstAttrs);
    resetList(_transpAttrs);
    resetList(_opaqueAttrs);
    resetList(_lastEmptyRenderPackageAttrs);
    resetList(_firstEmptyRenderPackageAttrs);
    resetList(_lightAttrs);
    resetList(_dlist);
    initDisplayList();
    _curList->setCount(0);
    _prevList->setCount(0);
    _cachedPackage = nullptr;
}

} // namespace Zuz::Sg
