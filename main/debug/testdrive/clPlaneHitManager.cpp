#include "main/debug/testdrive/clPlaneHitManager.h"

#include "main/util/system/teSingleton.h"

#include <cmath>

namespace {

stVector3 sub(const stVector3& a, const stVector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float dot(const stVector3& a, const stVector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

stVector3 cross(const stVector3& a, const stVector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

stVector3 unit(const stVector3& v) {
    const float len = std::sqrt(dot(v, v));
    if (!(len > 0.0f))
        return {0.0f, 0.0f, 0.0f};
    return {v.x / len, v.y / len, v.z / len};
}

} // namespace

void clPlaneHitManager::create(const stPlaneHeader& header, int extra) {
    if (!teSingleton<clPlaneHitManager>::sm_instance)
        new clPlaneHitManager(header, extra);
}

clPlaneHitManager::clPlaneHitManager(const stPlaneHeader& header, int extra) {
    teSingleton<clPlaneHitManager>::sm_instance = this;
    const int64_t room = static_cast<int64_t>(header.count > 0 ? header.count : 0) + (extra > 0 ? extra : 0);
    if (room > 0 && static_cast<uint64_t>(room) <= m_list.max_size())
        m_list.reserve(static_cast<size_t>(room));
    for (int32_t i = 0; i < header.count; ++i)
        addPlane(header.planes[i]);
}

clPlaneHitManager::~clPlaneHitManager() {
    if (teSingleton<clPlaneHitManager>::sm_instance == this)
        teSingleton<clPlaneHitManager>::sm_instance = nullptr;
}

bool clPlaneHitManager::addPlane(const stPlane& plane) {
    auto hit = std::make_unique<clPlaneHit>();
    // Only 3 or 4 vertices make a polygon; any other count is held to that range so that the
    // edge and rectangle loops stay inside the four vertices.
    const int32_t num = plane.num < 3 ? 3 : (plane.num > 4 ? 4 : plane.num);
    for (int i = 0; i < 4; ++i)
        hit->vertex[i] = plane.vertex[i];
    hit->num = num;
    const stVector3 e1 = unit(sub(hit->vertex[1], hit->vertex[0]));
    const stVector3 e2 = unit(sub(hit->vertex[2], hit->vertex[0]));
    hit->normal = cross(e1, e2);
    hit->d = dot(hit->normal, hit->vertex[0]);
    for (int i = 0; i < 4; ++i)
        hit->edge[i] =
            i < num ? sub(hit->vertex[(i + 1) % num], hit->vertex[i]) : stVector3{0.0f, 0.0f, 0.0f};
    hit->minX = hit->maxX = hit->vertex[0].x;
    hit->minZ = hit->maxZ = hit->vertex[0].z;
    for (int i = 1; i < num; ++i) {
        hit->minX = std::fmin(hit->minX, hit->vertex[i].x);
        hit->maxX = std::fmax(hit->maxX, hit->vertex[i].x);
        hit->minZ = std::fmin(hit->minZ, hit->vertex[i].z);
        hit->maxZ = std::fmax(hit->maxZ, hit->vertex[i].z);
    }
    m_list.push_back(std::move(hit));
    return true;
}

bool clPlaneHitManager::chk(const stVector3& a, const stVector3& b, stVector3& outPos,
                            stVector3& outNormal) const {
    const stVector3 d = sub(b, a);
    const float minX = std::fmin(a.x, b.x);
    const float maxX = std::fmax(a.x, b.x);
    const float minZ = std::fmin(a.z, b.z);
    const float maxZ = std::fmax(a.z, b.z);
    for (const auto& entry : m_list) {
        if (!entry)
            continue;
        const clPlaneHit& p = *entry;
        if (!(minZ <= p.maxZ && maxZ >= p.minZ && maxX >= p.minX && minX <= p.maxX))
            continue;
        if (dot(p.normal, d) > 0.0f)
            continue;
        const float sa = dot(sub(a, p.vertex[0]), p.normal);
        const float sb = dot(sub(b, p.vertex[0]), p.normal);
        if ((sa > 0.0f && sb > 0.0f) || (sa < 0.0f && sb < 0.0f))
            continue;
        bool inside = true;
        for (int i = p.num - 1; i >= 0 && inside; --i)
            inside = !(dot(cross(d, p.edge[i]), sub(a, p.vertex[i])) > 0.0f);
        if (!inside)
            continue;
        const float den = dot(p.normal, d);
        const float f = den == 0.0f ? 0.0f : 1.0f / den;
        const float t = (p.d - dot(p.normal, a)) * f;
        const stVector3 s{d.x * t, d.y * t, d.z * t};
        outPos = {a.x + s.x, a.y + s.y, a.z + s.z};
        const float len = std::sqrt(dot(s, s));
        if (len > 0.0f) {
            outPos.x -= 2.0f * s.x / len;
            outPos.y -= 2.0f * s.y / len;
            outPos.z -= 2.0f * s.z / len;
        }
        outNormal = {-p.normal.x, -p.normal.y, -p.normal.z};
        return true;
    }
    return false;
}

bool clPlaneHitManager::chkLoop(const clVector3& a, const clVector3& b, stVector3& outPos,
                                stVector3& outNormal) const {
    return chk(a, b, outPos, outNormal);
}

void clPlaneHitManager::draw() const {
    for (const auto& entry : m_list)
        static_cast<void>(entry);
}
