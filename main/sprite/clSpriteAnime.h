#pragma once
// The sprite animation player: plays one animation file (a list of frames,
// each a list of parts drawing an image or sub-image under a 2D affine and a
// colour transform) over a frame range in a play mode, one animation frame
// every `wait` updates, and queues the current frame's parts into its sprite
// layer. A part's image can be replaced by another image, a sub-image, or an
// object drawn in its place (a text, another animation, a model).
#include "main/sprite/clSpriteEntry.h"

#include <cstdint>
#include <map>
#include <vector>

class clSpriteManager;

// Play modes 1..7, plus 128 for backward play.
enum ANM : int {
    ANM_NONE = 0,
    ANM_STOP = 1,      // stays on the last frame
    ANM_ONCE_HIDE = 2, // hidden from the start and at the end
    ANM_RETURN = 3,    // back to the first frame, then stands
    ANM_HOLD = 4,      // stays on the last frame; mode becomes 1
    ANM_HIDE = 5,      // hidden at the end
    ANM_LOOP = 6,
    ANM_PINGPONG = 7,
    ANM_BACK = 128,
};

// The file's records (little-endian, read in place).
struct stAnmFrame {
    std::int32_t first;
    std::int32_t count;
};
struct stAnmPart {
    std::int32_t image;
    float a, b, c, d, tx, ty;
    std::int32_t mul[4];
    std::int32_t add[4];
    std::uint8_t flags; // bit 3: additive
    std::uint8_t unused[3];
};
static_assert(sizeof(stAnmFrame) == 8 && sizeof(stAnmPart) == 64, "the file's record sizes");

namespace nsSpriteAnime {
// Why a file is refused, or kOk: frame count, frame table, part ranges and
// finite transforms are checked before anything is read in place.
enum emCheck : int { kOk = 0, kShort, kFrameCount, kFrameTable, kPartRange, kBadNumber };
emCheck checkData(const void* data, std::size_t size);
} // namespace nsSpriteAnime

class clSpriteAnime : public clSpriteAnimeReplace {
public:
    enum : std::uint32_t {
        FLAG_NOT_LOADED = 1u << 0,
        FLAG_RANGE = 1u << 1,
        FLAG_BOUND = 1u << 14,
        FLAG_HIDDEN = 1u << 15
    };

    explicit clSpriteAnime(clSpriteManager* manager = nullptr);
    ~clSpriteAnime() override = default;

    void setAnime(int id, ANM mode, int start, int length, int wait);
    void setAnime(ANM mode, int start, int length, int wait);
    // Plays an animation image in caller memory, which must outlive the
    // animation; with size 0 the size is not known and only the frame count is checked.
    void setAnime(const void* data, int size, ANM mode, int start, int length, int wait);

    explicit operator bool() const { return (m_flags & 0xFFu) == 0; }
    bool isBound() const { return (m_flags & FLAG_BOUND) != 0; }
    void clrBound() { m_flags &= ~FLAG_BOUND; }
    bool isHidden() const { return (m_flags & FLAG_HIDDEN) != 0; }
    void stop();
    int getFrames() const;
    int getFrame() const { return m_current; }
    int getNextFrame() const { return m_next; }
    ANM getMode() const { return m_mode; }
    int getAnimeId() const { return m_id; }

    void setPosition(float x, float y) override {
        m_x = x;
        m_y = y;
    }
    void setPosition(float x, float y, float z) {
        m_x = x;
        m_y = y;
        m_z = z;
    }
    void setScale(float sx, float sy) override {
        m_sx = sx;
        m_sy = sy;
    }
    void setRotate(float radians) { m_rot = radians; }
    void setZ(float z) override { m_z = z; }
    void setColorTransform(int, int, int, int, int, int, int, int) override {}
    float getX() const { return m_x; }
    float getY() const { return m_y; }
    float getZ() const { return m_z; }

    void update();
    void anime();
    void draw();

    void setImageReplace(int id, int newId);
    void setImageReplaceUV(int id, int uvIndex);
    void setImageReplace(int id, clSpriteAnimeReplace* object);
    void loadSprite();
    void freeSprite();

    clSpriteManager* manager() const;

    // Part image id -> image drawn instead; part image id -> object drawn instead.
    std::map<int, int> m_replaceId;
    std::map<int, clSpriteAnimeReplace*> m_replace;

private:
    bool loadFile(int id);
    void start(ANM mode, int start, int length, int wait);
    void step(bool moveCurrent);
    const stAnmFrame* frameAt(int f) const;
    const stAnmPart* partAt(int p) const;
    int frameCount() const;
    template <class F> void forEachPartImage(F&& f) const;

    clSpriteManager* m_manager;
    std::vector<unsigned char> m_file;
    const unsigned char* m_data = nullptr;
    ANM m_mode = ANM_NONE;
    std::uint32_t m_flags = FLAG_NOT_LOADED;
    int m_start = 0;
    int m_length = 0;
    int m_wait = 0;
    int m_current = 0;
    int m_next = 0;
    int m_remaining = 0;
    int m_wait_count = 0;
    float m_sx = 1.0f, m_sy = 1.0f, m_rot = 0.0f, m_x = 0.0f, m_y = 0.0f, m_z = 0.0f;
    int m_id = -1;
};

// Records where its part is drawn; the models placed inside animations build on it.
class clSpriteAnimeDummyBox : public clSpriteAnimeReplace {
public:
    bool isMatrixType() const override { return true; }
    void setMatrix(const float* m) override;
    void setScale(float sx, float sy) override {
        m_sx = sx;
        m_sy = sy;
    }
    void setPosition(float x, float y) override {
        m_x = x;
        m_y = y;
    }
    void setZ(float) override {}
    void setColorTransform(int mr, int mg, int mb, int ma, int ar, int ag, int ab, int aa) override;

    float m_matrix[6] = {}; // a, b, tx, c, d, ty
    float m_x = 0.0f, m_y = 0.0f;
    float m_sx = 1.0f, m_sy = 1.0f;
    int m_color[8] = {};
};

// Animations under integer keys, updated and drawn in ascending key order.
class clSpriteAnimeCluster {
public:
    clSpriteAnime* operator[](int key);
    void update();
    void draw();
    void clear(int key);
    void clear();

private:
    std::map<int, clSpriteAnime> m_animes;
};
