#include "engine/math/kvVolumeGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace Zuz::Math;
using namespace Zuz::Math::VolumeGeometry;

namespace {

constexpr auto NONE = KV_MATH_CONTAINMENT_RESULTS_NONE;
constexpr auto PARTIAL = KV_MATH_CONTAINMENT_RESULTS_PARTIAL;
constexpr auto ALL = KV_MATH_CONTAINMENT_RESULTS_ALL;

Box box(kvVec3f lo, kvVec3f hi) {
    return {lo, hi};
}
const Box unit = box({0, 0, 0}, {1, 1, 1});

Sphere sphere(kvVec3f c, float r) {
    return {c, r};
}

Plane plane(kvVec3f n, float o) {
    Plane p;
    create(p, n, o);
    return p;
}

Ray segment(kvVec3f from, kvVec3f to) {
    Ray r;
    make(r, from, to);
    return r;
}

} // namespace

TEST(VolumeBox, NewBoxIsEmptyAndGrowsFromAPoint) {
    Box b;
    EXPECT_TRUE(isEmpty(b));
    extendBy(b, Box{});
    EXPECT_TRUE(isEmpty(b));
    extendBy(b, kvVec3f(1, 2, 3));
    EXPECT_FALSE(isEmpty(b));
    EXPECT_EQ(b.min, kvVec3f(1, 2, 3));
    EXPECT_EQ(b.max, kvVec3f(1, 2, 3));

    Box copy;
    extendBy(copy, unit);
    EXPECT_EQ(copy.min, unit.min);
    EXPECT_EQ(copy.max, unit.max);

    Box s;
    extendBy(s, sphere({0, 0, 0}, -1));
    EXPECT_TRUE(isEmpty(s));
    extendBy(s, sphere({1, 1, 1}, 2));
    EXPECT_EQ(s.min, kvVec3f(-1, -1, -1));
    EXPECT_EQ(s.max, kvVec3f(3, 3, 3));
}

TEST(VolumeBox, CornersAndRegions) {
    const Box b = box({0, 1, 2}, {10, 11, 12});
    kvVec3f c[8];
    corners(b, c);
    EXPECT_EQ(c[0], b.min);
    EXPECT_EQ(c[7], b.max);
    EXPECT_EQ(c[4], kvVec3f(10, 1, 2));
    kvVec3f out(-1, -1, -1);
    EXPECT_TRUE(corner(b, KV_MATH_SPATIAL_REGION_XP_YP_ZP, out));
    EXPECT_EQ(out, b.max);
    EXPECT_TRUE(corner(b, KV_MATH_SPATIAL_REGION_XN_YN_ZN, out));
    EXPECT_EQ(out, b.min);
    EXPECT_TRUE(corner(b, KV_MATH_SPATIAL_REGION_XP_YN_ZN, out));
    EXPECT_EQ(out, kvVec3f(10, 1, 2));
    out.set(5, 5, 5);
    EXPECT_FALSE(corner(b, 8, out));
    EXPECT_EQ(out, kvVec3f(5, 5, 5));
    EXPECT_EQ(center(b), kvVec3f(5, 6, 7));
}

TEST(VolumeBox, PointAndBoxTable) {
    const struct {
        kvVec3f p;
        Containment expected;
    } points[] = {{{0.5f, 0.5f, 0.5f}, ALL},
                  {{1, 0.5f, 0.5f}, ALL},
                  {{0, 0, 0}, ALL},
                  {{1.0001f, 0.5f, 0.5f}, NONE},
                  {{0.5f, -0.0001f, 0.5f}, NONE}};
    for (const auto& c : points)
        EXPECT_EQ(contains(unit, c.p), c.expected) << c.p.x << "," << c.p.y;

    const struct {
        Box other;
        bool hit;
        Containment containment;
    } boxes[] = {
        {box({0.2f, 0.2f, 0.2f}, {0.8f, 0.8f, 0.8f}), true, ALL},
        {box({0, 0, 0}, {1, 1, 1}), true, ALL},
        {box({1, 0, 0}, {2, 1, 1}), true, PARTIAL}, // touching on a face
        {box({0.5f, 0.5f, 0.5f}, {2, 2, 2}), true, PARTIAL},
        {box({1.01f, 0, 0}, {2, 1, 1}), false, NONE},
        {box({0, 0, -3}, {1, 1, -0.5f}), false, NONE},
        {Box{}, false, NONE},
    };
    for (const auto& c : boxes) {
        EXPECT_EQ(intersects(unit, c.other), c.hit) << c.other.min.x;
        EXPECT_EQ(contains(unit, c.other), c.containment) << c.other.min.x;
    }
}

