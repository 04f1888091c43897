#pragma once
// Edges on the ground plane (x, z) of one course, read from its clip file, and the one question the
// map blocks ask of them every frame: does a straight line on the ground from the camera to a point
// pass without crossing any edge?
#include <istream>
#include <vector>

class clClipPlaneManager {
public:
    struct stContainer {
        float m_origin[2] = {0, 0};
        float m_param1[2] = {0, 0};
        float m_param2[4] = {0, 0, 0, 0};
        float m_vector[2] = {0, 0};
        // minimum x, maximum z, maximum x, minimum z
        float m_bounds[4] = {0, 0, 0, 0};
        float m_camera[2] = {0, 0};
        bool m_enabled = false;
    };
    // A line from the camera: minimum x, maximum z, maximum x, minimum z, then its vector x and z.
    struct stRect {
        float m_bounds[4] = {0, 0, 0, 0};
        float m_vector[2] = {0, 0};
    };

    // The most edges a clip file may announce with "member"; a larger or negative count reserves
    // nothing (the edges that follow are still read).
    static constexpr long kMaxReserve = 1 << 16;

    clClipPlaneManager() = default;

    // False when edges are already loaded or the file cannot be opened.
    bool load(const char* path);
    // The same from a stream (the file's text).
    bool load(std::istream& in);
    void setCameraPosition(float x, float z);
    void rebuild();
    bool checkInner(float x, float z) const;
    bool checkLineCross(const stRect& line, int index) const;

    const std::vector<stContainer>& getEdges() const { return m_edges; }

private:
    bool crosses(const stRect& line, const stContainer& edge) const;

    std::vector<stContainer> m_edges;
    float m_camera_x = 0;
    float m_camera_z = 0;
};
