#include "engine/sg/kvFrustCullTraversal.h"

#include <cmath>

#include "engine/attrs/kvAttrFields.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/math/kvMathMetaField.h"
#include "engine/math/kvVolume.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Attrs;
using namespace Attrs::Fields;
using Math::kvAABox;
using Math::kvMatrix44f;
using Math::kvVec3f;

kvTraversalFunctionList* kvFrustCullTraversal::travProcs = nullptr;

namespace {
// Shared by every instance: the inverse of the last accepted outer frustum scale.
float gInverseOuterScale = 1.0f;
} // namespace

KV_IMPLEMENT_CLASS_EX(kvFrustCullTraversal, kvCommonTraversal, false, &kvFrustCullTraversal::userRegister,
                      nullptr)
KV_FIELDS(kvFrustCullTraversal)
withDefault(KV_FIELD(_compMat, Math::kvMatrix44fMetaField), kvMatrix44f::identityMatrix);
KV_FIELD(_curMVMat, kvRawRefMetaField);
KV_FIELD(_curProjectionMat, kvRawRefMetaField);
constructed(KV_OBJECT_FIELD(_cd, kvClippingStateAttr));
KV_FIELD(_outerFrustCullScale, kvFloatMetaField)->setDefault(1.0f);
KV_FIELD(_outerScissorWindowScale, kvFloatMetaField)->setDefault(2.0f);
constructed(KV_OBJECT_FIELD(_boundingBox, kvAABox));
kvMetaObject::registerClassDestructor(&kvFrustCullTraversal::userUnregister);
KV_FIELDS_END

void kvFrustCullTraversal::userRegister() {
    if (!travProcs)
        travProcs = kvTraversalFunctionList::_instantiate(kvCoreHeap::poolByHandle(kKVMemoryPoolStatic));
    kvMetaObject::registerClassRegistrationCallback(&kvFrustCullTraversal::registerClass);
}

void kvFrustCullTraversal::userUnregister() {
    if (travProcs)
        travProcs->release();
    travProcs = nullptr;
    gInverseOuterScale = 1.0f;
}

void kvFrustCullTraversal::registerClass(kvMetaObject* type) {
    _registerClass(travProcs, type);
}

void kvFrustCullTraversal::_registerClass(kvTraversalFunctionList* table, kvMetaObject* type) {
    kvCommonTraversal::_registerClass(table, type);
    if (!table || !type || !type->isOfType(kvNode::getClassTypeLazy()))
        return;
    kvMetaObject* planarShadow = kvMetaObject::findType("kvPlanarShadowShader");
    _setFunction(table, type,
                 planarShadow && type->isOfType(planarShadow) ? &kvFrustCullPlanarShadowShader
                                                              : &kvFrustCullNode);
}

void kvFrustCullTraversal::userInstantiate(bool bootstrap) {
    kvCommonTraversal::userInstantiate(bootstrap);
    if (bootstrap)
        return;
    kvSmartPointerAssign(_travProcs, travProcs);
    _modeMask |= FRUST_CULL;
    _cd->setState(false);
}

void kvFrustCullTraversal::end(kvNode* root) {
    kvCommonTraversal::end(root);
}

void kvFrustCullTraversal::reset() {
    kvCommonTraversal::reset();
    _curMVMat = nullptr;
    _curProjectionMat = nullptr;
}

bool kvFrustCullTraversal::setOuterFrustCullScale(float s) {
    if (!(s >= 1.0f && s < _outerScissorWindowScale))
        return false;
    _outerFrustCullScale = s;
    gInverseOuterScale = 1.0f / s;
    return true;
}

bool kvFrustCullTraversal::setOuterScissorWindowScale(float s) {
    if (!(s >= 1.0f && s > _outerFrustCullScale))
        return false;
    _outerScissorWindowScale = s;
    return true;
}

void kvFrustCullTraversal::computeCompositeMatrix(kvMatrix44f* mv, kvMatrix44f* proj) {
    if (!mv || !proj)
        return;
    _compMat.multiply(*mv, *proj);
    _curMVMat = mv;
    _curProjectionMat = proj;
}

namespace {

struct ClipPoint {
    float x, y, z, w;
};

// The six inside bits of a clip-space point; a difference that is negative,
// -0.0 included, is inside.
int insideMask(float x, float y, float z, float w) {
    int mask = 0;
    mask |= std::signbit(-w - x) ? 1 : 0;
    mask |= std::signbit(x - w) ? 2 : 0;
    mask |= std::signbit(-w - y) ? 4 : 0;
    mask |= std::signbit(y - w) ? 8 : 0;
    mask |= std::signbit(-w - z) ? 16 : 0;
    mask |= std::signbit(z - w) ? 32 : 0;
    return mask;
}

} // namespace

