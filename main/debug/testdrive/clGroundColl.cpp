#include "main/debug/testdrive/clGroundColl.h"

#include "main/debug/testdrive/clPlaneHitManager.h"
#include "main/util/system/teSingleton.h"

#include <cmath>
#include <cstdio>

namespace {

// Index of a coordinate along one axis: q truncated toward zero, so a point less than one block
// below the grid's edge still falls into block 0. False when the index lies outside 0..count-1
// (or q is not a number); q is range-checked before the cast.
bool blockIndex(float q, int32_t count, int32_t& out) {
    if (!(q > -1.0f) || !(q < static_cast<float>(count)))
        return false;
    out = static_cast<int32_t>(q);
    return out >= 0 && out < count;
}

void outGround() {
    std::puts("out ground coll");
}

float planeHeight(const stGroundCollPlane& t, float x, float y, float z) {
    const float f = t.normal.y == 0.0f ? 0.0f : 1.0f / t.normal.y;
    return y - f * (t.normal.x * x + t.normal.y * y + t.normal.z * z + t.d);
}

// The segment crossing of the wall tests: the moving segment P1-P2 against the wall P3-P4, end
// points included; the crossing point lies on the moving segment.
bool lineCross(float x1, float z1, float x2, float z2, float x3, float z3, float x4, float z4, float& outX,
               float& outZ) {
    if ((x1 == x2 && z1 == z2) || (x3 == x4 && z3 == z4))
        return false;
    const float ax = x2 - x1;
    const float az = z2 - z1;
    const float bx = x4 - x3;
    const float bz = z4 - z3;
    const float den = ax * bz - az * bx;
    if (den == 0.0f)
        return false;
    const float tn = bx * (z1 - z3) + bz * (x3 - x1);
    const float un = ax * (z1 - z3) + az * (x3 - x1);
    if (den > 0.0f) {
        if (!(tn >= 0.0f && tn <= den && un >= 0.0f && un <= den))
            return false;
    } else if (!(tn <= 0.0f && tn >= den && un <= 0.0f && un >= den)) {
        return false;
    }
    const float t = tn / den;
    outX = x1 + t * ax;
    outZ = z1 + t * az;
    return true;
}

stVector3 unitXZ(float x, float z) {
    const float len = std::sqrt(x * x + z * z);
    if (!(len > 0.0f))
        return {0.0f, 0.0f, 0.0f};
    return {x / len, 0.0f, z / len};
}

} // namespace

// ---- registry and grid geometry ----

void clGroundColl::setGround(const stGroundCollHeader* first, const stGroundCollHeader* second) {
    headlist[0] = first;
    headlist[1] = second;
}

float clGroundColl::setWallHigh(float h) {
    const float before = high_y;
    high_y = h;
    return before;
}

const stGroundColl* clGroundColl::blockOf(const stGroundCollHeader* grid, float x, float z) {
    int32_t ix = 0;
    int32_t iz = 0;
    if (!blockIndex((x + grid->offsetX) / grid->blockSizeX, grid->blockCountX, ix) ||
        !blockIndex((z + grid->offsetZ) / grid->blockSizeZ, grid->blockCountZ, iz))
        return nullptr;
    return &grid->blocks[ix + iz * grid->blockCountX];
}

bool clGroundColl::onPlane(const stGroundCollPlane& t, float x, float z) {
    if (!(t.minX <= x && x <= t.maxX && t.minZ <= z && z <= t.maxZ))
        return false;
    for (int k = 0; k < 3; ++k) {
        const float s = (t.vertex[k].x - x) * t.edgeDir[k].z + (z - t.vertex[k].z) * t.edgeDir[k].x;
        if (!(s <= 0.0f))
            return false;
    }
    return true;
}

