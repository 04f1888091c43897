// Sprite entries' corners and the layer's pool, order and packets (no drawing).
#include "main/sprite/clSpriteManager.h"

#include "main/sprite/clImageResourceManager.h"
#include "tests/main/sprite/SpriteSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sprite_test;

namespace {

class SpriteLayer : public ::testing::Test {
protected:
    void SetUp() override {
        m_table.set(2, "", 100, 50, true);
        m_table.set(3, "", 64, 32, false);
        m_table.set(4, "", 64, 32, true).normalize_size_[1] = 0.25f;
        m_table.records[4].normalize_size_[0] = 0.5f;
        clImageResourceManager::create(m_table.records.data(), 16);
    }
    void TearDown() override {
        clSpriteManager::setNegate(false);
        clImageResourceManager::destroy();
    }
    stTable m_table{16};
};

TEST_F(SpriteLayer, EntryCorners) {
    struct Case {
        const char* what;
        float cx, cy, sx, sy, x, y, rot;
        float corners[4][2];
    };
    const Case cases[] = {
        {"centred, doubled across",
         0.5f,
         0.5f,
         2,
         1,
         320,
         240,
         0,
         {{220, 215}, {420, 215}, {420, 265}, {220, 265}}},
        {"bottom-right anchor", 1, 1, 1, 1, 100, 100, 0, {{0, 50}, {100, 50}, {100, 100}, {0, 100}}},
        {"scale 0 collapses", 0.5f, 0.5f, 0, 0, 7, 8, 0, {{7, 8}, {7, 8}, {7, 8}, {7, 8}}},
        {"a quarter turn",
         0.5f,
         0.5f,
         2,
         1,
         320,
         240,
         static_cast<float>(M_PI / 2),
         {{345, 140}, {345, 340}, {295, 340}, {295, 140}}},
    };
    for (const Case& c : cases) {
        clSpriteEntry e;
        e.m_image = 2;
        e.m_cx = c.cx, e.m_cy = c.cy, e.m_sx = c.sx, e.m_sy = c.sy, e.m_x = c.x, e.m_y = c.y, e.m_rot = c.rot;
        e.applyUser();
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(e.m_corner[i].x, c.corners[i][0], 1e-3) << c.what << " corner " << i;
            EXPECT_NEAR(e.m_corner[i].y, c.corners[i][1], 1e-3) << c.what << " corner " << i;
        }
    }
    clSpriteMatrixEntry m;
    m.m_image = 3;
    m.m_tx = 10, m.m_ty = 20;
    m.applyUser();
    EXPECT_FLOAT_EQ(m.m_corner[2].x, 74);
    EXPECT_FLOAT_EQ(m.m_corner[2].y, 52);
    m.m_a = 0, m.m_b = -1, m.m_c = 1, m.m_d = 0;
    m.applyUser();
    EXPECT_FLOAT_EQ(m.m_corner[1].x, 10);
    EXPECT_FLOAT_EQ(m.m_corner[1].y, 84) << "(64, 0) lands at (tx, 64 + ty)";
}

TEST_F(SpriteLayer, DepthSortOrder) {
    struct Case {
        std::vector<float> queued;
        std::vector<int> drawnIndex; // positions in queuing order, in draw order
    };
    const Case cases[] = {{{1, 1, 0}, {2, 1, 0}},
                          {{0.5f, 0.2f, 0.9f}, {1, 0, 2}},
                          {{3}, {0}},
                          {{0, 0, 1, 1}, {0, 1, 2, 3}},
                          {{0, 1, 1, 0.5f, 1}, {0, 3, 2, 1, 4}}};
    for (const Case& c : cases) {
        clSpriteManager m(8);
        m.begin();
        std::vector<clSpriteRootEntry> entries(c.queued.size());
        for (std::size_t i = 0; i < c.queued.size(); ++i) {
            entries[i].m_image = 2;
            entries[i].m_sort = c.queued[i];
            entries[i].m_corner[0].x = static_cast<float>(i); // tells the entries apart
            ASSERT_TRUE(m.entry(entries[i]));
        }
        EXPECT_TRUE(m.end());
        std::vector<int> order;
        for (const clPacket_* p : m.getDrawList())
            order.push_back(static_cast<int>(p->corner[0].x));
        EXPECT_EQ(order, c.drawnIndex);
    }
}

