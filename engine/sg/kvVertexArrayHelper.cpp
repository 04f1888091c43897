#include "engine/sg/kvVertexArrayHelper.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/sg/kvAttrSet.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Gfx;
using namespace Math;
using Attrs::kvGeometryAttr;

KV_IMPLEMENT_CLASS(kvVertexArrayHelper, Core::kvObject)
KV_NO_FIELDS(kvVertexArrayHelper)

namespace {

constexpr int kWeldBuckets = 9991;

kvVertexArray* newVertexArray(kvMemoryPool* pool, const kvVertexFormat& format, unsigned count,
                              unsigned usage) {
    kvVertexArray* array = kvVertexArray::_instantiateFromPool(pool);
    if (array && array->configure(format, count, usage, nullptr) < 0) {
        array->release();
        return nullptr;
    }
    return array;
}

kvIndexArray* newIndexArray(kvMemoryPool* pool, unsigned count, unsigned usage, KV_GFX_INDEX_DATA_SIZE size) {
    kvIndexArray* indices = kvIndexArray::_instantiateFromPool(pool);
    if (indices && indices->configure(count, usage, size, nullptr) < 0) {
        indices->release();
        return nullptr;
    }
    return indices;
}

void copyAll(const kvVertexArray* src, kvVertexArray* dst, unsigned from, unsigned to) {
    kvVertexArray::copyVertex(dst, to, src, from, src->getVertexFormat());
}

int floatBits(float f) {
    int32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Three-way comparison of two vertices over every component of the format,
// exactly, in a fixed order.
int compareVertices(const kvVertexArray* a, unsigned i, const kvVertexArray* b, unsigned j) {
    const kvVertexFormat format = a->getVertexFormat();
    auto cmp = [](float x, float y) { return x < y ? -1 : (x > y ? 1 : 0); };
    auto cmp3 = [&](const kvVec3f& x, const kvVec3f& y) {
        for (int c = 0; c < 3; ++c)
            if (const int r = cmp(x[c], y[c]))
                return r;
        return 0;
    };
    kvVec3f p, q;
    if (format.hasPosition()) {
        a->getPosition(i, p);
        b->getPosition(j, q);
        if (const int r = cmp3(p, q))
            return r;
    }
    if (format.hasNormal()) {
        a->getNormal(i, p);
        b->getNormal(j, q);
        if (const int r = cmp3(p, q))
            return r;
    }
    if (format.hasColor()) {
        const unsigned x = a->getColor(i), y = b->getColor(j);
        if (x != y)
            return x < y ? -1 : 1;
    }
    for (unsigned w = 0; w < format.getWeightCount(); ++w)
        if (const int r = cmp(a->getWeight(w, i), b->getWeight(w, j)))
            return r;
    for (unsigned k = 0; k < format.getBlendIndexCount(); ++k) {
        const int x = a->getBlendMatrixIndex(k, i), y = b->getBlendMatrixIndex(k, j);
        if (x != y)
            return x < y ? -1 : 1;
    }
    for (unsigned s = 0; s < format.getTextureCoordCount(); ++s) {
        kvVec2f u, v;
        a->getTextureCoord(s, i, u);
        b->getTextureCoord(s, j, v);
        if (const int r = cmp(u.x, v.x))
            return r;
        if (const int r = cmp(u.y, v.y))
            return r;
    }
    if (format.getSpriteSizeCount() == 1) {
        if (const int r = cmp(a->getPointSpriteSize(i), b->getPointSpriteSize(j)))
            return r;
    } else if (format.getSpriteSizeCount() == 2) {
        kvVec2f u, v;
        a->getPointSpriteSize(i, u);
        b->getPointSpriteSize(j, v);
        if (const int r = cmp(u.x, v.x))
            return r;
        if (const int r = cmp(u.y, v.y))
            return r;
    }
    if (format.hasTangent()) {
        a->getTangent(i, p);
        b->getTangent(j, q);
        if (const int r = cmp3(p, q))
            return r;
    }
    if (format.hasBinormal()) {
        a->getBinormal(i, p);
        b->getBinormal(j, q);
        if (const int r = cmp3(p, q))
            return r;
    }
    return 0;
}

// The weld of one reindexTriangles call: the array compared and the buckets
// of unique-list positions.
struct WeldState {
    const kvVertexArray* compareVertexArray[2] = {nullptr, nullptr};
    std::vector<std::vector<int>> buckets;
} gWeld;

int bucketOf(const kvVertexArray* array, unsigned v) {
    kvVec3f p(0, 0, 0);
    if (array->getVertexFormat().hasPosition())
        array->getPosition(v, p);
    const int32_t x = floatBits(p.x), y = floatBits(p.y), z = floatBits(p.z);
    const int32_t h = x ^ y ^ z ^ int32_t(uint32_t(x) << 5) ^ (y >> 5) ^ (z >> 7);
    int bucket = h % kWeldBuckets;
    return bucket < 0 ? -bucket : bucket;
}

// Index entry i of an index array, whatever its size.
unsigned indexAt(kvIndexArray* indices, unsigned i) {
    return indices->_dataSize == KV_GFX_INDEX_SIZE_32_BIT ? indices->getIndex32(i) : indices->getIndex16(i);
}

template <class Op> void forEachGeometryAttr(kvGeometry* geometry, Op op) {
    for (int i = 0; geometry && i < geometry->getAttrCount(); ++i)
        if (Attrs::kvAttr* a = geometry->getAttr(i); a && a->isOfType(kvGeometryAttr::getClassMeta()))
            op(static_cast<kvGeometryAttr*>(a));
}

// The triangles of an indexed list or strip attribute, as index positions.
template <class Op> void forEachIndexedTriangle(kvGeometryAttr* attr, unsigned start, Op op) {
    if (attr->_primType == KV_GFX_DRAW_TRIANGLES) {
        for (unsigned t = 0; t < attr->_numPrims; ++t)
            op(start + 3 * t, start + 3 * t + 1, start + 3 * t + 2);
    } else if (attr->_primType == KV_GFX_DRAW_TRIANGLE_STRIP) {
        unsigned at = start;
        for (unsigned s = 0; s < attr->_numPrims; ++s) {
            const unsigned length = attr->getPrimitiveLength(s);
            for (unsigned j = 2; j < length; ++j) {
                if (j % 2)
                    op(at + j - 1, at + j - 2, at + j);
                else
                    op(at + j - 2, at + j - 1, at + j);
            }
            at += length;
        }
    }
}

} // namespace

int getMap(int source, kvIntList* unique, kvVertexArray* array) {
    unique->append(source);
    const int candidate = unique->getCount() - 1;
    const kvVertexArray* against = gWeld.compareVertexArray[0] ? gWeld.compareVertexArray[0] : array;
    if (gWeld.buckets.empty())
        gWeld.buckets.resize(kWeldBuckets);
    std::vector<int>& bucket = gWeld.buckets[size_t(bucketOf(array, unsigned(source)))];
    for (int e : bucket)
        if (compareVertices(against, unsigned((*unique)[e]), array, unsigned(source)) == 0) {
            unique->setCount(candidate);
            return e;
        }
    bucket.push_back(candidate);
    return candidate;
}

bool kvVertexArrayHelper::isCompatible(const kvVertexFormat& needed, const kvVertexFormat& available) const {
    constexpr uint32_t flags = kvVertexFormat::kPosition | kvVertexFormat::kNormal | kvVertexFormat::kColor;
    return (needed._format & flags & ~available._format) == 0 &&
           needed.getWeightCount() <= available.getWeightCount() &&
           needed.getBlendIndexCount() <= available.getBlendIndexCount() &&
           needed.getTextureCoordCount() <= available.getTextureCoordCount() &&
           needed.getSpriteSizeCount() <= available.getSpriteSizeCount();
}

void kvVertexArrayHelper::copyVertex(const kvVertexArray* src, kvVertexArray* dst, unsigned srcIndex,
                                     unsigned dstIndex, const kvVertexFormat& format) const {
    if (src && dst)
        kvVertexArray::copyVertex(dst, dstIndex, src, srcIndex, format);
}

void kvVertexArrayHelper::interpolateVertex(const kvVertexArray* src, kvVertexArray* dst, unsigned a,
                                            unsigned b, unsigned dstIndex, float t,
                                            const kvVertexFormat& format) const {
    if (!src || !dst)
        return;
    kvVec3f p, q, r;
    if (format.hasPosition()) {
        src->getPosition(a, p);
        src->getPosition(b, q);
        r.lerp(t, p, q);
        dst->setPosition(dstIndex, r);
    }
    if (format.hasNormal()) {
        src->getNormal(a, p);
        src->getNormal(b, q);
        r.lerp(t, p, q);
        const float length = r.length();
        r = length < 1.1754944e-38f ? kvVec3f(0, 0, 0.1f) : r * (1.0f / length);
        dst->setNormal(dstIndex, r);
    }
    if (format.hasColor()) {
        kvVec4f x, y;
        src->getColor(a, x);
        src->getColor(b, y);
        dst->setColor(dstIndex, kvVec4f(x.x + (y.x - x.x) * t, x.y + (y.y - x.y) * t, x.z + (y.z - x.z) * t,
                                        x.w + (y.w - x.w) * t));
    }
    for (unsigned s = 0; s < format.getTextureCoordCount(); ++s) {
        kvVec2f u, v;
        src->getTextureCoord(s, a, u);
        src->getTextureCoord(s, b, v);
        dst->setTextureCoord(s, dstIndex, kvVec2f(u.x + (v.x - u.x) * t, u.y + (v.y - u.y) * t));
    }
    if (format.getSpriteSizeCount() == 1) {
        const float x = src->getPointSpriteSize(a), y = src->getPointSpriteSize(b);
        dst->setPointSpriteSize(dstIndex, x + (y - x) * t);
    } else if (format.getSpriteSizeCount() == 2) {
        kvVec2f u, v;
        src->getPointSpriteSize(a, u);
        src->getPointSpriteSize(b, v);
        dst->setPointSpriteSize(dstIndex, kvVec2f(u.x + (v.x - u.x) * t, u.y + (v.y - u.y) * t));
    }
}

void kvVertexArrayHelper::deindex(kvGeometry* geometry) {
    forEachGeometryAttr(geometry, [&](kvGeometryAttr* attr) { deindex(attr); });
}

void kvVertexArrayHelper::deindex(kvGeometryAttr* attr) {
    if (!attr || !attr->_vertexArray || !attr->_indexArray)
        return;
    kvIndexArray* indices = attr->_indexArray;
    kvVertexArray* old = attr->_vertexArray;
    kvVertexArray* fresh =
        newVertexArray(getMemoryPool(), old->getVertexFormat(), indices->_numIndices, indices->_usageFlags);
    if (!fresh)
        return;
    for (unsigned i = 0; i < indices->_numIndices; ++i) {
        const unsigned source = indexAt(indices, i);
        if (source < old->_numVerts)
            copyAll(old, fresh, source, i);
    }
    fresh->validateBlendWeights();
    kvSmartPointerAssign(attr->_vertexArray, fresh);
    fresh->release();
    attr->configureIndexArray(nullptr);
}

void kvVertexArrayHelper::reindex(kvGeometry* geometry) {
    forEachGeometryAttr(geometry, [&](kvGeometryAttr* attr) {
        if (attr->_indexArray || !attr->_vertexArray || attr->_vertexArray->_numVerts == 0)
            return;
        kvSmartPointer<kvVertexArray> vertices;
        kvSmartPointer<kvIndexArray> indices;
        reindexTriangles(attr->_vertexArray, vertices, indices);
        if (!vertices.get() || !indices.get())
            return;
        kvSmartPointerAssign(attr->_vertexArray, vertices.get());
        attr->configureIndexArray(indices.get());
    });
}

void kvVertexArrayHelper::reindexTriangles(kvVertexArray* src, kvSmartPointer<kvVertexArray>& vertices,
                                           kvSmartPointer<kvIndexArray>& indices) {
    if (!src)
        return;
    const unsigned n = src->_numVerts;
    kvSmartPointer<kvIntList> map, unique;
    map.adopt(kvIntList::_instantiate(getMemoryPool()));
    unique.adopt(kvIntList::_instantiate(getMemoryPool()));
    if (!map.get() || !unique.get())
        return;
    map->setCount(int(n));
    gWeld.compareVertexArray[0] = gWeld.compareVertexArray[1] = src;
    gWeld.buckets.assign(kWeldBuckets, {});
    for (unsigned i = 0; i < n; ++i)
        (*map)[int(i)] = getMap(int(i), unique.get(), src);

    kvVertexArray* out = newVertexArray(getMemoryPool(), src->getVertexFormat(), unsigned(unique->getCount()),
                                        src->_usageFlags);
    const bool wide = n > 65535;
    kvIndexArray* index = newIndexArray(getMemoryPool(), n, src->_usageFlags,
                                        wide ? KV_GFX_INDEX_SIZE_32_BIT : KV_GFX_INDEX_SIZE_16_BIT);
    if (out && index) {
        for (int j = 0; j < unique->getCount(); ++j)
            copyAll(src, out, unsigned((*unique)[j]), unsigned(j));
        out->validateBlendWeights();
        for (unsigned i = 0; i < n; ++i) {
            if (wide)
                index->setIndex32(i, uint32_t((*map)[int(i)]));
            else
                index->setIndex16(i, uint16_t((*map)[int(i)]));
        }
        vertices = out;
        indices = index;
    }
    if (out)
        out->release();
    if (index)
        index->release();
    gWeld = WeldState();
}

void kvVertexArrayHelper::removeDegenerate(kvIndexArray* indices) {
    if (!indices)
        return;
    unsigned kept = 0;
    for (unsigned t = 0; t + 2 < indices->_numIndices; t += 3) {
        const unsigned a = indexAt(indices, t), b = indexAt(indices, t + 1), c = indexAt(indices, t + 2);
        if (a == b || b == c || a == c)
            continue;
        indices->setIndex(kept++, a);
        indices->setIndex(kept++, b);
        indices->setIndex(kept++, c);
    }
    if (kept != indices->_numIndices)
        indices->reconfigure(kept, indices->_usageFlags, indices->_dataSize, nullptr);
}

// Stripping ------------------------------------------------------------------

namespace {

struct StripTriangle {
    int32_t neighbour[3] = {-1, -1, -1};
    int32_t up = -1;
    int32_t down = -1;
    int32_t corner[3] = {0, 0, 0};
    int8_t degree = 0;
    int8_t active = 0;
};

struct StripVertex {
    std::vector<int> triangles;
    uint16_t count = 0;
};

class Stripper {
public:
    Stripper(kvIndexArray* indices, unsigned triangles, unsigned vertices) : _t(triangles), _v(vertices) {
        for (unsigned t = 0; t < triangles; ++t) {
            StripTriangle& tri = _t[t];
            unsigned c[3];
            for (int k = 0; k < 3; ++k)
                c[k] = indexAt(indices, 3 * t + unsigned(k));
            if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2] || c[0] >= vertices || c[1] >= vertices ||
                c[2] >= vertices)
                continue;
            tri.active = 1;
            for (int k = 0; k < 3; ++k) {
                tri.corner[k] = int32_t(c[k]);
                ++_v[c[k]].count;
                _v[c[k]].triangles.push_back(int(t));
            }
        }
        link();
        for (unsigned t = 0; t < triangles; ++t)
            if (_t[t].active)
                pushBucket(int(t));
    }

