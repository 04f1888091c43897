#pragma once

// The render walk with view-frustum culling: each node's bounding box is
// classified in clip space before the node is handled. A node wholly outside
// is skipped with its subtree, a node wholly inside is walked without further
// tests, a straddling node is walked and its children are tested in turn.
// An enlarged outer frustum can treat boxes within a guard band as inside.

#include <cstdint>

#include "engine/attrs/kvStateAttrs.h"
#include "engine/math/kvAABox.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec3f.h"
#include "engine/sg/kvCommonTraversal.h"

namespace Zuz::Sg {

class kvFrustCullTraversal : public kvCommonTraversal {
    KV_DECLARE_CLASS(kvFrustCullTraversal)

public:
    enum FRUST_CULL_TRAVERSAL_FLAG : int32_t {
        START_BIT = 9,
        FRUST_CULL_START_BIT = 9,
        FRUST_CULL = 512,
        FRUST_CULL_END_BIT = 9,
        END_BIT = 9,
    };
    // Box test results.
    enum : int32_t { kInside = 1, kOutside = 2, kStraddling = 3, kInsideOuter = 5 };

    void userInstantiate(bool bootstrap) override;
    void end(kvNode* root) override;
    void reset() override;

    bool setOuterFrustCullScale(float s);
    bool setOuterScissorWindowScale(float s);
    void computeCompositeMatrix(Math::kvMatrix44f* mv, Math::kvMatrix44f* proj);
    static int testBox(Math::kvVec3f& min, Math::kvVec3f& max, Math::kvMatrix44f& m);

    static void registerClass(Core::kvMetaObject* type);
    static void _registerClass(kvTraversalFunctionList* table, Core::kvMetaObject* type);
    static void userRegister();
    static void userUnregister();

    Math::kvMatrix44f _compMat = Math::kvMatrix44f::identityMatrix;
    void* _curMVMat = nullptr;
    void* _curProjectionMat = nullptr;
    Attrs::kvClippingStateAttr* _cd = nullptr;
    float _outerFrustCullScale = 1.0f;
    float _outerScissorWindowScale = 2.0f;
    Math::kvAABox* _boundingBox = nullptr;
    KV_FIELD_HANDLES(_compMat, _curMVMat, _curProjectionMat, _cd, _outerFrustCullScale,
                     _outerScissorWindowScale, _boundingBox)

    static kvTraversalFunctionList* travProcs;

protected:
    kvTraversalFunctionList* classTable() const override { return travProcs; }
};

KV_TRAVERSAL_RETURN kvFrustCullNode(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvFrustCullPlanarShadowShader(kvTraversal* traversal, Core::kvObject* node);
int UpdateAndTestVisability(kvFrustCullTraversal* traversal, Math::kvAABox* box);
KV_TRAVERSAL_RETURN EvaluateVisabilityTestResult(kvTraversal* traversal, Core::kvObject* node, int code);

} // namespace Zuz::Sg