TEST(VolumeBox, SphereAndPlaneTable) {
    const struct {
        Sphere s;
        bool hit;
        Containment containment;
    } spheres[] = {
        {sphere({0.5f, 0.5f, 0.5f}, 0.25f), true, ALL},
        {sphere({0.5f, 0.5f, 0.5f}, 0.5f), true, ALL}, // touches every face from inside
        {sphere({0.5f, 0.5f, 0.5f}, 0.6f), true, PARTIAL},
        {sphere({2, 0.5f, 0.5f}, 1), true, PARTIAL}, // touches the x = 1 face
        {sphere({2, 0.5f, 0.5f}, 0.99f), false, NONE},
        {sphere({2, 2, 2}, 1.7f), false, NONE}, // corner distance sqrt(3) > 1.7
        {sphere({2, 2, 2}, 1.75f), true, PARTIAL},
        {sphere({0.5f, 0.5f, 0.5f}, -1), false, NONE},
    };
    for (const auto& c : spheres) {
        EXPECT_EQ(intersects(unit, c.s), c.hit) << c.s.center.x << " r " << c.s.radius;
        EXPECT_EQ(contains(unit, c.s), c.containment) << c.s.center.x << " r " << c.s.radius;
    }

    const struct {
        Plane p;
        bool hit;
    } planes[] = {
        {plane({1, 0, 0}, 0.5f), true},     {plane({1, 0, 0}, 0), true}, // touching the min face
        {plane({1, 0, 0}, -0.01f), false},  {plane({-1, 0, 0}, -1), true},
        {plane({-1, 0, 0}, -1.01f), false}, {plane({1, 1, 1}, 0), true},
        {plane({1, 1, 1}, -0.01f), false},  {plane({-1, -1, -1}, -3 / std::sqrt(3.0f) - 0.01f), false},
    };
    for (const auto& c : planes) {
        EXPECT_EQ(intersects(unit, c.p), c.hit) << c.p.norm.x << " o " << c.p.offset;
        EXPECT_EQ(contains(unit, c.p), c.hit ? PARTIAL : NONE);
    }
    EXPECT_FALSE(intersects(Box{}, plane({1, 0, 0}, 100)));
}

TEST(VolumeBox, RayTable) {
    const struct {
        Ray r;
        bool hit;
        Containment containment;
    } rays[] = {
        {segment({-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}), true, PARTIAL},
        {segment({-1, 0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}), false, NONE}, // stops short
        {segment({-1, 0.5f, 0.5f}, {0, 0.5f, 0.5f}), true, PARTIAL},   // ends on the face
        {segment({2, 0.5f, 0.5f}, {3, 0.5f, 0.5f}), false, NONE},      // points away
        {segment({0.2f, 0.2f, 0.2f}, {0.8f, 0.8f, 0.8f}), true, ALL},
        {segment({-1, 1, 0.5f}, {2, 1, 0.5f}), true, PARTIAL}, // parallel, on the y = 1 bound
        {segment({-1, 1.01f, 0.5f}, {2, 1.01f, 0.5f}), false, NONE},
        {segment({-1, -1, 0.5f}, {2, 2, 0.5f}), true, PARTIAL},
        {segment({-1, 0, 0.5f}, {0, 1, 0.5f}), true, PARTIAL}, // grazes the corner edge
    };
    for (const auto& c : rays) {
        EXPECT_EQ(intersects(unit, c.r), c.hit) << c.r.pos.x << "," << c.r.pos.y << " len " << c.r.len;
        EXPECT_EQ(contains(unit, c.r), c.containment) << c.r.pos.x << "," << c.r.pos.y;
    }
    Ray inside;
    inside.pos.set(0.5f, 0.5f, 0.5f);
    inside.len = 0;
    EXPECT_TRUE(intersects(unit, inside));
}