    // Triangle lists of each strip, in strip order.
    std::vector<std::vector<int>> walk() {
        std::vector<std::vector<int>> strips(1);
        int length = 0, previous = -1, next = -1, lastSwap = 0;
        for (;;) {
            int t = next;
            if (t < 0) {
                length = 0;
                for (int d = 0; d < 4 && t < 0; ++d)
                    t = _head[d];
                if (t < 0)
                    break;
            }
            StripTriangle& tri = _t[size_t(t)];
            tri.active = 0;
            unlink(t);
            tri.degree = 0;
            int a[3] = {0, 0, 0}, b[3] = {0, 0, 0}, swap[3] = {0, 0, 0};
            if (previous >= 0) {
                int k = 0;
                while (k < 3 && tri.neighbour[k] != previous)
                    ++k;
                if (k < 3) {
                    const int k1 = (k + 1) % 3, k2 = (k + 2) % 3;
                    const int side = tri.neighbour[k1];
                    const unsigned ck = _v[size_t(tri.corner[k])].count,
                                   ck1 = _v[size_t(tri.corner[k1])].count;
                    a[k1] = ck <= ck1;
                    a[k2] = ck >= ck1;
                    const int previousDegree = _t[size_t(previous)].degree;
                    const int sideDegree = side >= 0 ? _t[size_t(side)].degree : 0;
                    b[k1] = previousDegree <= sideDegree;
                    b[k2] = previousDegree >= sideDegree;
                    const int natural = (lastSwap + length % 2 + k + 1) % 3;
                    for (int j = 0; j < 3; ++j)
                        if (tri.neighbour[j] >= 0 && tri.neighbour[j] != previous)
                            swap[j] = j != natural;
                }
            }
            int best = 10;
            next = -1;
            for (int j = 0; j < 3; ++j) {
                const int n = tri.neighbour[j];
                if (n < 0 || !_t[size_t(n)].active || n == previous)
                    continue;
                int count = 0;
                for (int e : _t[size_t(n)].neighbour)
                    if (e >= 0 && _t[size_t(e)].active)
                        ++count;
                if (count != _t[size_t(n)].degree) {
                    unlink(n);
                    _t[size_t(n)].degree = int8_t(count);
                    pushBucket(n);
                }
                const int score = count + b[j] + a[j] + swap[j];
                if (score < best) {
                    best = score;
                    next = n;
                    lastSwap = swap[j];
                }
            }
            strips.back().push_back(t);
            ++length;
            for (int c : tri.corner)
                --_v[size_t(c)].count;
            previous = t;
            if (next < 0) {
                strips.emplace_back();
                previous = -1;
            }
        }
        return strips;
    }