void clGroundColl::getBlock(float x, float z, int grid, const stGroundColl** out) {
    for (int i = 0; i < 9; ++i)
        out[i] = nullptr;
    if (grid < 0 || grid > 1 || !headlist[grid])
        return;
    const stGroundCollHeader* g = headlist[grid];
    const float qx = (x + g->offsetX) * (1.0f / g->blockSizeX);
    const float qz = (z + g->offsetZ) * (1.0f / g->blockSizeZ);
    // Far outside (or not a number): no neighbour can be inside. Within the range the cast is
    // defined and truncates toward zero.
    const float limit = 1.0e9f;
    if (!(std::fabs(qx) < limit) || !(std::fabs(qz) < limit))
        return;
    const int64_t ix = static_cast<int32_t>(qx);
    const int64_t iz = static_cast<int32_t>(qz);
    for (int dz = -1; dz <= 1; ++dz) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int64_t bx = ix + dx;
            const int64_t bz = iz + dz;
            if (bx < 0 || bx >= g->blockCountX || bz < 0 || bz >= g->blockCountZ)
                continue;
            out[3 * (dz + 1) + (dx + 1)] = &g->blocks[bx + bz * g->blockCountX];
        }
    }
}

// ---- point queries ----

bool clGroundColl::chkPoint(const stVector3* pos, float* height, stVector3* normal, unsigned long* atrb) {
    const stGroundCollHeader* grid = headlist[0];
    if (!grid)
        return false;
    const stGroundColl* block = blockOf(grid, pos->x, pos->z);
    if (!block) {
        outGround();
        return false;
    }
    for (int32_t i = 0; i < block->planeCount; ++i) {
        const stGroundCollPlane& t = block->planes[i];
        if (!onPlane(t, pos->x, pos->z))
            continue;
        *height = planeHeight(t, pos->x, pos->y, pos->z);
        if (normal)
            *normal = t.normal;
        if (atrb)
            *atrb = static_cast<uint32_t>(t.atrb);
        return true;
    }
    return false;
}

bool clGroundColl::chkPoint2(const stVector3* pos, float* height, stVector3* normal) {
    for (const stGroundCollHeader* grid : headlist) {
        if (!grid)
            continue;
        const stGroundColl* block = blockOf(grid, pos->x, pos->z);
        if (!block) {
            outGround();
            continue;
        }
        for (int32_t i = 0; i < block->planeCount; ++i) {
            const stGroundCollPlane& t = block->planes[i];
            if (!onPlane(t, pos->x, pos->z))
                continue;
            *height = planeHeight(t, pos->x, pos->y, pos->z);
            if (normal)
                *normal = t.normal;
            return true;
        }
    }
    return false;
}

bool clGroundColl::chkPointC(const stVector3*, float*, stVector3*) {
    return false;
}

bool clGroundColl::chkPointHeightDifference(const stVector3* pos, float heightDiff, float* height,
                                            stVector3* normal, unsigned long* atrb) {
    const stGroundCollHeader* grid = headlist[0];
    if (!grid)
        return false;
    // Written before the point is read: a caller that passes the point's own y as the output
    // probes from here, below every surface, and so gets the lowest surface under the point.
    *height = -100000.0f;
    const float x = pos->x;
    const float z = pos->z;
    const stGroundColl* block = blockOf(grid, x, z);
    if (!block) {
        outGround();
        return false;
    }
    const float yp = pos->y + heightDiff;
    float best = 1.0e12f;
    bool found = false;
    bool haveFallback = false;
    float fbHeight = 0.0f;
    stVector3 fbNormal{};
    int32_t fbAtrb = 0;
    for (int32_t i = 0; i < block->planeCount; ++i) {
        const stGroundCollPlane& t = block->planes[i];
        if (!onPlane(t, x, z))
            continue;
        float f = 0.0f;
        if (t.normal.y == 0.0f)
            std::puts("b is zero");
        else
            f = 1.0f / t.normal.y;
        const float dist = (t.normal.x * x + t.normal.y * yp + t.normal.z * z + t.d) * f;
        const float g = yp - dist;
        const float s = (x - t.vertex[0].x) * t.normal.x + (yp - t.vertex[0].y) * t.normal.y +
                        (z - t.vertex[0].z) * t.normal.z;
        if (s >= 0.0f && g >= *height) {
            *height = g;
            if (normal)
                *normal = t.normal;
            if (atrb)
                *atrb = static_cast<uint32_t>(t.atrb);
            found = true;
        } else if (std::fabs(dist) <= best) {
            best = std::fabs(dist);
            haveFallback = true;
            fbHeight = g;
            fbNormal = t.normal;
            fbAtrb = t.atrb;
        }
    }
    if (found)
        return true;
    if (!haveFallback)
        return false;
    *height = fbHeight;
    if (normal)
        *normal = fbNormal;
    if (atrb)
        *atrb = static_cast<uint32_t>(fbAtrb);
    return true;
}

