#include "GroundFixture.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace zz::test {

namespace {

stVector3 sub(const stVector3& a, const stVector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

stVector3 unit(const stVector3& v) {
    const double len = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    return {float(v.x / len), float(v.y / len), float(v.z / len)};
}

float windingOf(const stVector3 v[3]) {
    const stVector3 a = sub(v[1], v[0]);
    const stVector3 b = sub(v[2], v[0]);
    return a.x * b.z - a.z * b.x;
}

stGroundCollPlane makePlane(const FixtureTriangle& t) {
    stGroundCollPlane p{};
    p.vertex[0] = t.v[0];
    p.vertex[1] = t.v[1];
    p.vertex[2] = t.v[2];
    p.wallEdges = t.wallEdges;
    if (windingOf(p.vertex) > 0.0f) {
        // Swap vertices 1 and 2: edge 0 becomes the old edge 2, edge 2 the old edge 0.
        std::swap(p.vertex[1], p.vertex[2]);
        const uint32_t w = t.wallEdges;
        p.wallEdges = ((w >> 2) & 1u) | (w & 2u) | ((w & 1u) << 2);
    }
    p.atrb = t.atrb;
    p.minX = std::min({p.vertex[0].x, p.vertex[1].x, p.vertex[2].x});
    p.maxX = std::max({p.vertex[0].x, p.vertex[1].x, p.vertex[2].x});
    p.minZ = std::min({p.vertex[0].z, p.vertex[1].z, p.vertex[2].z});
    p.maxZ = std::max({p.vertex[0].z, p.vertex[1].z, p.vertex[2].z});
    for (int k = 0; k < 3; ++k)
        p.edgeDir[k] = unit(sub(p.vertex[(k + 1) % 3], p.vertex[k]));
    const stVector3 a = sub(p.vertex[1], p.vertex[0]);
    const stVector3 b = sub(p.vertex[2], p.vertex[0]);
    p.normal = unit({a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x});
    p.d = -(p.normal.x * p.vertex[0].x + p.normal.y * p.vertex[0].y + p.normal.z * p.vertex[0].z);
    return p;
}

stGroundCollWall wallOf(const stGroundCollPlane& p, int k) {
    const stVector3& a = p.vertex[k];
    const stVector3& b = p.vertex[(k + 1) % 3];
    return {
        std::min(a.x, b.x), std::min(a.z, b.z), std::max(a.x, b.x), std::max(a.z, b.z), a.x, a.z, b.x, b.z};
}

// A one-entry record every empty list points at: counts bound the lists, and a block's planes
// pointer is never null except in the terminator.
const stGroundCollPlane kEmptyPlane{};
const stGroundCollWall kEmptyWall{};

} // namespace

GroundFixture::GroundFixture(const std::vector<FixtureTriangle>& triangles, float blockSizeX,
                             float blockSizeZ) {
    std::vector<stGroundCollPlane> all;
    for (const FixtureTriangle& t : triangles)
        all.push_back(makePlane(t));
    float minX = all[0].minX, maxX = all[0].maxX, minZ = all[0].minZ, maxZ = all[0].maxZ;
    for (const stGroundCollPlane& p : all) {
        minX = std::min(minX, p.minX);
        maxX = std::max(maxX, p.maxX);
        minZ = std::min(minZ, p.minZ);
        maxZ = std::max(maxZ, p.maxZ);
    }
    const int countX = std::max(1, int(std::ceil((maxX - minX) / blockSizeX)));
    const int countZ = std::max(1, int(std::ceil((maxZ - minZ) / blockSizeZ)));
    m_header = {countX, countZ, blockSizeX, blockSizeZ, minX, minZ, maxX, maxZ, -minX, -minZ, nullptr};
    const size_t n = size_t(countX) * size_t(countZ);
    m_planes.resize(n);
    m_walls.resize(n);
    for (int iz = 0; iz < countZ; ++iz) {
        for (int ix = 0; ix < countX; ++ix) {
            const float bx0 = minX + float(ix) * blockSizeX, bx1 = bx0 + blockSizeX;
            const float bz0 = minZ + float(iz) * blockSizeZ, bz1 = bz0 + blockSizeZ;
            const size_t i = size_t(ix + iz * countX);
            for (const stGroundCollPlane& p : all) {
                if (p.maxX < bx0 || p.minX > bx1 || p.maxZ < bz0 || p.minZ > bz1)
                    continue;
                m_planes[i].push_back(p);
                for (int k = 0; k < 3; ++k)
                    if (p.wallEdges & (1u << k))
                        m_walls[i].push_back(wallOf(p, k));
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        m_blocks.push_back({m_planes[i].empty() ? &kEmptyPlane : m_planes[i].data(),
                            int32_t(m_planes[i].size()), m_walls[i].empty() ? &kEmptyWall : m_walls[i].data(),
                            int32_t(m_walls[i].size())});
    }
    m_blocks.push_back({nullptr, 0, nullptr, 0});
    m_header.blocks = m_blocks.data();
}

std::vector<FixtureTriangle> flatSquare(float x0, float z0, float x1, float z1, float y) {
    // (x0,z0) -> (x1,z0) -> (x1,z1): the first two edges are borders; (x1,z1) -> (x0,z1) -> (x0,z0)
    // likewise.
    return {FixtureTriangle{{{x0, y, z0}, {x1, y, z0}, {x1, y, z1}}, 0x3, 1},
            FixtureTriangle{{{x1, y, z1}, {x0, y, z1}, {x0, y, z0}}, 0x3, 1}};
}

std::vector<std::string> checkGrid(const stGroundCollHeader& g) {
    std::vector<std::string> faults;
    auto fault = [&](int block, int tri, const std::string& what) {
        std::ostringstream s;
        s << "block " << block << " triangle " << tri << ": " << what;
        faults.push_back(s.str());
    };
    if (g.blockCountX < 1 || g.blockCountZ < 1 || !g.blocks) {
        faults.push_back("no blocks");
        return faults;
    }
    if (g.blockCountX != int(std::ceil((g.maxX - g.minX) / g.blockSizeX)) ||
        g.blockCountZ != int(std::ceil((g.maxZ - g.minZ) / g.blockSizeZ)))
        faults.push_back("block counts do not cover the extent");
    if (g.offsetX != -g.minX || g.offsetZ != -g.minZ)
        faults.push_back("offsets are not the negated minima");
    const int n = g.blockCountX * g.blockCountZ;
    if (g.blocks[n].planes != nullptr)
        faults.push_back("no terminating block");
    for (int b = 0; b < n; ++b) {
        const stGroundColl& block = g.blocks[b];
        if (!block.planes)
            fault(b, -1, "null triangle list before the terminator");
        int wall = 0;
        for (int i = 0; i < block.planeCount; ++i) {
            const stGroundCollPlane& p = block.planes[i];
            if (p.minX != std::min({p.vertex[0].x, p.vertex[1].x, p.vertex[2].x}) ||
                p.maxX != std::max({p.vertex[0].x, p.vertex[1].x, p.vertex[2].x}) ||
                p.minZ != std::min({p.vertex[0].z, p.vertex[1].z, p.vertex[2].z}) ||
                p.maxZ != std::max({p.vertex[0].z, p.vertex[1].z, p.vertex[2].z}))
                fault(b, i, "rectangle");
            for (int k = 0; k < 3; ++k) {
                const stVector3 e = unit(sub(p.vertex[(k + 1) % 3], p.vertex[k]));
                const stVector3& d = p.edgeDir[k];
                if (std::fabs(e.x - d.x) > 1e-4f || std::fabs(e.y - d.y) > 1e-4f ||
                    std::fabs(e.z - d.z) > 1e-4f)
                    fault(b, i, "edge direction " + std::to_string(k));
            }
            const stVector3& nv = p.normal;
            const float len = std::sqrt(nv.x * nv.x + nv.y * nv.y + nv.z * nv.z);
            if (std::fabs(len - 1.0f) > 1e-4f || nv.y < 0.90f || nv.y > 1.0f)
                fault(b, i, "normal");
            for (int k = 0; k < 3; ++k) {
                const stVector3& v = p.vertex[k];
                if (std::fabs(nv.x * v.x + nv.y * v.y + nv.z * v.z + p.d) > 1e-2f)
                    fault(b, i, "plane constant");
            }
            if (!(windingOf(p.vertex) < 0.0f))
                fault(b, i, "winding");
            if (p.wallEdges & ~7u)
                fault(b, i, "wall edge bits");
            for (int k = 0; k < 3; ++k) {
                if (!(p.wallEdges & (1u << k)))
                    continue;
                const stGroundCollWall want = wallOf(p, k);
                if (wall >= block.wallCount) {
                    fault(b, i, "missing wall record");
                    continue;
                }
                const stGroundCollWall& w = block.walls[wall++];
                if (w.x1 != want.x1 || w.z1 != want.z1 || w.x2 != want.x2 || w.z2 != want.z2 ||
                    w.minX != want.minX || w.minZ != want.minZ || w.maxX != want.maxX || w.maxZ != want.maxZ)
                    fault(b, i, "wall record " + std::to_string(k));
            }
        }
        if (wall != block.wallCount)
            fault(b, -1, "wall count is not the count of wall edges");
    }
    return faults;
}

} // namespace zz::test