    // The indices of one strip, extra corners included.
    void emit(const std::vector<int>& strip, std::vector<unsigned>& out) const {
        if (strip.empty())
            return;
        const StripTriangle& first = _t[size_t(strip[0])];
        if (strip.size() == 1) {
            for (int c : first.corner)
                out.push_back(unsigned(c));
            return;
        }
        const int k = edgeToward(strip[0], strip[1]);
        out.push_back(unsigned(first.corner[(k + 2) % 3]));
        out.push_back(unsigned(first.corner[k]));
        out.push_back(unsigned(first.corner[(k + 1) % 3]));
        int parity = 1, swapState = 0;
        for (size_t i = 1; i + 1 < strip.size(); ++i) {
            const StripTriangle& tri = _t[size_t(strip[i])];
            const int m = edgeToward(strip[i], strip[i - 1]);
            const int exit = edgeToward(strip[i], strip[i + 1]);
            if (exit == (m + 1) % 3) {
                if (parity != swapState) {
                    out.push_back(unsigned(tri.corner[(m + 1) % 3]));
                    swapState ^= 1;
                }
            } else if (parity == swapState) {
                out.push_back(unsigned(tri.corner[m]));
                swapState ^= 1;
            }
            out.push_back(unsigned(tri.corner[(m + 2) % 3]));
            parity ^= 1;
        }
        const StripTriangle& last = _t[size_t(strip.back())];
        const int m = edgeToward(strip.back(), strip[strip.size() - 2]);
        out.push_back(unsigned(last.corner[(m + 2) % 3]));
    }

private:
    int edgeToward(int t, int other) const {
        for (int k = 0; k < 3; ++k)
            if (_t[size_t(t)].neighbour[k] == other)
                return k;
        return 0;
    }

