#pragma once
// Wall planes (polygons of three or four vertices in 3D) and the test of a moving segment
// against them. One process-wide instance, teSingleton<clPlaneHitManager>::sm_instance.
#include "main/debug/testdrive/stGeometry.h"

#include <cstdint>
#include <memory>
#include <vector>

struct stPlane {
    stVector3 vertex[4];
    int32_t num; // vertices used: 3 or 4
};

struct stPlaneHeader {
    const stPlane* planes;
    int32_t count;
};

class clPlaneHitManager {
public:
    struct clPlaneHit {
        stVector3 vertex[4];
        int32_t num;
        stVector3 normal;  // e1 x e2 of the unit first two edges from vertex 0, not rescaled
        float d;           // normal . vertex[0]
        stVector3 edge[4]; // vertex[(i + 1) % num] - vertex[i]
        float minX;
        float maxX;
        float minZ;
        float maxZ;
    };

    // Makes the instance when there is none.
    static void create(const stPlaneHeader& header, int extra);

    // Registers itself as the instance and takes the header's planes; `extra` is room reserved
    // for planes added later.
    clPlaneHitManager(const stPlaneHeader& header, int extra);
    ~clPlaneHitManager();
    clPlaneHitManager(const clPlaneHitManager&) = delete;
    clPlaneHitManager& operator=(const clPlaneHitManager&) = delete;

    bool addPlane(const stPlane& plane);
    // The first plane, in list order, that the segment from a to b passes from the front: the
    // point 2 units before it along the segment and the plane's negated normal.
    bool chk(const stVector3& a, const stVector3& b, stVector3& outPos, stVector3& outNormal) const;
    bool chkLoop(const clVector3& a, const clVector3& b, stVector3& outPos, stVector3& outNormal) const;
    void draw() const;

    size_t size() const { return m_list.size(); }
    const clPlaneHit* at(size_t i) const { return m_list[i].get(); }

private:
    std::vector<std::unique_ptr<clPlaneHit>> m_list;
};