TEST_F(SpriteLayer, OpenCloseAndCapacity) {
    clSpriteManager m(512);
    clSpriteRootEntry e;
    e.m_image = 2;
    EXPECT_FALSE(m.entry(e)) << "closed until the first begin";
    EXPECT_TRUE(m.entryAfter(e)) << "entryAfter needs no open layer";
    EXPECT_TRUE(m.begin());
    EXPECT_FALSE(m.begin());
    EXPECT_EQ(m.getDrawCount(), 0) << "begin returned the packets to the pool";
    for (int i = 0; i < 512; ++i)
        ASSERT_TRUE(m.entry(e)) << i;
    EXPECT_FALSE(m.entry(e)) << "the 513th";
    EXPECT_TRUE(m.end());
    EXPECT_FALSE(m.end());
    EXPECT_FALSE(m.entry(e));
    m.freeDrawEntry();
    EXPECT_EQ(m.getDrawCount(), 0);
    EXPECT_FALSE(m.isOpen()) << "dropping the entries leaves the state";
    EXPECT_TRUE(m.draw(nullptr)) << "an empty layer touches nothing";
}

TEST_F(SpriteLayer, PacketsTakeBlendUvAndKeptCorners) {
    clSpriteManager m(8);
    m.begin();
    struct Case {
        int image, blend;
        bool negative;
        int packet;
    };
    const Case cases[] = {{2, -1, false, 0}, {3, -1, false, 2}, {2, -1, true, 4}, {3, -1, true, 6},
                          {2, 1, true, 5},   {2, 0, true, 4},   {2, 3, false, 3}, {2, 3, true, 3}};
    for (const Case& c : cases) {
        clSpriteManager::setNegate(c.negative);
        clSpriteRootEntry e;
        e.m_image = c.image;
        e.m_blend = c.blend;
        m.freeDrawEntry();
        ASSERT_TRUE(m.entry(e));
        EXPECT_EQ(m.getDrawList()[0]->blend, c.packet) << c.image << " " << c.blend << " " << c.negative;
    }
    clSpriteManager::setNegate(false);

    clSpriteEntry uv;
    uv.m_image = 4;
    m.freeDrawEntry();
    m.entry(uv);
    const clPacket_* p = m.getDrawList()[0];
    EXPECT_FLOAT_EQ(p->uv[2], 0.5f);
    EXPECT_FLOAT_EQ(p->uv[3], 0.25f);

    // An applied entry keeps its corners; setCenter clears the flag.
    clSpriteEntry kept;
    kept.m_image = 2;
    kept.m_applied = true;
    kept.m_corner[0].x = 999;
    m.entry(kept);
    EXPECT_FLOAT_EQ(m.getDrawList().back()->corner[0].x, 999);
    kept.setCenter(nsSprite::CENTER_CC);
    EXPECT_FALSE(kept.m_applied);
    m.entry(kept);
    EXPECT_FLOAT_EQ(m.getDrawList().back()->corner[0].x, -50);
}

TEST_F(SpriteLayer, DrawBufferBatches) {
    clSpriteManager::clDrawBuffer b(64);
    clPacket_ p;
    p.image = 2;
    for (int i = 0; i < 64; ++i) {
        p.sort = static_cast<float>(i);
        p.corner[0].x = static_cast<float>(i);
        ASSERT_EQ(b.add(p), 1) << "depth and corners do not split a batch";
    }
    EXPECT_EQ(b.add(p), 0) << "the 65th packet finds the buffer full";
    clSpriteManager::clDrawBuffer c(4);
    clPacket_ q = p;
    EXPECT_EQ(c.add(p), 1);
    q.add[3] = 0.5f;
    EXPECT_EQ(c.add(q), 2) << "another colour add is another batch";
    q = p;
    q.image = 3;
    EXPECT_EQ(c.add(q), 2);
    c.draw(nullptr);
    EXPECT_EQ(c.count(), 0) << "a batch that could not be drawn is dropped, not kept for later";
}

} // namespace
