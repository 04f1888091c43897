#pragma once

#include "engine/math/kvMathEnums.h"
#include "engine/math/kvMatrix44f.h"

// The arithmetic of the bounding volumes on their plain field values. The volume classes keep their
// fields and dispatch here; the tests check the geometry without the object model.
namespace Zuz::Math::VolumeGeometry {

inline constexpr float Fmax = 3.4028235e38f;

struct Box {
    kvVec3f min{Fmax, Fmax, Fmax};
    kvVec3f max{-Fmax, -Fmax, -Fmax};
};
struct Sphere {
    kvVec3f center;
    float radius = -1.0f;
};
// The closed half-space of the points p with norm.p - offset <= 0.
struct Plane {
    kvVec3f norm;
    float offset = 0;
    int octant = 0;
};
// The segment from pos to pos + len * dir.
struct Ray {
    kvVec3f pos;
    kvVec3f dir{0, 0, 1};
    float len = 0;
    kvVec3f end() const { return pos + dir * len; }
};

using Containment = KV_MATH_CONTAINMENT_RESULTS;

// Boxes.
void empty(Box& b);
bool isEmpty(const Box& b);
kvVec3f center(const Box& b);
void corners(const Box& b, kvVec3f* eight);
bool corner(const Box& b, int region, kvVec3f& out);
Containment contains(const Box& b, const kvVec3f& p);
void extendBy(Box& b, const kvVec3f& p);
void extendBy(Box& b, const Box& other);
void extendBy(Box& b, const Sphere& s);
void extendBy(Box& b, const Ray& r);
bool intersects(const Box& a, const Box& b);
bool intersects(const Box& b, const Sphere& s);
bool intersects(const Box& b, const Plane& p);
bool intersects(const Box& b, const Ray& r);
Containment contains(const Box& b, const Box& other);
Containment contains(const Box& b, const Plane& p);
Containment contains(const Box& b, const Sphere& s);
Containment contains(const Box& b, const Ray& r);
void transform(Box& b, const kvMatrix44f& m);

// Spheres.
void empty(Sphere& s);
bool isEmpty(const Sphere& s);
Containment contains(const Sphere& s, const kvVec3f& p);
bool intersects(const Sphere& a, const Sphere& b);
bool intersects(const Sphere& s, const Plane& p);
bool intersects(const Sphere& s, const Ray& r);
Containment contains(const Sphere& s, const Sphere& other);
Containment contains(const Sphere& s, const Box& b);
Containment contains(const Sphere& s, const Plane& p);
Containment contains(const Sphere& s, const Ray& r);
void extendBy(Sphere& s, const kvVec3f& p);
void extendBy(Sphere& s, const Sphere& other);
void extendBy(Sphere& s, const Box& b);
void extendBy(Sphere& s, const Ray& r);
void transform(Sphere& s, const kvMatrix44f& m);

// Planes.
kvVec3f center(const Plane& p);
Containment contains(const Plane& p, const kvVec3f& point);
void extendBy(Plane& p, const kvVec3f& point);
void extendBy(Plane& p, const Box& b);
void extendBy(Plane& p, const Sphere& s);
void extendBy(Plane& p, const Ray& r);
bool intersects(const Plane& a, const Plane& b);
bool intersects(const Plane& p, const Ray& r);
Containment contains(const Plane& p, const Box& b);
Containment contains(const Plane& p, const Sphere& s);
Containment contains(const Plane& p, const Plane& other);
Containment contains(const Plane& p, const Ray& r);
void setNormal(Plane& p, const kvVec3f& v);
void create(Plane& p, const kvVec3f& point, const kvVec3f& normal);
void create(Plane& p, const kvVec3f& normal, float offset);
void create(Plane& p, const kvVec3f& p1, const kvVec3f& p2, const kvVec3f& p3);
void transform(Plane& p, const kvMatrix44f& m);
void findClosestPoint(const Plane& p, const kvVec3f& point, kvVec3f& out);
bool findIntersectionPoint(const Plane& p, const Ray& r, kvVec3f& out);

// Rays.
void make(Ray& r, const kvVec3f& start, const kvVec3f& end);
void transform(Ray& r, const kvMatrix44f& m);

// The hit distance (>= 0) of a ray and a triangle, or -2 (parallel or the rejected side), -3 (behind the
// origin or beyond the segment), -4 (outside the triangle). sides: 0 front, 1 back, 2 both.
float intersectRayTriangle(const Ray& r, const kvVec3f& p0, const kvVec3f& p1, const kvVec3f& p2,
                           kvVec3f& hit, kvVec3f& normal, unsigned sides);

// Plane projections in the row-vector layout.
template <class Real>
void makeShadowMatrix(kvTMatrix44<Real>& m, const kvVec3f& norm, float offset, const kvTVec3<Real>& light);
template <class Real>
void makeOrthographicProjection(kvTMatrix44<Real>& m, const kvVec3f& norm, float offset,
                                const kvTVec3<Real>& d);

} // namespace Zuz::Math::VolumeGeometry
