#pragma once

// The sorter of a render walk turns the geometry it is handed into one display
// list. Geometry goes straight into the list in walk order with the state
// changes since the last write (immediate), or is captured as a render package
// (its complete non-default state plus its attributes) that is sorted when the
// output is built: by texture to save state changes, by distance so that
// transparent surfaces blend correctly. Sorted packages are written with only
// the state differences between neighbours.

#include <cstdint>

#include "engine/attrs/kvAttr.h"
#include "engine/attrs/kvDisplayListAttr.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvObjectPool.h"
#include "engine/math/kvVec3f.h"

namespace Zuz::Core {
class kvMetaEnum;
}
namespace Zuz::Gfx {
class kvVisualContext;
}

namespace Zuz::Sg {

class kvAttrStackManager;
class kvGeometry;
class kvLightSet;
class kvRenderPackage;

KV_NON_REF_COUNTED_OBJECT_LIST_CLASS(kvRenderPackageList, kvRenderPackage)

class kvRenderPackage : public Core::kvObject {
    KV_DECLARE_CLASS(kvRenderPackage)

public:
    void build(kvGeometry* geometry, kvAttrStackManager* stacks);
    void draw(Gfx::kvVisualContext* vc);
    int getVertexCount() const;

    Attrs::kvNonRefCountedAttrList* _stateAttrs = nullptr;
    Attrs::kvNonRefCountedAttrList* _cachedStateAttrs = nullptr;
    Attrs::kvNonRefCountedAttrList* _geomAttrs = nullptr;
    void* _sortingCache = nullptr;
    float _distance = 0;
    kvRenderPackageList* _theMass = nullptr;
    KV_FIELD_HANDLES(_stateAttrs, _cachedStateAttrs, _geomAttrs, _sortingCache, _distance, _theMass)
};

class kvRenderPackagePool : public Core::kvObjectPool {
    KV_DECLARE_CLASS(kvRenderPackagePool)
};

// Appends the drawable attributes of geometry to list.
void appendGeometry(Attrs::kvNonRefCountedAttrList* list, kvGeometry* geometry);

class kvSorter : public Core::kvObject {
    KV_DECLARE_CLASS(kvSorter)

public:
    enum SORTER_MODE : int32_t {
        START_BIT = 0,
        PACKAGE_TRANSPARENT = 1,
        PACKAGE_OPAQUE = 2,
        SORT_TRANSPARENT = 1,
        SORT_TRANSPARENT_DISTANCE = 4,
        SORT_TRANSPARENT_TEXTURE = 8,
        SORT_OPAQUE_DISTANCE_FTB = 16,
        SORT_OPAQUE_TEXTURE = 32,
        SORT_OPAQUE_TEXTURE_DISTANCE_FTB = 64,
        SORT_OPAQUE = 112,
        REQUIRE_OPAQUE_RENDER_PACKAGE = 114,
        REQUIRE_TRANSPARENT_RENDER_PACKAGE = 13,
        REQUIRE_RENDER_PACKAGE = 127,
        REQUIRE_OPAQUE_DISTANCE = 80,
        REQUIRE_TRANSPARENT_DISTANCE = 4,
        REQUIRE_DISTANCE = 84,
        FORCE_TEXTURE_PAGING = 128,
        END_BIT = 128,
    };
    enum TRANSPARENCY_DRAW_MODE : int32_t {
        TRANSPARENCY_DRAW_DEFAULT = 0,
        TRANSPARENCY_DRAW_NO_DEPTH_WRITE = 1,
        TRANSPARENCY_DRAW_SEPARATE_FRONT_AND_BACK = 2,
        TRANSPARENCY_DRAW_SEPARATE_FRONT_AND_BACK_NO_DEPTH_WRITE = 3,
    };
    static Core::kvMetaEnum* getSORTER_MODEMetaEnum();
    static Core::kvMetaEnum* getTRANSPARENCY_DRAW_MODEMetaEnum();

    void userInstantiate(bool bootstrap) override;

    virtual Attrs::kvDisplayListAttr* getOutput(kvAttrStackManager* stacks);
    virtual void reset();

    kvRenderPackage* addGeometry(kvGeometry* geometry, kvAttrStackManager* stacks, Math::kvVec3f* centre);
    void addLightSet(kvLightSet* lightSet, kvAttrStackManager* stacks);
    void beginCompoundRenderPackage(bool transparent, bool first);
    void endCompoundRenderPackage();
    void closeDisplayList(kvAttrStackManager* stacks);
    void flushRenderPackage(kvAttrStackManager* stacks);
    void resetAttrForRenderPackage(kvAttrStackManager* stacks, Core::kvMetaObject* type);
    void flushAttr(Attrs::kvAttr* attr, kvAttrStackManager* stacks);
    void appendOpaqueRenderPackage(kvRenderPackage* package) { _opaquePackages->append(package); }
    void appendTransparentPackages(kvRenderPackage* package) { _transpPackages->append(package); }
    kvRenderPackageList* getOpaqueRenderPackages() const { return _opaquePackages; }
    kvRenderPackageList* getTransparentRenderPackages() const { return _transpPackages; }
    void initDisplayList();
    void sequentialStateReduce(kvRenderPackageList* packages, Core::kvIntList* order,
                               Attrs::kvDisplayListAttr* out, kvAttrStackManager* stacks);
    void quickSortCompareCachedValue();
    void bubbleSortCompareCachedValue();

