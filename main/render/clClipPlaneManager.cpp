#include "main/render/clClipPlaneManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// The leading number of a token; what follows it (a type suffix, a comma) is ignored.
float leadingFloat(const std::string& token) {
    return std::strtof(token.c_str(), nullptr);
}

} // namespace

bool clClipPlaneManager::load(const char* path) {
    if (!m_edges.empty() || !path)
        return false;
    std::ifstream in(path);
    if (!in)
        return false;
    return load(in);
}

bool clClipPlaneManager::load(std::istream& in) {
    if (!m_edges.empty())
        return false;
    stContainer current;
    std::string token;
    auto numbers = [&](float* out, int count) {
        for (int i = 0; i < count; ++i) {
            if (!(in >> token))
                return false;
            out[i] = leadingFloat(token);
        }
        return true;
    };
    while (in >> token) {
        if (token.find("member") != std::string::npos) {
            if (!(in >> token))
                break;
            const long count = std::strtol(token.c_str(), nullptr, 10);
            if (count > 0 && count <= kMaxReserve)
                m_edges.reserve(static_cast<std::size_t>(count));
        } else if (token.find("param1") != std::string::npos) {
            float v[4];
            if (!numbers(v, 4))
                break;
            current.m_origin[0] = v[0];
            current.m_origin[1] = v[1];
            current.m_param1[0] = v[2];
            current.m_param1[1] = v[3];
        } else if (token.find("param2") != std::string::npos) {
            if (!numbers(current.m_param2, 4))
                break;
        } else if (token.find("param3") != std::string::npos) {
            if (!numbers(current.m_vector, 2))
                break;
        } else if (token.find("param4") != std::string::npos) {
            if (!numbers(current.m_bounds, 4))
                break;
            in >> token; // the group's closing token
            current.m_enabled = true;
            m_edges.push_back(current);
        }
    }
    rebuild();
    return true;
}

void clClipPlaneManager::setCameraPosition(float x, float z) {
    m_camera_x = x;
    m_camera_z = z;
    rebuild();
}

void clClipPlaneManager::rebuild() {
    for (stContainer& e : m_edges) {
        e.m_camera[0] = m_camera_x - e.m_origin[0];
        e.m_camera[1] = m_camera_z - e.m_origin[1];
    }
}

bool clClipPlaneManager::crosses(const stRect& line, const stContainer& edge) const {
    const float* lb = line.m_bounds;
    const float* eb = edge.m_bounds;
    if (!(lb[0] <= eb[2] && eb[3] <= lb[1] && eb[0] <= lb[2] && lb[3] <= eb[1]))
        return false;
    const float dx = line.m_vector[0];
    const float dz = line.m_vector[1];
    const float ex = edge.m_vector[0];
    const float ez = edge.m_vector[1];
    const float denominator = dx * ez - dz * ex;
    if (denominator == 0)
        return false;
    const float ox = m_camera_x - edge.m_origin[0];
    const float oz = m_camera_z - edge.m_origin[1];
    const float s = ex * oz - ez * ox;
    const float t = oz * dx - dz * ox;
    if (denominator > 0)
        return 0 <= s && s <= denominator && 0 <= t && t <= denominator;
    return denominator <= s && s <= 0 && denominator <= t && t <= 0;
}

bool clClipPlaneManager::checkInner(float x, float z) const {
    stRect line;
    line.m_bounds[0] = std::min(x, m_camera_x);
    line.m_bounds[1] = std::max(z, m_camera_z);
    line.m_bounds[2] = std::max(x, m_camera_x);
    line.m_bounds[3] = std::min(z, m_camera_z);
    line.m_vector[0] = x - m_camera_x;
    line.m_vector[1] = z - m_camera_z;
    for (const stContainer& e : m_edges)
        if (e.m_enabled && crosses(line, e))
            return false;
    return true;
}

bool clClipPlaneManager::checkLineCross(const stRect& line, int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_edges.size())
        return false;
    return crosses(line, m_edges[static_cast<std::size_t>(index)]);
}
