#pragma once
// Small ground-collision grids built from a list of triangles, in the layout the test drive
// reads, and an independent check of a grid's invariants.
#include "main/debug/testdrive/clGroundColl.h"

#include <string>
#include <vector>

namespace zz::test {

struct FixtureTriangle {
    stVector3 v[3];
    uint32_t wallEdges = 0; // bit k: the edge from v[k] to v[(k + 1) % 3] as given here
    int32_t atrb = 1;
};

class GroundFixture {
public:
    // Triangles are stored with the grid's winding (reordered when given the other way round) and
    // copied into every block their rectangle touches.
    GroundFixture(const std::vector<FixtureTriangle>& triangles, float blockSizeX, float blockSizeZ);
    GroundFixture(const GroundFixture&) = delete;
    GroundFixture& operator=(const GroundFixture&) = delete;

    const stGroundCollHeader* header() const { return &m_header; }
    stGroundCollHeader* header() { return &m_header; }
    stGroundColl& block(int ix, int iz) {
        return m_blocks[static_cast<size_t>(ix + iz * m_header.blockCountX)];
    }
    std::vector<stGroundCollPlane>& planes(int ix, int iz) {
        return m_planes[static_cast<size_t>(ix + iz * m_header.blockCountX)];
    }

private:
    stGroundCollHeader m_header{};
    std::vector<std::vector<stGroundCollPlane>> m_planes;
    std::vector<std::vector<stGroundCollWall>> m_walls;
    std::vector<stGroundColl> m_blocks;
};

// Every broken invariant of a grid, one line each (empty: the grid is sound): block counts that
// cover the extent, rectangles, unit edge directions, unit upward normals (y in [0.90, 1]) with
// their plane constant, the winding, and wall lists derived from the wall edges.
std::vector<std::string> checkGrid(const stGroundCollHeader& grid);

// A flat square road from (x0, z0) to (x1, z1) at height y as two triangles, every border edge a
// wall.
std::vector<FixtureTriangle> flatSquare(float x0, float z0, float x1, float z1, float y);

} // namespace zz::test
