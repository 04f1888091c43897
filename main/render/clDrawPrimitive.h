#pragma once
// Least form of the debug primitive drawer: it keeps each frame's road and wall batches of
// triangles (engine units) for the draw step. The drawing itself comes with the render layer.
#include "engine/math/kvVec3f.h"

#include <vector>

class clDrawPrimitive {
public:
    static constexpr int kMaxTriangles = 4096;

    static clDrawPrimitive* getInstance() {
        static clDrawPrimitive instance;
        return &instance;
    }

    // Empties both batches for the next frame.
    void begin() {
        m_road.clear();
        m_wall.clear();
    }
    // A quad in order becomes the triangles 0, 1, 2 and 2, 3, 0; 0 when the batch is full.
    int entryRoad(const Zuz::Math::kvVec3f* quad) { return entry(m_road, quad); }
    int entryWall(const Zuz::Math::kvVec3f* quad) { return entry(m_wall, quad); }

    const std::vector<Zuz::Math::kvVec3f>& road() const { return m_road; }
    const std::vector<Zuz::Math::kvVec3f>& wall() const { return m_wall; }

private:
    static int entry(std::vector<Zuz::Math::kvVec3f>& batch, const Zuz::Math::kvVec3f* q) {
        if (batch.size() / 3 + 2 > static_cast<size_t>(kMaxTriangles))
            return 0;
        batch.insert(batch.end(), {q[0], q[1], q[2], q[2], q[3], q[0]});
        return 1;
    }

    std::vector<Zuz::Math::kvVec3f> m_road;
    std::vector<Zuz::Math::kvVec3f> m_wall;
};