TEST(VolumeBox, TransformGivesTheBoxAroundTheTransformedCorners) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> a(-3, 3);
    for (int i = 0; i < 50; ++i) {
        kvMatrix44f m;
        m.makeRotationRadians(a(rng), a(rng), a(rng));
        m.preScale(kvVec3f(2, 0.5f, 1));
        m.setTranslation(kvVec3f(a(rng), a(rng), a(rng)));
        Box b = box({-1, 0, 2}, {1, 3, 4});
        kvVec3f c[8];
        corners(b, c);
        Box expected;
        for (const kvVec3f& p : c) {
            kvVec3f q;
            q.transformPoint(p, m);
            extendBy(expected, q);
        }
        transform(b, m);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(b.min[k], expected.min[k], 1e-5);
            EXPECT_NEAR(b.max[k], expected.max[k], 1e-5);
        }
    }
    Box e;
    transform(e, kvMatrix44f::identityMatrix);
    EXPECT_TRUE(isEmpty(e));
}

TEST(VolumeSphere, PointsSpheresAndRays) {
    EXPECT_EQ(contains(sphere({1, 1, 1}, 0), kvVec3f(1, 1, 1)), ALL);
    EXPECT_EQ(contains(Sphere{}, kvVec3f(0, 0, 0)), NONE);
    EXPECT_EQ(contains(sphere({0, 0, 0}, 1), kvVec3f(1, 0, 0)), ALL);
    EXPECT_EQ(contains(sphere({0, 0, 0}, 1), kvVec3f(1.001f, 0, 0)), NONE);

    const Sphere s = sphere({0, 0, 0}, 1);
    const struct {
        Sphere other;
        bool hit;
        Containment containment;
    } spheres[] = {
        {sphere({0.5f, 0, 0}, 0.5f), true, ALL},  {sphere({0, 0, 0}, 1), true, ALL},
        {sphere({1.5f, 0, 0}, 1), true, PARTIAL}, {sphere({2, 0, 0}, 1), true, PARTIAL}, // touching
        {sphere({2.01f, 0, 0}, 1), false, NONE},  {sphere({0, 0, 0}, 2), true, PARTIAL},
    };
    for (const auto& c : spheres) {
        EXPECT_EQ(intersects(s, c.other), c.hit) << c.other.center.x << " r " << c.other.radius;
        EXPECT_EQ(contains(s, c.other), c.containment) << c.other.center.x << " r " << c.other.radius;
    }

    const struct {
        Ray r;
        bool hit;
        Containment containment;
    } rays[] = {
        {segment({-2, 0, 0}, {2, 0, 0}), true, PARTIAL},
        {segment({-0.5f, 0, 0}, {0.5f, 0, 0}), false, ALL}, // wholly inside: no surface crossing
        {segment({-2, 1, 0}, {2, 1, 0}), true, PARTIAL},    // tangent
        {segment({-2, 1.01f, 0}, {2, 1.01f, 0}), false, NONE},
        {segment({2, 0, 0}, {3, 0, 0}), false, NONE},
        {segment({-3, 0, 0}, {-1.5f, 0, 0}), false, NONE},
    };
    for (const auto& c : rays) {
        EXPECT_EQ(intersects(s, c.r), c.hit) << c.r.pos.x << "," << c.r.pos.y;
        EXPECT_EQ(contains(s, c.r), c.containment) << c.r.pos.x << "," << c.r.pos.y;
    }
}