int kvFrustCullTraversal::testBox(kvVec3f& b, kvVec3f& e, kvMatrix44f& m) {
    ClipPoint p[8];
    int n = 0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) {
                const float cx = b.x + float(i) * e.x;
                const float cy = b.y + float(j) * e.y;
                const float cz = b.z + float(k) * e.z;
                ClipPoint& c = p[n++];
                c.x = cx * m[0] + cy * m[4] + cz * m[8] + m[12];
                c.y = cx * m[1] + cy * m[5] + cz * m[9] + m[13];
                c.z = cx * m[2] + cy * m[6] + cz * m[10] + m[14];
                c.w = cx * m[3] + cy * m[7] + cz * m[11] + m[15];
            }
    bool allBehind = true;
    int orMask = 0, andMask = 63;
    for (const ClipPoint& c : p) {
        allBehind = allBehind && std::signbit(c.w);
        const int mask = insideMask(c.x, c.y, c.z, c.w);
        orMask |= mask;
        andMask &= mask;
    }
    if (allBehind || orMask != 63)
        return kOutside;
    if (andMask == 63)
        return kInside;
    const float inv = gInverseOuterScale;
    if (inv == 1.0f)
        return kStraddling;
    andMask = 63;
    for (const ClipPoint& c : p)
        andMask &= insideMask(c.x * inv, c.y * inv, c.z * inv, c.w);
    return andMask == 63 ? kInsideOuter : kStraddling;
}

namespace {

// The common traversal's function for node's class.
kvTraversalFunction commonFunction(kvObject* object) {
    const int handle = static_cast<kvNode*>(object)->_handle;
    kvTraversalFunctionList* table = kvCommonTraversal::travProcs;
    if (!table || handle < 0 || handle >= table->getCount())
        return nullptr;
    return (*table)[handle];
}

KV_TRAVERSAL_RETURN runCommon(kvTraversal* traversal, kvObject* node) {
    kvTraversalFunction fn = commonFunction(node);
    return fn ? fn(traversal, node) : KV_TRAVERSAL_CONTINUE;
}

} // namespace

int UpdateAndTestVisability(kvFrustCullTraversal* t, kvAABox* box) {
    kvAttrStackManager* stacks = t->_attrStack;
    auto* mvAttr =
        static_cast<kvModelViewMatrixAttr*>(stacks->getCurrentAttr(kvModelViewMatrixAttr::getClassMeta()));
    auto* pAttr =
        static_cast<kvProjectionMatrixAttr*>(stacks->getCurrentAttr(kvProjectionMatrixAttr::getClassMeta()));
    if (!mvAttr || !pAttr)
        return kvFrustCullTraversal::kStraddling;
    kvMatrix44f* mv = &mvAttr->_m;
    kvMatrix44f* p = &pAttr->_m;
    if (mv != t->_curMVMat || p != t->_curProjectionMat)
        t->computeCompositeMatrix(mv, p);
    kvVec3f extent(box->_max.x - box->_min.x, box->_max.y - box->_min.y, box->_max.z - box->_min.z);
    return kvFrustCullTraversal::testBox(box->_min, extent, t->_compMat);
}

KV_TRAVERSAL_RETURN EvaluateVisabilityTestResult(kvTraversal* traversal, kvObject* node, int code) {
    switch (code) {
    case kvFrustCullTraversal::kInside:
    case kvFrustCullTraversal::kInsideOuter: {
        // The whole subtree is inside: walk it with the plain functions.
        kvTraversalFunctionList* own = traversal->_travProcs;
        traversal->_travProcs = kvCommonTraversal::travProcs;
        const KV_TRAVERSAL_RETURN r = runCommon(traversal, node);
        traversal->_travProcs = own;
        return r == KV_TRAVERSAL_STOP ? KV_TRAVERSAL_STOP : KV_TRAVERSAL_CONTINUE;
    }
    case kvFrustCullTraversal::kStraddling:
        return runCommon(traversal, node) == KV_TRAVERSAL_STOP ? KV_TRAVERSAL_STOP : KV_TRAVERSAL_CONTINUE;
    default:
        return KV_TRAVERSAL_CONTINUE;
    }
}

KV_TRAVERSAL_RETURN kvFrustCullNode(kvTraversal* traversal, kvObject* object) {
    auto* t = static_cast<kvFrustCullTraversal*>(traversal);
    auto* node = static_cast<kvNode*>(object);
    if (!(t->_modeMask & kvFrustCullTraversal::FRUST_CULL) || !node->_bound)
        return runCommon(traversal, node);
    kvAABox* box;
    if (node->_bound->getMeta() == kvAABox::getClassMeta()) {
        box = static_cast<kvAABox*>(node->_bound);
    } else {
        box = t->_boundingBox;
        box->_min = kvVec3f(3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
        box->_max = kvVec3f(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f);
        box->extendBy(node->_bound);
    }
    return EvaluateVisabilityTestResult(traversal, node, UpdateAndTestVisability(t, box));
}

KV_TRAVERSAL_RETURN kvFrustCullPlanarShadowShader(kvTraversal* traversal, kvObject* node) {
    return runCommon(traversal, node);
}

} // namespace Zuz::Sg
