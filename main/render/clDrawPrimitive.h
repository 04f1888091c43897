#pragma once
// Least form of the debug primitive drawer: the application makes it with the render layer,
// brackets every frame with begin and end, and the race's debug course mesh puts each frame's
// road and wall batches of triangles (engine units) in it. The drawing itself comes with the
// render layer.
#include "engine/math/kvVec3f.h"

#include <vector>

class clRenderBuffer;
class clRenderScene;

class clDrawPrimitive {
public:
    static constexpr int kMaxTriangles = 4096;

    static clDrawPrimitive* create(clRenderBuffer*, clRenderScene*) {
        if (!sm_instance)
            sm_instance = new clDrawPrimitive;
        return sm_instance;
    }
    // Null until the application made it.
    static clDrawPrimitive* getInstance() { return sm_instance; }
    static void destroy() {
        delete sm_instance;
        sm_instance = nullptr;
    }

    // Empties both batches for the next frame.
    void begin() {
        ++m_begins;
        m_road.clear();
        m_wall.clear();
    }
    void end() { ++m_ends; }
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

public:
    int m_begins = 0;
    int m_ends = 0;

private:
    static inline clDrawPrimitive* sm_instance = nullptr;
    std::vector<Zuz::Math::kvVec3f> m_road;
    std::vector<Zuz::Math::kvVec3f> m_wall;
};