TEST(VolumeSphere, BoxesAndPlanes) {
    const Sphere s = sphere({0, 0, 0}, 2);
    EXPECT_EQ(contains(s, unit), ALL);
    EXPECT_EQ(contains(s, box({1, 1, 1}, {3, 3, 3})), PARTIAL);
    EXPECT_EQ(contains(s, box({1.9f, -1, -1}, {3, 1, 1})), NONE); // cuts a face, no corner inside
    EXPECT_EQ(contains(s, box({3, 3, 3}, {4, 4, 4})), NONE);

    EXPECT_TRUE(intersects(s, plane({1, 0, 0}, -2)));
    EXPECT_FALSE(intersects(s, plane({1, 0, 0}, -2.01f)));
    EXPECT_EQ(contains(s, plane({1, 0, 0}, 0)), PARTIAL);
    EXPECT_EQ(contains(s, plane({1, 0, 0}, -3)), NONE);
}

TEST(VolumeSphere, Extending) {
    Sphere s;
    extendBy(s, kvVec3f(1, 2, 3));
    EXPECT_EQ(s.center, kvVec3f(1, 2, 3));
    EXPECT_EQ(s.radius, 0);
    extendBy(s, kvVec3f(3, 2, 3));
    EXPECT_EQ(s.center, kvVec3f(2, 2, 3));
    EXPECT_EQ(s.radius, 1);

    Sphere same = sphere({0, 0, 0}, 1);
    extendBy(same, sphere({0, 0, 0}, 3));
    EXPECT_EQ(same.center, kvVec3f(0, 0, 0));
    EXPECT_EQ(same.radius, 3);

    Sphere a = sphere({0, 0, 0}, 1);
    extendBy(a, sphere({4, 0, 0}, 1));
    EXPECT_EQ(a.center, kvVec3f(2, 0, 0));
    EXPECT_EQ(a.radius, 3);

    Sphere big = sphere({0, 0, 0}, 5);
    extendBy(big, sphere({1, 0, 0}, 1));
    EXPECT_EQ(big.radius, 5);
    Sphere small = sphere({1, 0, 0}, 1);
    extendBy(small, sphere({0, 0, 0}, 5));
    EXPECT_EQ(small.radius, 5);
    EXPECT_EQ(small.center, kvVec3f(0, 0, 0));

    Sphere fromBox;
    extendBy(fromBox, box({0, 0, 0}, {2, 2, 2}));
    EXPECT_EQ(fromBox.center, kvVec3f(1, 1, 1));
    EXPECT_FLOAT_EQ(fromBox.radius, std::sqrt(3.0f));
    Sphere grown = sphere({0, 0, 0}, 0.1f);
    extendBy(grown, unit);
    kvVec3f c[8];
    corners(unit, c);
    for (const kvVec3f& p : c)
        EXPECT_LE((p - grown.center).length(), grown.radius + 1e-5f);

    Sphere t = sphere({1, 0, 0}, 1);
    kvMatrix44f m;
    m.makeScale(kvVec3f(1, 3, 2));
    m.setTranslation(kvVec3f(0, 5, 0));
    transform(t, m);
    EXPECT_EQ(t.center, kvVec3f(1, 5, 0));
    EXPECT_EQ(t.radius, 3);
}