    void link() {
        for (size_t t = 0; t < _t.size(); ++t) {
            StripTriangle& tri = _t[t];
            if (!tri.active)
                continue;
            for (int k = 0; k < 3; ++k) {
                if (tri.neighbour[k] >= 0)
                    continue;
                const int a = tri.corner[k], b = tri.corner[(k + 1) % 3];
                for (int u : _v[size_t(a)].triangles) {
                    StripTriangle& other = _t[size_t(u)];
                    if (size_t(u) == t || !other.active)
                        continue;
                    int m = 0;
                    while (m < 3 && !(other.corner[m] == b && other.corner[(m + 1) % 3] == a))
                        ++m;
                    if (m < 3 && other.neighbour[m] < 0) {
                        tri.neighbour[k] = u;
                        other.neighbour[m] = int32_t(t);
                        ++tri.degree;
                        ++other.degree;
                        break;
                    }
                }
            }
        }
    }

    void pushBucket(int t) {
        StripTriangle& tri = _t[size_t(t)];
        const int d = std::clamp<int>(tri.degree, 0, 3);
        tri.up = -1;
        tri.down = _head[d];
        if (_head[d] >= 0)
            _t[size_t(_head[d])].up = t;
        _head[d] = t;
    }

    void unlink(int t) {
        StripTriangle& tri = _t[size_t(t)];
        const int d = std::clamp<int>(tri.degree, 0, 3);
        if (tri.up >= 0)
            _t[size_t(tri.up)].down = tri.down;
        else if (_head[d] == t)
            _head[d] = tri.down;
        if (tri.down >= 0)
            _t[size_t(tri.down)].up = tri.up;
        tri.up = tri.down = -1;
    }