int clGroundColl::createWall() {
    clPlaneHitManager* manager = teSingleton<clPlaneHitManager>::sm_instance;
    if (!manager)
        return -1;
    int count = 0;
    const stGroundCollHeader* grid = headlist[0];
    if (grid) {
        // Up to the terminating block, and never past the grid's own block count.
        const int64_t blocks = static_cast<int64_t>(grid->blockCountX) * grid->blockCountZ;
        for (int64_t b = 0; b < blocks && grid->blocks[b].planes; ++b) {
            const stGroundColl& block = grid->blocks[b];
            for (int32_t i = 0; i < block.planeCount; ++i) {
                const stGroundCollPlane& t = block.planes[i];
                if (t.atrb >= 0)
                    continue;
                stPlane plane{};
                plane.vertex[0] = t.vertex[0];
                plane.vertex[1] = t.vertex[1];
                plane.vertex[2] = t.vertex[2];
                plane.num = 3;
                manager->addPlane(plane);
                ++count;
            }
        }
    }
    std::printf("wall create member %d\n", count);
    return count;
}

// ---- the collider ----

clGroundColl::clGroundColl(float x, float y, float z) {
    init(x, y, z);
}

void clGroundColl::init(float x, float y, float z) {
    m_cur = 0;
    for (stGroundCollSlot& slot : m_slot)
        slot = stGroundCollSlot{nullptr, nullptr, {x, y, z}, false};
    m_slot[0].flag = chkGround_(x, y, z);
}

bool clGroundColl::setPosition(float x, float y, float z) {
    m_cur = 1 - m_cur;
    cur().pos = {x, y, z};
    cur().flag = chkGround_(x, y, z);
    return cur().flag;
}

bool clGroundColl::chkGround_(float x, float y, float z) {
    stGroundCollSlot& slot = cur();
    slot.block = nullptr;
    slot.plane = nullptr;
    const stGroundCollHeader* grid = headlist[0];
    if (!grid)
        return false;
    const stGroundColl* block = blockOf(grid, x, z);
    if (!block) {
        outGround();
        return false;
    }
    slot.block = block;
    for (int32_t i = 0; i < block->planeCount; ++i) {
        const stGroundCollPlane& t = block->planes[i];
        if (!onPlane(t, x, z))
            continue;
        slot.pos = {x, planeHeight(t, x, y, z), z};
        slot.plane = &t;
        return true;
    }
    return false;
}

bool clGroundColl::chkLineCross_(float x1, float z1, float x2, float z2, float x3, float z3, float x4,
                                 float z4, stVector3* out) {
    return lineCross(x1, z1, x2, z2, x3, z3, x4, z4, out->x, out->z);
}

bool clGroundColl::chkPlaneWall_(const stGroundCollPlane* plane, const stLine* line) {
    if (!plane || plane->wallEdges == 0)
        return false;
    for (int k = 0; k < 3; ++k) {
        if (!(plane->wallEdges & (1u << k)))
            continue;
        const stVector3& a = plane->vertex[k];
        const stVector3& b = plane->vertex[(k + 1) % 3];
        if (lineCross(line->x1, line->z1, line->x2, line->z2, a.x, a.z, b.x, b.z, m_wallHitPos.x,
                      m_wallHitPos.z)) {
            m_wallNormal = unitXZ(a.z - b.z, b.x - a.x);
            return true;
        }
    }
    return false;
}

bool clGroundColl::chkBlockWall_(const stGroundColl* block, const stLine* line) {
    if (!block || block->wallCount < 1)
        return false;
    const float minX = std::fmin(line->x1, line->x2);
    const float maxX = std::fmax(line->x1, line->x2);
    const float minZ = std::fmin(line->z1, line->z2);
    const float maxZ = std::fmax(line->z1, line->z2);
    for (int32_t i = 0; i < block->wallCount; ++i) {
        const stGroundCollWall& w = block->walls[i];
        if (!(minZ <= w.maxZ && w.minZ <= maxZ && minX <= w.maxX && w.minX <= maxX))
            continue;
        if (lineCross(line->x1, line->z1, line->x2, line->z2, w.x1, w.z1, w.x2, w.z2, m_wallHitPos.x,
                      m_wallHitPos.z)) {
            m_wallNormal = unitXZ(w.z1 - w.z2, w.x2 - w.x1);
            return true;
        }
    }
    return false;
}