TEST(VolumePlane, HalfSpaceOperations) {
    Plane p = plane({0, 0, 1}, 5);
    EXPECT_EQ(contains(p, kvVec3f(0, 0, 5)), ALL);
    EXPECT_EQ(contains(p, kvVec3f(0, 0, 5.001f)), NONE);
    extendBy(p, kvVec3f(0, 0, 7));
    EXPECT_EQ(p.offset, 7);
    extendBy(p, box({0, 0, 0}, {1, 1, 9}));
    EXPECT_EQ(p.offset, 9);
    extendBy(p, sphere({0, 0, 0}, 10));
    EXPECT_EQ(p.offset, 10);
    EXPECT_EQ(center(p), kvVec3f(0, 0, 10));

    const Plane base = plane({0, 0, 1}, 5);
    EXPECT_EQ(contains(base, plane({0, 0, 1}, 4)), ALL);
    EXPECT_EQ(contains(base, plane({0, 0, 1}, 5)), ALL);
    EXPECT_EQ(contains(base, plane({0, 0, 1}, 6)), NONE);
    EXPECT_EQ(contains(base, plane({0, 0, -1}, -3)), ALL); // z >= 3: its boundary point (0, 0, 3) lies inside
    EXPECT_EQ(contains(base, plane({0, 0, -1}, -6)), NONE);
    EXPECT_EQ(contains(base, plane({1, 0, 0}, 0)), PARTIAL);

    EXPECT_TRUE(intersects(base, plane({1, 0, 0}, 0)));
    EXPECT_TRUE(intersects(base, plane({0, 0, -1}, -5)));  // touching
    EXPECT_FALSE(intersects(base, plane({0, 0, -1}, -6))); // z <= 5 and z >= 6

    const struct {
        Box b;
        Containment c;
    } boxes[] = {{box({0, 0, 0}, {1, 1, 1}), ALL},
                 {box({0, 0, 4}, {1, 1, 6}), PARTIAL},
                 {box({0, 0, 5}, {1, 1, 6}), PARTIAL},
                 {box({0, 0, 5.5f}, {1, 1, 6}), NONE},
                 {Box{}, NONE}};
    for (const auto& c : boxes)
        EXPECT_EQ(contains(base, c.b), c.c) << c.b.min.z;

    EXPECT_EQ(contains(base, sphere({0, 0, 0}, 5)), ALL);
    EXPECT_EQ(contains(base, sphere({0, 0, 5}, 1)), PARTIAL);
    EXPECT_EQ(contains(base, sphere({0, 0, 7}, 1)), NONE);

    EXPECT_TRUE(intersects(base, segment({0, 0, 8}, {0, 0, 4})));
    EXPECT_FALSE(intersects(base, segment({0, 0, 8}, {0, 0, 6})));
    EXPECT_EQ(contains(base, segment({0, 0, 8}, {0, 0, 4})), PARTIAL);
    EXPECT_EQ(contains(base, segment({0, 0, 1}, {0, 0, 4})), ALL);
}

TEST(VolumePlane, CreationProjectionAndTransform) {
    Plane p;
    create(p, kvVec3f(0, 0, 0), kvVec3f(1, 0, 0), kvVec3f(0, 1, 0));
    EXPECT_EQ(p.norm, kvVec3f(0, 0, 1));
    EXPECT_EQ(p.offset, 0);
    create(p, kvVec3f(1, 2, 3), kvVec3f(0, -2, 0));
    EXPECT_EQ(p.norm, kvVec3f(0, -1, 0));
    EXPECT_EQ(p.offset, -2);
    EXPECT_EQ(p.octant, KV_MATH_SPATIAL_REGION_XP_YN_ZP);

    kvVec3f q;
    findClosestPoint(p, kvVec3f(5, 7, 1), q);
    EXPECT_EQ(q, kvVec3f(5, 2, 1));

    Ray r = segment({0, 0, 0}, {0, 10, 0});
    EXPECT_TRUE(findIntersectionPoint(p, r, q));
    EXPECT_EQ(q, kvVec3f(0, 2, 0));
    r.len = 1;
    EXPECT_FALSE(findIntersectionPoint(p, r, q));
    r.len = -1;
    EXPECT_TRUE(findIntersectionPoint(p, r, q));
    r = segment({0, 0, 0}, {10, 0, 0});
    q.set(9, 9, 9);
    EXPECT_FALSE(findIntersectionPoint(p, r, q));
    EXPECT_EQ(q, kvVec3f(9, 9, 9));

    Plane t = plane({0, 0, 1}, 2);
    kvMatrix44f m;
    m.makeRotationRadians(float(M_PI / 2), kvVec3f::XVector);
    m.setTranslation(kvVec3f(0, 0, 1));
    transform(t, m);
    EXPECT_NEAR(t.norm.y, -1, 1e-6);
    EXPECT_NEAR(t.offset, 2, 1e-6);
    EXPECT_EQ(t.octant, t.norm.getOctant());
}

