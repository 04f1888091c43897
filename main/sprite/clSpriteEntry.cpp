#include "main/sprite/clSpriteEntry.h"

#include "main/sprite/clImageResourceManager.h"

#include <cmath>

void dot(const stMat3<float>& a, const stMat3<float>& b, stMat3<float>& out) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
}

namespace {

// The image's size on the sprite screen; false when there is no image table
// (the corners are then left alone). An invalid id counts as an empty image.
bool imageSize(int image, float& w, float& h) {
    const clImageResourceManager* images = clImageResourceManager::getInstance();
    if (!images)
        return false;
    const float* size = images->getSize(image);
    w = size ? size[0] : 0.0f;
    h = size ? size[1] : 0.0f;
    return true;
}

} // namespace

void clSpriteEntry::applyUser() {
    float w = 0.0f, h = 0.0f;
    if (!imageSize(m_image, w, h))
        return;
    const float l = -(w * m_cx) * m_sx, r = (w - w * m_cx) * m_sx;
    const float t = -(h * m_cy) * m_sy, b = (h - h * m_cy) * m_sy;
    float off[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
    if (m_rot != 0.0f) {
        const float c = std::cos(m_rot), s = std::sin(m_rot);
        for (auto& o : off) {
            const float u = o[0], v = o[1];
            o[0] = c * u - s * v;
            o[1] = s * u + c * v;
        }
    }
    for (int i = 0; i < 4; ++i)
        m_corner[i] = {m_x + off[i][0], m_y + off[i][1], m_z};
}

void clSpriteEntry::setCenter(nsSprite::emCenterMode mode) {
    static constexpr float kAnchor[9][2] = {{0, 0},    {0.5f, 0}, {1, 0},    {0, 0.5f}, {0.5f, 0.5f},
                                            {1, 0.5f}, {0, 1},    {0.5f, 1}, {1, 1}};
    const int k = (mode >= 0 && mode <= 8) ? mode : 0;
    m_cx = kAnchor[k][0];
    m_cy = kAnchor[k][1];
    m_applied = false;
}

void clSpriteRectIndexEntry::setIndex(int k) {
    const int columns = m_columns > 0 ? m_columns : 1;
    const int column = k % columns, row = k / columns;
    m_uv[0] = m_origin_u + static_cast<float>(column) * m_cell_u;
    m_uv[1] = m_origin_v + static_cast<float>(row) * m_cell_v;
    m_uv[2] = m_uv[0] + m_cell_u;
    m_uv[3] = m_uv[1] + m_cell_v;
}

void clSpriteMatrixEntry::applyUser() {
    float w = 0.0f, h = 0.0f;
    if (!imageSize(m_image, w, h))
        return;
    m_corner[0] = {m_tx, m_ty, m_z};
    m_corner[1] = {m_a * w + m_tx, m_c * w + m_ty, m_z};
    m_corner[2] = {m_a * w + m_b * h + m_tx, m_c * w + m_d * h + m_ty, m_z};
    m_corner[3] = {m_b * h + m_tx, m_d * h + m_ty, m_z};
}
