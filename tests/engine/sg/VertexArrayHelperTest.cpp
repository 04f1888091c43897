// The geometry helper on small meshes whose answers are known by hand:
// welding and its index size, strips that keep every triangle and its
// winding, tangents of a textured quad, and the edge lines of closed solids.

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "SgFixture.h"
#include "engine/attrs/kvGeometryAttr.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvImage.h"
#include "engine/gfx/kvIndexArray.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/sg/kvShaderNodes.h"
#include "engine/sg/kvVertexArrayHelper.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Gfx;
using namespace Zuz::Math;
using namespace Zuz::Sg;

namespace {

using Triangle = std::array<unsigned, 3>;

// The same triangle whatever corner it starts at (winding kept).
Triangle canonical(Triangle t) {
    while (t[0] != std::min({t[0], t[1], t[2]}))
        std::rotate(t.begin(), t.begin() + 1, t.end());
    return t;
}

class VertexArrayHelperTest : public SgTest {
protected:
    void SetUp() override {
        SgTest::SetUp();
        helper.adopt(kvVertexArrayHelper::_instantiate());
    }
    void TearDown() override {
        helper = nullptr;
        SgTest::TearDown();
    }
    // A non-indexed triangle list over the given corner positions.
    kvSmartPointer<kvGeometryAttr> triangles(const std::vector<kvVec3f>& corners, uint32_t format = 1) {
        kvSmartPointer<kvGeometryAttr> attr;
        attr.adopt(kvGeometryAttr1_5::_instantiate());
        attr->configureVertexArray(kvVertexFormat(format), unsigned(corners.size()), 0, nullptr);
        for (unsigned v = 0; v < corners.size(); ++v)
            attr->_vertexArray->setPosition(v, corners[v]);
        attr->configurePrimitive(KV_GFX_DRAW_TRIANGLES, unsigned(corners.size() / 3), 0);
        return attr;
    }
    // An indexed triangle list.
    kvSmartPointer<kvGeometryAttr> indexed(const std::vector<kvVec3f>& positions,
                                           const std::vector<Triangle>& faces) {
        kvSmartPointer<kvGeometryAttr> attr;
        attr.adopt(kvGeometryAttr1_5::_instantiate());
        attr->configureVertexArray(kvVertexFormat(1), unsigned(positions.size()), 0, nullptr);
        for (unsigned v = 0; v < positions.size(); ++v)
            attr->_vertexArray->setPosition(v, positions[v]);
        kvSmartPointer<kvIndexArray> indices;
        indices.adopt(kvIndexArray::_instantiateFromPool(nullptr));
        indices->configure(unsigned(3 * faces.size()), 0, KV_GFX_INDEX_SIZE_16_BIT, nullptr);
        for (size_t f = 0; f < faces.size(); ++f)
            for (unsigned k = 0; k < 3; ++k)
                indices->setIndex(unsigned(3 * f + k), faces[f][k]);
        attr->configureIndexArray(indices.get());
        attr->configurePrimitive(KV_GFX_DRAW_TRIANGLES, unsigned(faces.size()), 0);
        return attr;
    }
    kvSmartPointer<kvVertexArrayHelper> helper;
};

TEST_F(VertexArrayHelperTest, WeldKeepsDistinctVerticesAndSizesItsIndices) {
    for (unsigned count : {65535u, 65536u}) {
        SCOPED_TRACE(count);
        kvSmartPointer<kvVertexArray> source;
        source.adopt(kvVertexArray::_instantiateFromPool(nullptr));
        source->configure(kvVertexFormat(1), count, 0, nullptr);
        for (unsigned v = 0; v < count; ++v)
            source->setPosition(v, kvVec3f(float(v % 300), float(v / 300), 0));
        kvSmartPointer<kvVertexArray> vertices;
        kvSmartPointer<kvIndexArray> indices;
        helper->reindexTriangles(source.get(), vertices, indices);
        ASSERT_NE(indices.get(), nullptr);
        EXPECT_EQ(vertices->_numVerts, count);
        EXPECT_EQ(indices->_numIndices, count);
        EXPECT_EQ(indices->_dataSize, count > 65535 ? KV_GFX_INDEX_SIZE_32_BIT : KV_GFX_INDEX_SIZE_16_BIT);
        EXPECT_EQ(indices->getIndex(count - 1), count - 1);
    }

    // Vertices equal in every component collapse, whatever triangle they are
    // in; a different texture coordinate keeps two apart.
    const uint32_t withUV = 1 | (1u << 16);
    kvSmartPointer<kvGeometryAttr> attr =
        triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, withUV);
    attr->_vertexArray->setTextureCoord(0, 5, kvVec2f(0.5f, 0));
    kvSmartPointer<kvVertexArray> vertices;
    kvSmartPointer<kvIndexArray> indices;
    helper->reindexTriangles(attr->_vertexArray, vertices, indices);
    ASSERT_NE(indices.get(), nullptr);
    EXPECT_EQ(vertices->_numVerts, 4u);
    const unsigned expected[6] = {0, 1, 2, 1, 2, 3};
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(indices->getIndex(i), expected[i]) << i;
}

