#pragma once

// Tests a probe (a volume and a set of rays, in world coordinates) against a
// scene: node bounds against the volume, geometry bounds against the rays and
// the rays against the triangles of geometry. The traversal keeps the nodes
// and the matrix from the root down and hands every hit to a callback, which
// decides whether the walk goes on.

#include <cstdint>

#include "engine/core/object/kvDataLists.h"
#include "engine/math/kvRay.h"
#include "engine/math/kvVolumeLists.h"
#include "engine/sg/kvNode.h"
#include "engine/sg/kvTraversal.h"
#include "engine/utils/kvStacks.h"

namespace Zuz::Core {
class kvMetaEnum;
}
namespace Zuz::Attrs {
class kvAttr;
}

namespace Zuz::Sg {

class kvIntersectTraversal;

// The volume and rays tested against a scene, with the triangle sides each ray hits.
class kvProbe : public Core::kvObject {
    KV_DECLARE_CLASS(kvProbe)

public:
    using ISET_SIDES = Math::kvRay::ISET_SIDES;

    // Ray i gets pos, dir, len and sides; the lists grow to i + 1 entries when needed.
    void setRay(int i, Math::kvVec3f& pos, Math::kvVec3f& dir, float len, ISET_SIDES sides);
    void appendRay(Math::kvVec3f& pos, Math::kvVec3f& dir, float len, ISET_SIDES sides);

    int getRayCount() const { return _rays ? _rays->getCount() : 0; }
    Math::kvRay* getRay(int i) const { return i >= 0 && i < getRayCount() ? _rays->get(i) : nullptr; }
    ISET_SIDES getSides(int i) const;

    Math::kvVolume* _volume = nullptr;
    Math::kvRayList* _rays = nullptr;
    Core::kvIntList* _intersectFaceType = nullptr;
    KV_FIELD_HANDLES(_volume, _rays, _intersectFaceType)
};

// What the traversal hands the callback for one hit; valid only during the call.
struct kvIntersectHitInfo {
    enum HIT_TYPE : uint32_t { VOLUME_HIT = 1, RAY_BOUND_HIT = 2, RAY_TRIANGLE_HIT = 4 };

    uint32_t type = 0;
    kvProbe* probe = nullptr;
    kvNodeList* nodeStack = nullptr;
    const Math::kvMatrix44f* matrix = nullptr;
    const Math::kvRay* ray = nullptr;
    float distance = 0.0f;
    Math::kvVec3f point{0, 0, 0};
    Math::kvVec3f localPoint{0, 0, 0};
    Math::kvVec3f normal{0, 0, 0};
    int attrIndex = -1;
    int primIndex = -1;
    int vertexIndex = -1;
};

// 0 lets the test go on; any other KV_TRAVERSAL_RETURN value ends the test of
// the current node with that value.
using kvIntersectHitFunction = int (*)(kvIntersectTraversal*, kvNode*, kvIntersectHitInfo*);

class kvIntersectTraversal : public kvTraversal {
    KV_DECLARE_CLASS(kvIntersectTraversal)

public:
    enum ISECT_TRAVERSAL_MODE : int32_t {
        START_BIT = 0,
        VOLUME_VOLUME = 1,
        RAYS_VOLUME = 2,
        RAYS_POLYGON = 4,
        HIT_NORMAL = 16,
        END_BIT = 16,
    };
    static Core::kvMetaEnum* getISECT_TRAVERSAL_MODEMetaEnum();

    void userInstantiate(bool bootstrap) override;
    void userRelease() override {}
    void userResetFields(bool deep) override;
    void begin(kvNode*) override {}
    void end(kvNode*) override {}

    // Back to one identity matrix and no node.
    void reset();
    // Tests one node's bound and geometry against the probe: 0 to go on,
    // else a KV_TRAVERSAL_RETURN value (1 prunes).
    int intersect(kvNode* node);
    // The next hit of the ray on the attribute's triangles after the one at
    // (primIndex, vertexIndex), or the first when continueSearch is false or
    // an index is -1. False when there is none or the attribute is not searched.
    bool intersectRay(Attrs::kvAttr* attr, const Math::kvRay* ray, Math::kvVec3f& point,
                      Math::kvVec3f& normal, int& primIndex, int& vertexIndex, Math::kvRay::ISET_SIDES sides,
                      bool continueSearch);

    void setProbe(kvProbe* probe);
    void setHitProc(kvIntersectHitFunction fn) { _hitProc = reinterpret_cast<void*>(fn); }

    static void registerClass(Core::kvMetaObject* type);
    static void userRegister();
    static void userUnregister();

    Utils::kvMatrixStack* _matStack = nullptr;
    kvNodeList* _nodeStack = nullptr;
    kvProbe* _probe = nullptr;
    int32_t _mode = VOLUME_VOLUME | RAYS_POLYGON;
    void* _hitProc = nullptr;
    Math::kvVolumeList* _volumes = nullptr;
    Math::kvRay* _ray = nullptr;
    KV_FIELD_HANDLES(_matStack, _nodeStack, _probe, _mode, _hitProc, _volumes, _ray)

    static kvTraversalFunctionList* travProcs;

    // Node stack helpers of the node functions.
    void pushNode(kvNode* node);
    void popNode();

protected:
    kvTraversalFunctionList* classTable() const override { return travProcs; }

private:
    int callHit(kvNode* node, kvIntersectHitInfo& hit);
};

KV_TRAVERSAL_RETURN kvIntersectNode(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvIntersectGroup(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvIntersectTransform(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvIntersectGeometry(kvTraversal* traversal, Core::kvObject* node);

} // namespace Zuz::Sg