    std::vector<StripTriangle> _t;
    std::vector<StripVertex> _v;
    int _head[4] = {-1, -1, -1, -1};
};

} // namespace

void kvVertexArrayHelper::strip(kvGeometryAttr* src, kvSmartPointer<kvGeometryAttr>& out) {
    if (!src)
        return;
    kvVertexArray* vertices = src->_vertexArray;
    if (src->_numPrims == 0 || !vertices || vertices->_numVerts == 0 || !src->_indexArray ||
        src->_primType != KV_GFX_DRAW_TRIANGLES || src->_indexArray->_numIndices < 3 * src->_numPrims) {
        out = src;
        return;
    }
    Stripper stripper(src->_indexArray, src->_numPrims, vertices->_numVerts);
    const std::vector<std::vector<int>> strips = stripper.walk();
    std::vector<unsigned> indices;
    std::vector<unsigned> lengths;
    for (const std::vector<int>& s : strips) {
        if (s.empty())
            continue;
        const size_t before = indices.size();
        stripper.emit(s, indices);
        lengths.push_back(unsigned(indices.size() - before));
    }
    auto* result = static_cast<kvGeometryAttr*>(src->getMeta()->createInstance());
    if (!result || !result->isOfType(kvGeometryAttr::getClassMeta())) {
        if (result)
            result->release();
        out = src;
        return;
    }
    kvSmartPointerAssign(result->_vertexArray, vertices);
    // The index size follows the largest vertex number the strips name.
    const bool wide = !indices.empty() && *std::max_element(indices.begin(), indices.end()) > 65535;
    if (kvIndexArray* index = newIndexArray(getMemoryPool(), unsigned(indices.size()), 0,
                                            wide ? KV_GFX_INDEX_SIZE_32_BIT : KV_GFX_INDEX_SIZE_16_BIT)) {
        for (size_t i = 0; i < indices.size(); ++i)
            index->setIndex(unsigned(i), indices[i]);
        result->configureIndexArray(index);
        index->release();
    }
    result->configurePrimitive(KV_GFX_DRAW_TRIANGLE_STRIP, unsigned(lengths.size()), 0);
    for (size_t s = 0; s < lengths.size(); ++s)
        result->setPrimitiveLength(unsigned(s), lengths[s]);
    vertices->validateBlendWeights();
    out.adopt(result);
}

