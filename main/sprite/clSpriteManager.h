#pragma once
// A 2D layer: collects the sprite entries of one frame into a fixed pool of
// draw packets, sorts them by depth when it is closed and draws them in
// batches of one image and render state (a larger depth is drawn later, over
// a smaller one). Per frame: begin (open) -> entries -> end (closed, sorted)
// -> draw. Construction, begin, end, draw and destruction run on the main
// thread, which owns the render context.
#include "main/sprite/clSpriteEntry.h"

#include "engine/math/kvMatrix44f.h"
#include "tables/sprite/ImageTables.h"

#include <vector>

namespace Zuz::Gfx {
class kvVisualContext;
}

// One queued entry as the draw buffers need it.
struct clPacket_ {
    int image = 0;
    stSpriteCorner corner[4];
    float sort = 0.0f;
    float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f}; // already multiplied by the normalised size
    float mul[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float add[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool depth_test = false;
    bool depth_write = false;
    int blend = 0; // 0..6

    // Image, colours, depth flags and blend code: what a batch shares.
    bool sameBatch(const clPacket_& o) const;
};

namespace nsSpriteManager {
// The render state the sprite layers last set, shared by every layer so that
// unchanged state is not sent again.
struct clSpriteEnvironmentManager {
    float mul[4];
    float add[4];
    bool color_sum = true;
    int image = -1;
    int blend = 7;
    int depth_test = -1;
    int depth_write = -1;
    void reset();
};
} // namespace nsSpriteManager

class clSpriteManager {
public:
    // A batch of packets of one state, drawn with one call.
    class clDrawBuffer {
    public:
        explicit clDrawBuffer(int capacity);
        ~clDrawBuffer();
        clDrawBuffer(const clDrawBuffer&) = delete;
        clDrawBuffer& operator=(const clDrawBuffer&) = delete;
        // 1 added, 0 full (not taken), 2 state differs (not taken).
        int add(const clPacket_& p);
        // Draws the batch and empties the buffer, also when its image cannot be drawn.
        void draw(Zuz::Gfx::kvVisualContext* vc);
        int count() const { return m_count; }
        int capacity() const { return m_capacity; }

    private:
        int m_capacity;
        std::vector<float> m_positions; // capacity x 4 x (x, y, z)
        std::vector<float> m_uvs;       // capacity x 4 x (u, v)
        clPacket_ m_state;
        int m_count = 0;
        unsigned m_buffer = 0;
        int m_uv_offset = 0;
        int m_vertices = 0;
    };

    class clDrawBufferManager {
    public:
        clDrawBufferManager(int buffers, int capacity);
        ~clDrawBufferManager();
        clDrawBufferManager(const clDrawBufferManager&) = delete;
        clDrawBufferManager& operator=(const clDrawBufferManager&) = delete;
        std::vector<clDrawBuffer*> m_buffers;
        unsigned m_current = 0;
        int m_full = 0;
    };

    explicit clSpriteManager(int capacity);
    ~clSpriteManager();
    clSpriteManager(const clSpriteManager&) = delete;
    clSpriteManager& operator=(const clSpriteManager&) = delete;

    bool begin();
    bool entry(clSpriteRootEntry& e);
    bool entryAfter(clSpriteRootEntry& e);
    bool end();
    bool sort();
    // True when nothing was queued (nothing is touched); false otherwise.
    bool draw(Zuz::Gfx::kvVisualContext* context);
    void freeDrawEntry();
    static bool setNegate(bool on);
    bool loadScene(nsImage::emSceneID scene);
    bool freeScene(nsImage::emSceneID scene);

    // The projection draw uses instead of the 640 x 480 sprite screen.
    void setProjection(const Zuz::Math::kvMatrix44f& m, bool own) {
        m_projection = m;
        m_own_projection = own;
    }
    void setSortOnClose(bool on) { m_sort_on_close = on; }
    bool isOpen() const { return m_open; }
    int getCapacity() const { return m_capacity; }
    // The queued packets in draw order.
    std::vector<const clPacket_*> getDrawList() const;
    int getDrawCount() const { return m_draw_count; }
    // Batches drawn by the last draw (for tests and the benchmark).
    int getBatchCount() const { return m_batches; }
    // Its number among the layers made by this process, in order of making.
    int getLayerNo() const { return m_layer_no; }
    clDrawBufferManager& buffers() { return *m_buffer_manager; }

    // The graphics object's main layer, which screens draw into by default.
    static clSpriteManager* getMain() { return sm_main; }
    static void setMain(clSpriteManager* layer) { sm_main = layer; }
    static nsSpriteManager::clSpriteEnvironmentManager* getEnvironment() { return sm_environment; }

private:
    struct stNode {
        stNode* prev = nullptr;
        stNode* next = nullptr;
        clPacket_* packet = nullptr;
    };
    struct stList {
        stNode head, tail;
        stList() {
            head.next = &tail;
            tail.prev = &head;
        }
        bool empty() const { return head.next == &tail; }
    };
    static void unlink(stNode* n);
    static void insertBefore(stNode* where, stNode* n);
    static void spliceAll(stList& from, stList& to);
    bool queue(clSpriteRootEntry& e, bool front);

    int m_capacity;
    std::vector<stNode> m_nodes;
    std::vector<clPacket_> m_packets;
    stList m_free, m_draw;
    int m_draw_count = 0;
    clDrawBufferManager* m_buffer_manager = nullptr;
    bool m_open = false;
    bool m_sort_on_close = true;
    bool m_own_projection = false;
    Zuz::Math::kvMatrix44f m_projection;
    int m_batches = 0;
    int m_layer_no = 0;

    static inline bool sm_neg = false;
    static inline clSpriteManager* sm_main = nullptr;
    static inline nsSpriteManager::clSpriteEnvironmentManager* sm_environment = nullptr;
    static inline int sm_remain = 0;
    static inline int sm_made = 0;
};
