#pragma once

// The render walk: node handlers push and pop render state on the attribute
// stacks, matrices and times come from pools rewound once per frame, geometry
// goes to the sorter, and the sorter's display list is the walk's output. The
// walk itself draws nothing; its caller applies the output in one pass.
//
// Per frame: setTimeAsLong, reset, setViewMatrix, apply(root), getOutput.

#include <cstdint>

#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvStringObj.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/sg/kvAttrStackManager.h"
#include "engine/sg/kvNode.h"
#include "engine/sg/kvSorter.h"
#include "engine/sg/kvTraversal.h"
#include "engine/utils/kvStacks.h"
#include "engine/utils/kvValueObjects.h"

namespace Zuz::Attrs {
class kvAttrDefaultManager;
}
namespace Zuz::Gfx {
class kvCapabilityManager;
class kvVisualContext;
} // namespace Zuz::Gfx

namespace Zuz::Sg {

class kvTransformStack;

class kvCommonTraversal : public kvTraversal {
    KV_DECLARE_CLASS(kvCommonTraversal)

public:
    enum COMMON_TRAVERSAL_FLAG : int32_t {
        START_BIT = 0,
        TEX0 = 1,
        TEX1 = 2,
        TEX2 = 4,
        TEX3 = 8,
        TEX4 = 16,
        TEX5 = 32,
        TEX6 = 64,
        TEX7 = 128,
        ALL_TEX = 255,
        TIME_UPDATE_ONLY = 256,
        END_BIT = 8,
    };
    static Core::kvMetaEnum* getCOMMON_TRAVERSAL_FLAGMetaEnum();

    void userInstantiate(bool bootstrap) override;
    void userRelease() override {}

    void begin(kvNode* root) override;
    void end(kvNode* root) override;
    long long getTimeAsLong() override;
    void setTimeAsLong(long long t) override;

    virtual void setVisualContext(Gfx::kvVisualContext* vc);
    virtual void setSorter(kvSorter* sorter);
    virtual Attrs::kvDisplayListAttr* getOutput();
    virtual void reset();
    virtual void pushTime(long long t);
    virtual void popTime();

    void setup(Attrs::kvAttrDefaultManager* defaults, Gfx::kvCapabilityManager* caps);
    void setViewMatrix(const Math::kvMatrix44f* m);
    void setFrustum(float left, float right, float bottom, float top, float nearZ, float farZ);
    void setPerspective(float fovX, float fovY, float aspect, float nearZ, float farZ);
    Attrs::kvAttr* pushMatrix(Math::kvMatrix44f* m);
    void popMatrix();
    void popMatrix(Attrs::kvModelViewMatrixAttr* attr);
    Attrs::kvAttr* pushProjectionMatrix(Math::kvMatrix44f* m);
    void popProjectionMatrix();

    void pushSegmentOverride(const char* name, kvNode* node);
    kvNode* popSegmentOverride(const char* name);
    kvNode* getSegmentOverride(const char* name) const;
    int getSegmentOverrideCount(const char* name) const;

    kvAttrStackManager* getAttrStackManager() const { return _attrStack; }
    kvSorter* getSorter() const { return _sorter; }
    // The matrix of the top model-view entry (overrides ignored), null when none is pushed.
    Math::kvMatrix44f* topModelViewMatrix() const;

    static void registerClass(Core::kvMetaObject* type);
    static void _registerClass(kvTraversalFunctionList* table, Core::kvMetaObject* type);
    static void userRegister();
    static void userUnregister();

