#pragma once
// The test drive's ground: a ground-collision grid (surface triangles bucketed into blocks over
// the x-z plane, with the surface's border edges as walls), its registry and point queries, and
// the collider that follows one moving point over it and stops it at the walls.
#include "main/debug/testdrive/stGeometry.h"

#include <cstdint>

// One surface triangle. Winding: with a = vertex[1] - vertex[0] and b = vertex[2] - vertex[0],
// a.x * b.z - a.z * b.x < 0.
struct stGroundCollPlane {
    float minX;
    float minZ;
    float maxX;
    float maxZ;
    stVector3 vertex[3];
    stVector3 edgeDir[3]; // unit direction from vertex[k] to vertex[(k + 1) % 3]
    uint32_t wallEdges;   // bit k: edge k is a border of the drivable surface
    int32_t atrb;         // negative: the triangle becomes a wall plane
    stVector3 normal;     // unit, pointing up
    float d;              // normal . p + d = 0 on the triangle
};

// One wall segment: edge k of a triangle, from vertex[k] to vertex[(k + 1) % 3].
struct stGroundCollWall {
    float minX;
    float minZ;
    float maxX;
    float maxZ;
    float x1;
    float z1;
    float x2;
    float z2;
};

// One block. Only the counts bound the lists; `planes` is never null except in the block that
// ends the block array.
struct stGroundColl {
    const stGroundCollPlane* planes;
    int32_t planeCount;
    const stGroundCollWall* walls;
    int32_t wallCount;
};

// A grid: blockCountX * blockCountZ blocks row by row (block (ix, iz) is ix + iz * blockCountX),
// followed by the terminating block.
struct stGroundCollHeader {
    int32_t blockCountX;
    int32_t blockCountZ;
    float blockSizeX;
    float blockSizeZ;
    float minX;
    float minZ;
    float maxX;
    float maxZ;
    float offsetX; // -minX
    float offsetZ; // -minZ
    const stGroundColl* blocks;
};

static_assert(sizeof(stGroundCollPlane) == 112);
static_assert(sizeof(stGroundCollWall) == 32);

// The query segment of the wall tests.
struct stLine {
    float x1;
    float z1;
    float x2;
    float z2;
};

struct stGroundCollSlot {
    const stGroundColl* block;
    const stGroundCollPlane* plane;
    stVector3 pos;
    bool flag;
};

class clGroundColl {
public:
    clGroundColl(float x, float y, float z);
    void init(float x, float y, float z);

    bool setPosition(float x, float y, float z);
    bool chkGround_(float x, float y, float z);
    static bool chkLineCross_(float x1, float z1, float x2, float z2, float x3, float z3, float x4, float z4,
                              stVector3* out);
    bool chkPlaneWall_(const stGroundCollPlane* plane, const stLine* line);
    bool chkBlockWall_(const stGroundColl* block, const stLine* line);
    bool chkWall();
    bool stop();
    bool reflect(stVector3* dir);
    bool slide();

    float getPosX() const { return cur().pos.x; }
    float getPosY() const { return cur().pos.y; }
    float getPosZ() const { return cur().pos.z; }
    const stVector3* getPos() const { return &cur().pos; }
    bool getFlag() const { return cur().flag; }
    const stGroundCollPlane* getGrdPlane() const { return cur().plane; }
    int32_t getGrdAtrb() const { return cur().plane ? cur().plane->atrb : 0; }
    const stVector3* getWallNormal() const { return &m_wallNormal; }
    const stVector3* getWallHitPos() const { return &m_wallHitPos; }
    float getReflectPower() const { return m_reflectPower; }
    const stVector3* getRetVec() const { return &m_retVec; }

    // The wall test of one step from p0 to p1: true with the point just before the wall (on the
    // lowest surface under it) and the wall's normal when the step left the ground through a wall.
    static bool chk2Point(const stVector3* p0, const stVector3* p1, stVector3* outPos, stVector3* outNormal);

    // Grid registry. Slot 0 is the grid of every query; slot 1 is read only by chkPoint2 and
    // getBlock.
    static void setGround(const stGroundCollHeader* first, const stGroundCollHeader* second);
    static float setWallHigh(float h);
    static void getBlock(float x, float z, int grid, const stGroundColl** out);

    // Point queries over the registered grid; each returns true when it found ground. Optional
    // outputs may be null.
    static bool chkPoint(const stVector3* pos, float* height, stVector3* normal, unsigned long* atrb);
    static bool chkPointHeightDifference(const stVector3* pos, float heightDiff, float* height,
                                         stVector3* normal, unsigned long* atrb);
    static bool chkPoint2(const stVector3* pos, float* height, stVector3* normal);
    static bool chkPointC(const stVector3* pos, float* height, stVector3* normal);

    // Turns every triangle of grid slot 0 with a negative attribute into a wall plane of the plane
    // hit manager; the count added, or -1 without a manager.
    static int createWall();

    // The block of (x, z) in `grid` by the division form (index truncated toward zero), or null
    // outside the grid.
    static const stGroundColl* blockOf(const stGroundCollHeader* grid, float x, float z);
    // The triangle test: (x, z) inside the triangle's rectangle and inside its three edges.
    static bool onPlane(const stGroundCollPlane& t, float x, float z);

    static inline const stGroundCollHeader* headlist[2] = {nullptr, nullptr};
    static inline float high_y = 0.0f;

private:
    stGroundCollSlot& cur() { return m_slot[m_cur]; }
    const stGroundCollSlot& cur() const { return m_slot[m_cur]; }
    stGroundCollSlot& prev() { return m_slot[(m_cur + 1) % 2]; }
    bool searchWalls(const stLine& line);

    stGroundCollSlot m_slot[2];
    stVector3 m_wallNormal{0.0f, 0.0f, 0.0f};
    stVector3 m_wallHitPos{0.0f, 0.0f, 0.0f};
    int32_t m_cur = 0;
    float m_reflectPower = 0.0f;
    stVector3 m_retVec{0.0f, 0.0f, 0.0f};
};