void kvVertexArrayHelper::stitchStrips(kvGeometryAttr* src, kvSmartPointer<kvGeometryAttr>& out) {
    if (!src || src->_indexArray || src->_primType != KV_GFX_DRAW_TRIANGLE_STRIP || src->_numPrims < 2 ||
        !src->_vertexArray) {
        out = src;
        return;
    }
    struct Run {
        unsigned start, length;
    };
    std::vector<Run> runs;
    unsigned at = src->_offset, total = 0;
    for (unsigned s = 0; s < src->_numPrims; ++s) {
        const unsigned length = src->getPrimitiveLength(s);
        runs.push_back({at, length});
        at += length;
        total += length;
    }
    if (at > src->_vertexArray->_numVerts) {
        out = src;
        return;
    }
    std::vector<Run> order;
    for (const Run& r : runs)
        if (r.length % 2)
            order.push_back(r);
        else
            order.insert(order.begin(), r);
    const unsigned count = total + 2 * unsigned(runs.size()) - 2;
    kvVertexArray* vertices = newVertexArray(getMemoryPool(), src->_vertexArray->getVertexFormat(), count, 0);
    auto* result = static_cast<kvGeometryAttr*>(src->getMeta()->createInstance());
    if (!vertices || !result) {
        if (vertices)
            vertices->release();
        if (result)
            result->release();
        out = src;
        return;
    }
    unsigned written = 0;
    bool odd = false;
    for (size_t i = 0; i < order.size(); ++i) {
        const Run& r = order[i];
        const bool reverse = (r.length % 2) && odd;
        const unsigned first = reverse ? r.start + r.length - 1 : r.start;
        if (i > 0) {
            copyAll(vertices, vertices, written - 1, written);
            ++written;
            copyAll(src->_vertexArray, vertices, first, written++);
        }
        for (unsigned v = 0; v < r.length; ++v)
            copyAll(src->_vertexArray, vertices, reverse ? r.start + r.length - 1 - v : r.start + v,
                    written++);
        odd = !reverse && (r.length % 2) != 0;
    }
    vertices->validateBlendWeights();
    kvSmartPointerAssign(result->_vertexArray, vertices);
    vertices->release();
    result->configurePrimitive(KV_GFX_DRAW_TRIANGLE_STRIP, 1, 0);
    result->setPrimitiveLength(0, written);
    out.adopt(result);
}

// Normals and tangents -------------------------------------------------------

void __vah_computeNormal(kvVec3f& out, kvVertexArray* array, unsigned a, unsigned b, unsigned c) {
    kvVec3f p0, p1, p2;
    array->getPosition(a, p0);
    array->getPosition(b, p1);
    array->getPosition(c, p2);
    out.cross(p1 - p0, p2 - p0);
}

void kvVertexArrayHelper::createNormals(kvGeometryAttr* attr) {
    if (!attr || !attr->_vertexArray || attr->_primType != KV_GFX_DRAW_TRIANGLES)
        return;
    if (attr->_indexArray)
        deindex(attr);
    kvVertexArray* old = attr->_vertexArray;
    const kvVertexFormat format = old->getVertexFormat();
    if (format.hasNormal())
        return;
    kvVertexArray* fresh = newVertexArray(
        getMemoryPool(), kvVertexFormat(format._format | kvVertexFormat::kNormal), old->_numVerts, 0);
    if (!fresh)
        return;
    for (unsigned v = 0; v < old->_numVerts; ++v)
        kvVertexArray::copyVertex(fresh, v, old, v, format);
    for (unsigned t = 0; t < attr->_numPrims && 3 * t + 2 < fresh->_numVerts; ++t) {
        kvVec3f n;
        __vah_computeNormal(n, fresh, 3 * t, 3 * t + 1, 3 * t + 2);
        const float length = n.length();
        if (length > 0)
            n = n * (1.0f / length);
        for (unsigned k = 0; k < 3; ++k)
            fresh->setNormal(3 * t + k, n);
    }
    fresh->validateBlendWeights();
    kvSmartPointerAssign(attr->_vertexArray, fresh);
    fresh->release();
}