// A 6 x 5 grid of quads, two triangles each: the strips, read with their
// alternating winding and without their joining triangles, hold exactly the
// input's triangles with the input's winding.
TEST_F(VertexArrayHelperTest, StripsKeepEveryTriangleAndItsWinding) {
    constexpr unsigned columns = 6, rows = 5;
    std::vector<kvVec3f> positions;
    for (unsigned y = 0; y <= rows; ++y)
        for (unsigned x = 0; x <= columns; ++x)
            positions.emplace_back(float(x), float(y), 0.f);
    std::vector<Triangle> faces;
    for (unsigned y = 0; y < rows; ++y)
        for (unsigned x = 0; x < columns; ++x) {
            const unsigned a = y * (columns + 1) + x, b = a + 1, c = a + columns + 1, d = c + 1;
            faces.push_back({a, b, d});
            faces.push_back({a, d, c});
        }
    kvSmartPointer<kvGeometryAttr> source = indexed(positions, faces);
    kvSmartPointer<kvGeometryAttr> stripped;
    helper->strip(source.get(), stripped);
    ASSERT_NE(stripped.get(), nullptr);
    ASSERT_NE(stripped.get(), source.get());
    EXPECT_EQ(stripped->_primType, KV_GFX_DRAW_TRIANGLE_STRIP);
    EXPECT_EQ(stripped->_vertexArray, source->_vertexArray) << "the strips share the vertices";
    EXPECT_LT(stripped->_numPrims, faces.size()) << "triangles were joined";

    std::multiset<Triangle> got, wanted;
    for (const Triangle& f : faces)
        wanted.insert(canonical(f));
    unsigned at = 0;
    for (unsigned s = 0; s < stripped->_numPrims; ++s) {
        const unsigned length = stripped->getPrimitiveLength(s);
        for (unsigned j = 2; j < length; ++j) {
            const unsigned p = stripped->_indexArray->getIndex(at + j - 2),
                           q = stripped->_indexArray->getIndex(at + j - 1),
                           r = stripped->_indexArray->getIndex(at + j);
            if (p == q || q == r || p == r)
                continue;
            got.insert(canonical(j % 2 ? Triangle{q, p, r} : Triangle{p, q, r}));
        }
        at += length;
    }
    EXPECT_EQ(at, stripped->_indexArray->_numIndices);
    EXPECT_EQ(got, wanted);
}

TEST_F(VertexArrayHelperTest, StripsOfOneTriangleAndOfOppositeWinding) {
    const std::vector<kvVec3f> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    struct Row {
        std::vector<Triangle> faces;
        std::vector<unsigned> lengths;
    } rows[] = {
        {{{0, 1, 2}}, {3}},
        {{{0, 1, 2}, {0, 2, 3}}, {4}},    // one shared edge, consistent winding
        {{{0, 1, 2}, {0, 3, 2}}, {3, 3}}, // opposite winding: no partner
        {{{0, 1, 2}, {1, 1, 3}}, {3}},    // a degenerate triangle is dropped
    };
    for (const Row& row : rows) {
        kvSmartPointer<kvGeometryAttr> out;
        kvSmartPointer<kvGeometryAttr> source = indexed(square, row.faces);
        helper->strip(source.get(), out);
        ASSERT_NE(out.get(), nullptr);
        std::vector<unsigned> lengths;
        for (unsigned s = 0; s < out->_numPrims; ++s)
            lengths.push_back(out->getPrimitiveLength(s));
        std::sort(lengths.begin(), lengths.end());
        EXPECT_EQ(lengths, row.lengths);
    }
    kvSmartPointer<kvGeometryAttr> single = indexed(square, {{2, 3, 0}});
    kvSmartPointer<kvGeometryAttr> out;
    helper->strip(single.get(), out);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(out->_indexArray->getIndex(i), (std::array<unsigned, 3>{2, 3, 0})[i]) << "corner order";
}