    void setMode(int mode) { _mode = mode; }
    void setTransparencyDrawMode(int mode) { _transparencyDrawMode = mode; }
    // The display list's contents, where immediate geometry goes.
    Attrs::kvNonRefCountedAttrList* contents() const { return _dlist->_contents; }

    static int CompareDistanceBTF(const void* a, const void* b);
    static int CompareDistanceFTB(const void* a, const void* b);
    static int CompareTex(const void* a, const void* b);
    static int CompareTexDistanceFTB(const void* a, const void* b);

    Attrs::kvDisplayListAttr* _dlist = nullptr;
    int32_t _mode = 0;
    kvRenderPackagePool* _renderPackagePool = nullptr;
    Attrs::kvNonRefCountedAttrList* _tmpAttrs = nullptr;
    kvRenderPackageList* _transpPackages = nullptr;
    kvRenderPackageList* _opaquePackages = nullptr;
    kvRenderPackageList* _firstPackages = nullptr;
    Attrs::kvDisplayListAttr* _lightAttrs = nullptr;
    Attrs::kvDisplayListAttr* _firstAttrs = nullptr;
    Attrs::kvDisplayListAttr* _transpAttrs = nullptr;
    Attrs::kvDisplayListAttr* _opaqueAttrs = nullptr;
    Core::kvIntList* _firstPackageIndices = nullptr;
    Core::kvIntList* _transpPackageIndices = nullptr;
    Core::kvIntList* _opaquePackageIndices = nullptr;
    Attrs::kvDepthWriteStateAttr* _depthWriteDisable = nullptr;
    Attrs::kvCullFaceAttr* _cullFaceFront = nullptr;
    Attrs::kvCullFaceAttr* _cullFaceBack = nullptr;
    int32_t _transparencyDrawMode = 0;
    kvRenderPackage* _emptyRenderPackage = nullptr;
    kvRenderPackageList* _emptyRenderPackageList = nullptr;
    Core::kvIntList* _emptyRenderPackageIndices = nullptr;
    Attrs::kvDisplayListAttr* _lastEmptyRenderPackageAttrs = nullptr;
    Attrs::kvDisplayListAttr* _firstEmptyRenderPackageAttrs = nullptr;
    kvGeometry* _emptyGeometry = nullptr;
    Core::kvIntList* _curList = nullptr;
    Core::kvIntList* _prevList = nullptr;
    bool _isCompoundPackageOpen = false;
    bool _isCompoundPackageTransparent = false;
    bool _isCompoundPackageFirst = false;
    kvRenderPackage* _compoundPackage = nullptr;
    int32_t _compoundPackageNestCount = 0;
    kvRenderPackage* _cachedPackage = nullptr;
    bool _outputCreated = false;
    bool _useZSort = false;
    bool _forceNoSeparate = false;
    bool _printOutputState = false;
    KV_FIELD_HANDLES(_dlist, _mode, _renderPackagePool, _tmpAttrs, _transpPackages, _opaquePackages,
                     _firstPackages, _lightAttrs, _firstAttrs, _transpAttrs, _opaqueAttrs,
                     _firstPackageIndices, _transpPackageIndices, _opaquePackageIndices, _depthWriteDisable,
                     _cullFaceFront, _cullFaceBack, _transparencyDrawMode, _emptyRenderPackage,
                     _emptyRenderPackageList, _emptyRenderPackageIndices, _lastEmptyRenderPackageAttrs,
                     _firstEmptyRenderPackageAttrs, _emptyGeometry, _curList, _prevList,
                     _isCompoundPackageOpen, _isCompoundPackageTransparent, _isCompoundPackageFirst,
                     _compoundPackage, _compoundPackageNestCount, _cachedPackage, _outputCreated, _useZSort,
                     _forceNoSeparate, _printOutputState)

private:
    bool isTransparent(kvAttrStackManager* stacks) const;
    kvRenderPackage* takePackage();
    void sortGroup(kvRenderPackageList* packages, Core::kvIntList* order, bool opaque);
    void rewriteFrontAndBack(kvAttrStackManager* stacks);
    static void resetList(Attrs::kvDisplayListAttr* list);
};

// The package list the comparison functions index into; set before each sort.
extern kvRenderPackageList* g_renderPackages;

} // namespace Zuz::Sg