bool clGroundColl::searchWalls(const stLine& line) {
    const stGroundCollSlot& p = prev();
    if (chkPlaneWall_(p.plane, &line) || chkBlockWall_(p.block, &line))
        return true;
    const stGroundCollSlot& c = cur();
    return chkPlaneWall_(c.plane, &line) || chkBlockWall_(c.block, &line);
}

bool clGroundColl::chkWall() {
    const stLine line{prev().pos.x, prev().pos.z, cur().pos.x, cur().pos.z};
    return searchWalls(line);
}

bool clGroundColl::stop() {
    stGroundCollSlot& c = cur();
    const stGroundCollSlot& p = prev();
    const float dx = p.pos.x - c.pos.x;
    const float dz = p.pos.z - c.pos.z;
    const float len2 = dx * dx + dz * dz;
    if (!(len2 > 0.0f)) {
        m_retVec = {0.0f, 0.0f, 0.0f};
        m_wallHitPos.x = 0.0f;
        m_wallHitPos.z = 0.0f;
        return false;
    }
    const float len = std::sqrt(len2);
    m_wallHitPos.x += 2.0f * (dx / len);
    m_wallHitPos.z += 2.0f * (dz / len);
    m_retVec = {m_wallHitPos.x - c.pos.x, 0.0f, m_wallHitPos.z - c.pos.z};
    c.pos.x = m_wallHitPos.x;
    c.pos.z = m_wallHitPos.z;
    bool g = chkGround_(c.pos.x, c.pos.y, c.pos.z);
    if (!g) {
        cur().pos = prev().pos;
        m_retVec = {0.0f, 0.0f, 0.0f};
        g = chkGround_(cur().pos.x, cur().pos.y, cur().pos.z);
    }
    cur().flag = g;
    return g;
}

bool clGroundColl::reflect(stVector3* dir) {
    const stVector3& n = m_wallNormal;
    const float dx = prev().pos.x - cur().pos.x;
    const float dz = prev().pos.z - cur().pos.z;
    const float k = 2.0f * (dx * n.x + dz * n.z);
    const float rx = n.x * k - dx;
    const float rz = n.z * k - dz;
    const float len = std::sqrt(rx * rx + rz * rz);
    m_reflectPower = len;
    *dir = {0.0f, 0.0f, 0.0f};
    if (len > 0.0f)
        *dir = {rx / len, 0.0f, rz / len};
    stop();
    return len > 0.0f;
}

bool clGroundColl::slide() {
    stop();
    const float tx = -m_wallNormal.z;
    const float tz = m_wallNormal.x;
    stGroundCollSlot& c = cur();
    const float side = (prev().pos.x - c.pos.x) * tx + (prev().pos.z - c.pos.z) * tz;
    if (side > 0.0f) {
        c.pos.x += tx;
        c.pos.z += tz;
    } else {
        c.pos.x -= tx;
        c.pos.z -= tz;
    }
    const bool g = chkGround_(c.pos.x, c.pos.y, c.pos.z);
    cur().flag = g;
    if (!g)
        chkWall();
    return stop();
}

bool clGroundColl::chk2Point(const stVector3* p0, const stVector3* p1, stVector3* outPos,
                             stVector3* outNormal) {
    bool hit = false;
    if (clPlaneHitManager* manager = teSingleton<clPlaneHitManager>::sm_instance) {
        const stVector3 a{p0->x, p0->y + 1.0f, p0->z};
        const stVector3 b{p1->x, p1->y + 1.0f, p1->z};
        hit = manager->chk(a, b, *outPos, *outNormal);
    }
    if (!hit) {
        clGroundColl coll(p0->x, p0->y, p0->z);
        if (coll.setPosition(p1->x, p1->y, p1->z))
            return false;
        if (!coll.chkWall())
            return false;
        if (!coll.stop())
            return false;
        outPos->x = coll.m_wallHitPos.x;
        outPos->z = coll.m_wallHitPos.z;
        *outNormal = coll.m_wallNormal;
    }
    // The lowest surface under the point: the query starts its probe from its own height output.
    chkPointHeightDifference(outPos, 0.0f, &outPos->y, nullptr, nullptr);
    return true;
}