void calc_gradients(kvVec3f& dPdu, kvVec3f& dPdv, const kvVec3f& p0, const kvVec3f& p1, const kvVec3f& p2,
                    const kvVec2f& uv0, const kvVec2f& uv1, const kvVec2f& uv2) {
    for (int c = 0; c < 3; ++c) {
        const kvVec3f e1(p1[c] - p0[c], uv1.x - uv0.x, uv1.y - uv0.y);
        const kvVec3f e2(p2[c] - p0[c], uv2.x - uv0.x, uv2.y - uv0.y);
        kvVec3f n;
        n.cross(e1, e2);
        if (std::fabs(n.x) > 1e-6f) {
            dPdu[c] = -n.y / n.x;
            dPdv[c] = -n.z / n.x;
        } else {
            dPdu[c] = 0;
            dPdv[c] = 0;
        }
    }
}

void ACCUMULATE_DUDV(unsigned a, unsigned b, unsigned c, const kvComponentEditInfo& positions,
                     const kvComponentEditInfo& uvs, kvVec3fList* tangents, kvVec3fList* binormals) {
    auto position = [&](unsigned v) {
        const auto* p = reinterpret_cast<const float*>(static_cast<const char*>(positions._data) +
                                                       size_t(v) * positions._stride);
        return kvVec3f(p[0], p[1], p[2]);
    };
    auto uv = [&](unsigned v) {
        const auto* p =
            reinterpret_cast<const float*>(static_cast<const char*>(uvs._data) + size_t(v) * uvs._stride);
        return kvVec2f(p[0], p[1]);
    };
    kvVec3f du, dv;
    calc_gradients(du, dv, position(a), position(b), position(c), uv(a), uv(b), uv(c));
    for (unsigned v : {a, b, c}) {
        (*tangents)[int(v)] = (*tangents)[int(v)] + du;
        (*binormals)[int(v)] = (*binormals)[int(v)] + dv;
    }
}

void kvVertexArrayHelper::generateTangentsAndBinormals(kvGeometryAttr* attr, int set) {
    if (!attr || !attr->_vertexArray)
        return;
    if (!attr->_indexArray) {
        kvSmartPointer<kvVertexArray> vertices;
        kvSmartPointer<kvIndexArray> indices;
        reindexTriangles(attr->_vertexArray, vertices, indices);
        if (!vertices.get() || !indices.get())
            return;
        vertices->setUsageFlags(vertices->_usageFlags | 4u);
        kvSmartPointerAssign(attr->_vertexArray, vertices.get());
        attr->configureIndexArray(indices.get());
    }
    kvVertexArray* array = attr->_vertexArray;
    kvVertexFormat format = array->getVertexFormat();
    if (!format.hasTangent() || !format.hasBinormal()) {
        format._format |= kvVertexFormat::kTangent | kvVertexFormat::kBinormal;
        array->reconfigure(format, array->_numVerts, array->_usageFlags, nullptr);
        format = array->getVertexFormat();
    }
    if (!format.hasPosition() || !format.hasNormal() || set < 0 ||
        unsigned(set) >= format.getTextureCoordCount())
        return;
    const unsigned n = array->_numVerts;
    kvComponentEditInfo positions(KV_GFX_POSITION, 0, 0, n), normals(KV_GFX_NORMAL, 0, 0, n),
        uvs(KV_GFX_TEXTURE_COORD, unsigned(set), 0, n);
    array->getEditableComponent(&positions, 0);
    array->getEditableComponent(&normals, 0);
    array->getEditableComponent(&uvs, 0);
    kvSmartPointer<kvVec3fList> tangents, binormals;
    tangents.adopt(kvVec3fList::_instantiate(getMemoryPool()));
    binormals.adopt(kvVec3fList::_instantiate(getMemoryPool()));
    if (positions._data && uvs._data && tangents.get() && binormals.get()) {
        tangents->setCount(int(n));
        binormals->setCount(int(n));
        for (unsigned v = 0; v < n; ++v)
            (*tangents)[int(v)] = (*binormals)[int(v)] = kvVec3f(0, 0, 0);
        kvIndexArray* indices = attr->_indexArray;
        forEachIndexedTriangle(attr, attr->_offset, [&](unsigned i, unsigned j, unsigned k) {
            if (k >= indices->_numIndices)
                return;
            const unsigned a = indexAt(indices, i), b = indexAt(indices, j), c = indexAt(indices, k);
            if (a < n && b < n && c < n)
                ACCUMULATE_DUDV(a, b, c, positions, uvs, tangents.get(), binormals.get());
        });
        for (unsigned v = 0; v < n; ++v)
            for (kvVec3fList* list : {tangents.get(), binormals.get()}) {
                kvVec3f& s = (*list)[int(v)];
                const float length = s.length();
                s = length > 1e-6f ? s * (1.0f / length) : kvVec3f(0, 0, 1);
            }
    }
    array->commitComponentEdits(positions, 0);
    array->commitComponentEdits(normals, 0);
    array->commitComponentEdits(uvs, 0);
    if (tangents.get() && binormals.get() && tangents->getCount() == int(n)) {
        attr->setTangents(tangents.get());
        attr->setBinormals(binormals.get());
    }
}

