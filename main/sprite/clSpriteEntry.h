#pragma once
// Sprite entries: one textured quad of the current frame each, in the sprite
// space of 640 x 480 units (x to the right, y downwards). The drawing code
// fills an entry and hands it to a sprite layer (clSpriteManager::entry),
// which copies what it needs; the base class carries the four corners
// directly, the subclasses compute them in applyUser.

// A 3 x 3 matrix stored row by row; points are row vectors (x, y, 1) and the
// translation is the third row.
template <class T> struct stMat3 {
    T m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    T* operator[](int row) { return m[row]; }
    const T* operator[](int row) const { return m[row]; }
};

// out = a x b; out must be neither a nor b.
void dot(const stMat3<float>& a, const stMat3<float>& b, stMat3<float>& out);

namespace nsSprite {
// Anchor presets: top-left, top centre, top-right, middle left, centre,
// middle right, bottom-left, bottom centre, bottom-right.
enum emCenterMode : int {
    CENTER_LT = 0,
    CENTER_CT,
    CENTER_RT,
    CENTER_LC,
    CENTER_CC,
    CENTER_RC,
    CENTER_LB,
    CENTER_CB,
    CENTER_RB,
};
} // namespace nsSprite

// What an animation draws in place of one of its parts (a text, another
// animation, a model): the animation hands it the part's placement and colour.
class clSpriteAnimeReplace {
public:
    virtual ~clSpriteAnimeReplace() = default;
    virtual bool isMatrixType() const { return false; }
    virtual void setMatrix(const float*) {}
    virtual void setScale(float sx, float sy) = 0;
    virtual void setPosition(float x, float y) = 0;
    virtual void setZ(float z) = 0;
    // Multiply red, green, blue, alpha then add red, green, blue, alpha; 256 is 1.0.
    virtual void setColorTransform(int mr, int mg, int mb, int ma, int ar, int ag, int ab, int aa) = 0;
};

struct stSpriteCorner {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// Blend codes of an entry: chosen from the image's alpha flag, alpha blend,
// additive, opaque, subtractive.
enum : int {
    SPRITE_BLEND_AUTO = -1,
    SPRITE_BLEND_ALPHA = 0,
    SPRITE_BLEND_ADD = 1,
    SPRITE_BLEND_OPAQUE = 2,
    SPRITE_BLEND_SUB = 3
};

class clSpriteRootEntry {
public:
    virtual ~clSpriteRootEntry() = default;
    // Computes the corners from the entry's own fields; the root's are written by hand.
    virtual void applyUser() {}

    int m_image = 0;
    // Top-left, top-right, bottom-right, bottom-left of the unrotated quad.
    stSpriteCorner m_corner[4];
    float m_sort = 0.0f;
    // Left, top, right, bottom as fractions of the image.
    float m_uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    float m_mul[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_add[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool m_depth_test = false;
    bool m_depth_write = false;
    int m_blend = SPRITE_BLEND_AUTO;
    bool m_applied = false;
};

// Corners from a position, scale, anchor and rotation about the anchor.
class clSpriteEntry : public clSpriteRootEntry {
public:
    void applyUser() override;
    void setCenter(nsSprite::emCenterMode mode);

    float m_x = 0.0f, m_y = 0.0f, m_z = 0.0f;
    float m_sx = 1.0f, m_sy = 1.0f;
    float m_cx = 0.0f, m_cy = 0.0f;
    float m_rot = 0.0f; // radians, clockwise on the screen
};

// A part cut from a sub-rectangle of an image (the scale carries the
// sub-rectangle's share of the image).
class clSpriteEntryUV : public clSpriteEntry {};

// One cell of a grid of equal cells in an image (a glyph of a font page).
class clSpriteRectIndexEntry : public clSpriteEntry {
public:
    // Sets the UV rectangle to cell k of the grid.
    void setIndex(int k);

    int m_columns = 1, m_rows = 1;
    float m_origin_u = 0.0f, m_origin_v = 0.0f;
    float m_cell_w = 0.0f, m_cell_h = 0.0f;
    float m_cell_u = 0.0f, m_cell_v = 0.0f;
};

// Corners from a 2D affine matrix: image point (px, py) lands at
// (a px + b py + tx, c px + d py + ty).
class clSpriteMatrixEntry : public clSpriteRootEntry {
public:
    void applyUser() override;

    float m_a = 1.0f, m_b = 0.0f, m_c = 0.0f, m_d = 1.0f, m_tx = 0.0f, m_ty = 0.0f, m_z = 0.0f;
};