// Corners (0,0,0), (1,0,0), (1,1,0), (0,1,0) with the same texture
// coordinates: u runs along x and v along y everywhere.
TEST_F(VertexArrayHelperTest, UnitQuadTangentsRunAlongUAndBinormalsAlongV) {
    const uint32_t format = kvVertexFormat::kPosition | kvVertexFormat::kNormal | (1u << 16);
    const std::vector<kvVec3f> corners = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    kvSmartPointer<kvGeometryAttr> quad = triangles(corners, format);
    for (unsigned v = 0; v < corners.size(); ++v) {
        quad->_vertexArray->setNormal(v, kvVec3f(0, 0, 1));
        quad->_vertexArray->setTextureCoord(0, v, kvVec2f(corners[v].x, corners[v].y));
    }
    helper->generateTangentsAndBinormals(quad.get(), 0);
    ASSERT_NE(quad->_indexArray, nullptr) << "welded and indexed";
    EXPECT_EQ(quad->_vertexArray->_numVerts, 4u);
    const kvVertexFormat after = quad->_vertexArray->getVertexFormat();
    ASSERT_TRUE(after.hasTangent() && after.hasBinormal());
    for (unsigned v = 0; v < 4; ++v) {
        kvVec3f t, b;
        quad->_vertexArray->getTangent(v, t);
        quad->_vertexArray->getBinormal(v, b);
        EXPECT_NEAR(t.x, 1.f, 1e-5f) << v;
        EXPECT_NEAR(t.y, 0.f, 1e-5f) << v;
        EXPECT_NEAR(b.y, 1.f, 1e-5f) << v;
        EXPECT_NEAR(b.x, 0.f, 1e-5f) << v;
    }
}

// Closed solids: without the angle test every edge is shared and cancels;
// with 10° each edge between two bent faces stays once per face (a cube's
// face diagonals lie in flat faces and cancel).
TEST_F(VertexArrayHelperTest, EdgesOfClosedSolids) {
    const std::vector<kvVec3f> tetra = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const std::vector<Triangle> tetraFaces = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    std::vector<kvVec3f> cube;
    for (int i = 0; i < 8; ++i)
        cube.emplace_back(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1));
    const std::vector<Triangle> cubeFaces = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6},
                                             {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3},
                                             {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    const struct {
        const std::vector<kvVec3f>* positions;
        const std::vector<Triangle>* faces;
        float angle;
        unsigned lines;
    } rows[] = {
        {&tetra, &tetraFaces, -1, 0},
        {&tetra, &tetraFaces, 10, 12}, // 6 shared edges, twice each
        {&cube, &cubeFaces, -1, 0},
        {&cube, &cubeFaces, 10, 24},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.faces->size());
        SCOPED_TRACE(row.angle);
        kvSmartPointer<kvGeometryAttr> solid = indexed(*row.positions, *row.faces);
        kvSmartPointer<kvGeometryAttr> edges;
        edges.adopt(helper->extractEdges(solid.get(), 0, row.angle));
        if (row.lines == 0) {
            EXPECT_EQ(edges.get(), nullptr);
            continue;
        }
        ASSERT_NE(edges.get(), nullptr);
        EXPECT_EQ(edges->_primType, KV_GFX_DRAW_LINES);
        EXPECT_EQ(edges->_numPrims, row.lines);
        EXPECT_EQ(edges->_vertexArray->getColor(0), 0xFF000000u);
    }

    // A lone triangle (not indexed: welded for the look-up) gives its three
    // edges, each end moved along its normal by the offset.
    kvSmartPointer<kvGeometryAttr> lone =
        triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, kvVertexFormat::kPosition | kvVertexFormat::kNormal);
    for (unsigned v = 0; v < 3; ++v)
        lone->_vertexArray->setNormal(v, kvVec3f(0, 0, 1));
    kvSmartPointer<kvGeometryAttr> edges;
    edges.adopt(helper->extractEdges(lone.get(), 0.5f, -1));
    ASSERT_NE(edges.get(), nullptr);
    EXPECT_EQ(edges->_numPrims, 3u);
    for (unsigned v = 0; v < 6; ++v) {
        kvVec3f p;
        edges->_vertexArray->getPosition(v, p);
        EXPECT_FLOAT_EQ(p.z, 0.5f);
    }
    EXPECT_EQ(lone->_indexArray, nullptr) << "the attribute itself is not changed";
}