// Edges ----------------------------------------------------------------------

void __vah_checkEdge(kvIntList* edges, kvVec3fList* normals, int a, int b, const kvVec3f& faceNormal,
                     float cosThreshold) {
    if (a > b)
        std::swap(a, b);
    for (int i = 0; i + 1 < edges->getCount(); i += 2) {
        if ((*edges)[i] != a || (*edges)[i + 1] != b)
            continue;
        if (!normals || cosThreshold <= (*normals)[i / 2].dot(faceNormal)) {
            for (int k = i; k + 2 < edges->getCount(); ++k)
                (*edges)[k] = (*edges)[k + 2];
            edges->setCount(edges->getCount() - 2);
            if (normals) {
                for (int k = i / 2; k + 1 < normals->getCount(); ++k)
                    (*normals)[k] = (*normals)[k + 1];
                normals->setCount(normals->getCount() - 1);
            }
            return;
        }
    }
    edges->append(a);
    edges->append(b);
    if (normals) {
        normals->setCount(normals->getCount() + 1);
        (*normals)[normals->getCount() - 1] = faceNormal;
    }
}

kvGeometryAttr* kvVertexArrayHelper::extractEdges(kvGeometryAttr* attr, float offset, float angle) {
    if (!attr || !attr->_vertexArray)
        return nullptr;
    kvSmartPointer<kvVertexArray> vertices;
    kvSmartPointer<kvIndexArray> indices;
    unsigned start = 0;
    if (attr->_indexArray) {
        vertices = attr->_vertexArray;
        indices = attr->_indexArray;
    } else {
        reindexTriangles(attr->_vertexArray, vertices, indices);
        start = attr->_offset;
    }
    if (!vertices.get() || !indices.get())
        return nullptr;
    kvSmartPointer<kvIntList> edges;
    edges.adopt(kvIntList::_instantiate(getMemoryPool()));
    kvSmartPointer<kvVec3fList> normals;
    float threshold = -1;
    if (angle >= 0) {
        normals.adopt(kvVec3fList::_instantiate(getMemoryPool()));
        threshold = std::cos(angle * 0.017453292f);
    }
    kvVec3f face(0, 0, 1);
    const unsigned n = vertices->_numVerts;
    const bool list = attr->_primType == KV_GFX_DRAW_TRIANGLES;
    forEachIndexedTriangle(attr, start, [&](unsigned i, unsigned j, unsigned k) {
        if (k >= indices->_numIndices)
            return;
        const unsigned a = indexAt(indices.get(), i), b = indexAt(indices.get(), j),
                       c = indexAt(indices.get(), k);
        if (a >= n || b >= n || c >= n)
            return;
        const bool distinct = a != b && b != c && a != c;
        if (angle >= 0 && (distinct || !list)) {
            __vah_computeNormal(face, vertices.get(), a, b, c);
            const float length = face.length();
            if (length > 0)
                face = face * (1.0f / length);
        }
        __vah_checkEdge(edges.get(), normals.get(), int(a), int(b), face, threshold);
        __vah_checkEdge(edges.get(), normals.get(), int(b), int(c), face, threshold);
        __vah_checkEdge(edges.get(), normals.get(), int(c), int(a), face, threshold);
    });
    if (edges->getCount() == 0)
        return nullptr;
    const unsigned ends = unsigned(edges->getCount());
    kvVertexArray* lines = newVertexArray(getMemoryPool(), kvVertexFormat(5), ends, 0);
    kvGeometryAttr* result = Attrs::kvGeometryAttr1_5::_instantiate(kvGetMemoryPool(kKVMemoryPoolAttribute));
    if (!lines || !result) {
        if (lines)
            lines->release();
        if (result)
            result->release();
        return nullptr;
    }
    const bool hasNormals = vertices->getVertexFormat().hasNormal();
    for (unsigned e = 0; e < ends; ++e) {
        const unsigned v = unsigned((*edges)[int(e)]);
        kvVec3f p;
        vertices->getPosition(v, p);
        if (hasNormals) {
            kvVec3f normal;
            vertices->getNormal(v, normal);
            p = p + normal * offset;
        }
        lines->setPosition(e, p);
        lines->setColor(e, 0xFF000000u);
    }
    kvSmartPointerAssign(result->_vertexArray, lines);
    lines->release();
    result->configurePrimitive(KV_GFX_DRAW_LINES, ends / 2, 0);
    return result;
}

} // namespace Zuz::Sg