    kvAttrStackManager* _attrStack = nullptr;
    kvTransformStack* _transformStack = nullptr;
    Gfx::kvVisualContext* _vc = nullptr;
    Gfx::kvCapabilityManager* _capabilityManager = nullptr;
    Attrs::kvAttrDefaultManager* _defaultManager = nullptr;
    Attrs::kvNonRefCountedAttrList* _flushedAttrs = nullptr;
    kvSorter* _sorter = nullptr;
    kvModelViewMatrixAttrPool* _matrixPool = nullptr;
    kvTimeAttrPool* _timePool = nullptr;
    kvVertexBlendMatrixAttrPool* _blendMatrixPool = nullptr;
    kvTextureMatrixAttrPool* _texMatPool = nullptr;
    kvVertexBlendMatrixListAttrPool* _vertexBlendMatListPool = nullptr;
    kvMatrixObjectPool* _matrixObjectPool = nullptr;
    kvProjectionMatrixAttrPool* _projectionMatrixPool = nullptr;
    Math::kvMatrix44f _viewMat = Math::kvMatrix44f::identityMatrix;
    Math::kvMatrix44f _viewMatInv = Math::kvMatrix44f::identityMatrix;
    int32_t _modeMask = 0;
    Attrs::kvMatrixOptStateAttr* _matrixOptimization = nullptr;
    Attrs::kvNormalizeNormalsStateAttr* _normalizeNormalsEnable = nullptr;
    Utils::kvLongStack* _timeStack = nullptr;
    // Matrix objects of the compiled graph being drawn.
    Utils::kvNonRefCountedMatrixObjectList* _matrixObjectList = nullptr;
    int64_t _timeLongBuf = -1;
    bool _timeBuffered = false;
    // Addresses of the matrix arrays actors publish, and the blend-matrix counts.
    Core::kvPointerList* _boneMatrixPaletteList = nullptr;
    Core::kvPointerList* _blendMatrixPaletteList = nullptr;
    Core::kvIntList* _blendMatrixPaletteLengths = nullptr;
    Core::kvStringObjList* _segmentOverrideNames = nullptr;
    kvNodeListList* _segmentOverrideStacks = nullptr;
    kvBlendMatricesAttrPool* _blendMatricesAttrPool = nullptr;
    Math::kvMatrix44f _projMat = Math::kvMatrix44f::identityMatrix;
    Attrs::kvTimeAttr* _defaultTimeAttr = nullptr;
    int32_t _jointChainCount = 0;
    Math::kvMatrix44f _jointMvmBase = Math::kvMatrix44f::identityMatrix;
    Math::kvMatrix44f _jointMvmInverseBase = Math::kvMatrix44f::identityMatrix;
    bool _jointGraphRootTraversed = false;
    KV_FIELD_HANDLES(_attrStack, _transformStack, _vc, _capabilityManager, _defaultManager, _flushedAttrs,
                     _sorter, _matrixPool, _timePool, _blendMatrixPool, _texMatPool, _vertexBlendMatListPool,
                     _matrixObjectPool, _projectionMatrixPool, _viewMat, _viewMatInv, _modeMask,
                     _matrixOptimization, _normalizeNormalsEnable, _timeStack, _matrixObjectList,
                     _timeLongBuf, _timeBuffered, _boneMatrixPaletteList, _blendMatrixPaletteList,
                     _blendMatrixPaletteLengths, _segmentOverrideNames, _segmentOverrideStacks,
                     _blendMatricesAttrPool, _projMat, _defaultTimeAttr, _jointChainCount, _jointMvmBase,
                     _jointMvmInverseBase, _jointGraphRootTraversed)

    static kvTraversalFunctionList* travProcs;

protected:
    kvTraversalFunctionList* classTable() const override { return travProcs; }

private:
    int findSegmentName(const char* lowered, bool& found) const;
};

// One row of the common traversal's handler table: node classes of type
// `type` (and derived) take `handler` unless an earlier row matched.
struct kvCommonTraversalRow {
    Core::kvMetaObject* (*type)();
    kvTraversalFunction handler;
};
// The rows in table order, and their count.
const kvCommonTraversalRow* kvCommonTraversalRows(int& count);

} // namespace Zuz::Sg

namespace Zuz::Sg {
KV_TRAVERSAL_RETURN kvCommonTraverseAttributeSet(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraverseOverrideAttributeSet(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraverseGeometry(kvTraversal* traversal, Core::kvObject* node);
} // namespace Zuz::Sg

namespace Zuz::Sg {
KV_TRAVERSAL_RETURN kvCommonTraverseSwitch(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraverseLod(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraverseTimeSwitch(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraverseTimeTransform(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraverseBillboard(kvTraversal* traversal, Core::kvObject* node);
} // namespace Zuz::Sg

namespace Zuz::Sg {
class kvTransform;
// The two halves of the transform handler: push the transform's matrix
// combined with its parent's (null when the target has no stack), then walk
// the children and pop it.
Math::kvMatrix44f* combineTransformMatrix(kvTransform* transform, kvCommonTraversal* traversal);
KV_TRAVERSAL_RETURN finishTransformTraversal(Math::kvMatrix44f* matrix, kvTransform* transform,
                                             kvCommonTraversal* traversal);
KV_TRAVERSAL_RETURN kvCommonTraverseTransform(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraverseJoint(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraverseLightStateSet(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraverseLightSet(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraverseTransformRecorder(kvTraversal* traversal, Core::kvObject* node);
} // namespace Zuz::Sg

namespace Zuz::Sg {
KV_TRAVERSAL_RETURN kvCommonTraverseStaticGraph(kvTraversal* traversal, Core::kvObject* node);
} // namespace Zuz::Sg