TEST(VolumeRay, MakeAndTransform) {
    Ray r = segment({1, 1, 1}, {1, 1, 1});
    EXPECT_EQ(r.len, 0);
    EXPECT_EQ(r.dir, kvVec3f(0, 0, 0));

    r = segment({0, 0, 0}, {0, 3, 4});
    EXPECT_EQ(r.len, 5);
    kvMatrix44f m;
    m.makeScale(2.0f);
    transform(r, m);
    EXPECT_EQ(r.len, 10);
    EXPECT_NEAR(r.dir.y, 0.6, 1e-6);
    EXPECT_NEAR(r.dir.z, 0.8, 1e-6);
}

TEST(VolumeRay, TriangleTable) {
    const kvVec3f p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0); // normal +z
    const struct {
        Ray r;
        unsigned sides;
        float expected;
    } table[] = {
        {segment({0.25f, 0.25f, 1}, {0.25f, 0.25f, -1}), 0, 1}, // against the normal: front side
        {segment({0.25f, 0.25f, 1}, {0.25f, 0.25f, -1}), 1, -2},
        {segment({0.25f, 0.25f, -1}, {0.25f, 0.25f, 1}), 0, -2}, // along the normal
        {segment({0.25f, 0.25f, -1}, {0.25f, 0.25f, 1}), 2, 1},
        {segment({0.25f, 0.25f, -1}, {0.25f, 0.25f, 1}), 1, 1},
        {segment({0, 0, 1}, {1, 1, 1}), 2, -2},                    // parallel
        {segment({0.25f, 0.25f, 1}, {0.25f, 0.25f, 0.5f}), 2, -3}, // stops short
        {segment({0.25f, 0.25f, -1}, {0.25f, 0.25f, -2}), 2, -3},  // behind
        {segment({0.8f, 0.8f, 1}, {0.8f, 0.8f, -1}), 2, -4},       // outside the triangle
        {segment({0.5f, 0.5f, 1}, {0.5f, 0.5f, -1}), 2, 1},        // on the hypotenuse
        {segment({0, 0, 1}, {0, 0, -1}), 2, 1},                    // on a corner
    };
    for (const auto& c : table) {
        kvVec3f hit, normal;
        EXPECT_FLOAT_EQ(intersectRayTriangle(c.r, p0, p1, p2, hit, normal, c.sides), c.expected)
            << c.r.pos.x << "," << c.r.pos.z << " sides " << c.sides;
        EXPECT_EQ(normal, kvVec3f(0, 0, 1));
        if (c.expected >= 0) {
            EXPECT_NEAR(hit.z, 0, 1e-6);
        }
    }
}

TEST(VolumePlane, ProjectionMatrices) {
    const Plane ground = plane({0, 1, 0}, 1); // y = 1
    kvMatrix44f shadow;
    makeShadowMatrix(shadow, ground.norm, ground.offset, kvVec3f(0, 10, 0));
    const kvVec3f points[] = {{3, 5, -2}, {0.5f, 2, 7}, {4, 1, 4}};
    for (const kvVec3f& p : points) {
        kvVec3f s;
        s.transformPoint(p, shadow);
        // On the plane, and on the line from the light through p.
        EXPECT_NEAR(s.y, 1, 1e-5);
        const kvVec3f toP = p - kvVec3f(0, 10, 0), toS = s - kvVec3f(0, 10, 0);
        kvVec3f c;
        c.cross(toP, toS);
        EXPECT_NEAR(c.length(), 0, 1e-4);
    }

    kvMatrix44f ortho;
    const kvVec3f d(1, -2, 0.5f);
    makeOrthographicProjection(ortho, ground.norm, ground.offset, d);
    for (const kvVec3f& p : points) {
        kvVec3f s;
        s.transformPoint(p, ortho);
        const kvVec3f expected = p - d * ((ground.norm.dot(p) - ground.offset) / ground.norm.dot(d));
        EXPECT_NEAR(s.x, expected.x, 1e-5);
        EXPECT_NEAR(s.y, expected.y, 1e-5);
        EXPECT_NEAR(s.z, expected.z, 1e-5);
    }
}