TEST_F(VertexArrayHelperTest, FlatNormalsForATriangleListWithoutThem) {
    kvSmartPointer<kvGeometryAttr> attr =
        triangles({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 0}, {0, 0, 3}, {3, 0, 0}});
    helper->createNormals(attr.get());
    ASSERT_TRUE(attr->_vertexArray->getVertexFormat().hasNormal());
    const kvVec3f wanted[2] = {{0, 0, 1}, {0, 1, 0}};
    for (unsigned v = 0; v < 6; ++v) {
        kvVec3f n;
        attr->_vertexArray->getNormal(v, n);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(n[c], wanted[v / 3][c], 1e-6f) << v;
    }
}

// The tangent of an edge whose texture direction runs along u is the edge
// itself; along v it is turned a quarter about the normal.
TEST_F(VertexArrayHelperTest, TangentOfAnEdgeFollowsItsTextureDirection) {
    const kvVec3f n(0, 0, 1), p0(0, 0, 0), p1(2, 0, 0);
    const kvVec3f along = computeTangent(n, p0, p1, kvVec2f(0, 0), kvVec2f(3, 0));
    EXPECT_NEAR(along.x, 1.f, 1e-6f);
    EXPECT_NEAR(along.y, 0.f, 1e-6f);
    const kvVec3f across = computeTangent(n, p0, p1, kvVec2f(0, 0), kvVec2f(0, 1));
    EXPECT_NEAR(across.x, 0.f, 1e-6f);
    EXPECT_NEAR(std::fabs(across.y), 1.f, 1e-6f);
    EXPECT_NEAR(across.z, 0.f, 1e-6f);
}

// Height images made normal images: a flat one points straight out
// everywhere; a step of 255 between a pixel's left and right neighbours
// leans its normal to (-2, 0, 4).
TEST_F(VertexArrayHelperTest, NormalImageOfAHeightImage) {
    auto normalsOf = [](const std::vector<unsigned char>& heights, int w, int h) {
        kvSmartPointer<kvImage> height;
        height.adopt(kvImage::_instantiateFromPool(nullptr));
        EXPECT_TRUE(height->load(heights.data(), KV_GFX_TEXTURE_FORMAT_L_8, w, h));
        kvSmartPointer<kvImage> normals;
        normals.adopt(kvBumpMapShader::createNormalImage(height.get(), 1.0f));
        std::vector<unsigned char> out;
        if (normals.get() && normals->_pImage)
            out.assign(normals->_pImage, normals->_pImage + size_t(w) * size_t(h) * 3);
        return out;
    };
    const std::vector<unsigned char> flat = normalsOf(std::vector<unsigned char>(16, 90), 4, 4);
    ASSERT_EQ(flat.size(), 48u);
    for (size_t p = 0; p < 16; ++p)
        EXPECT_EQ((std::array<int, 3>{flat[3 * p], flat[3 * p + 1], flat[3 * p + 2]}),
                  (std::array<int, 3>{127, 127, 255}))
            << p;
    // Columns 0, 255, 255: the middle pixel of row 1 sees 0 on its left and 255 on its right.
    const std::vector<unsigned char> step = normalsOf({0, 0, 255, 0, 0, 255, 0, 0, 255}, 3, 3);
    ASSERT_EQ(step.size(), 27u);
    EXPECT_EQ((std::array<int, 3>{step[12], step[13], step[14]}), (std::array<int, 3>{70, 127, 241}));
    EXPECT_EQ(kvBumpMapShader::createNormalImage(nullptr, 1.0f), nullptr);
}

} // namespace
