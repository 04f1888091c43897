#include "tools/content/StageContent.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvTransform.h"
#include "main/race/course/SAreaData.h"
#include "tools/content/ContentMesh.h"
#include "tools/content/SceneOutput.h"

namespace nsContent {

using namespace Zuz;

namespace {

// The simulation works in millimetres, the display in units of 0.01 of them.
constexpr float kToUnits = 0.01f;

kvVec3f toUnits(const geo::CVector3& v) {
    return {v.x * kToUnits, v.y * kToUnits, v.z * kToUnits};
}

kvVec3f lerp(const kvVec3f& a, const kvVec3f& b, float t) {
    return a + (b - a) * t;
}

struct stCityStyle {
    stColour ground;
    bool trees;           // mountain road: trees instead of buildings
    stColour lamp;        // colour of the lamp glows
    const char* lampKind; // street light kind group of its lamps
};

stCityStyle styleOf(const std::string& city) {
    if (city == "hakone")
        return {{78, 118, 58, 255}, true, {255, 250, 235, 255}, "white"};
    if (city == "oosaka")
        return {{104, 100, 94, 255}, false, {255, 196, 110, 255}, "orange"};
    return {{92, 95, 92, 255}, false, {255, 206, 120, 255}, "orange"};
}

const stColour kAsphalt{66, 68, 74, 255};
const stColour kPaint{232, 232, 222, 255};
const stColour kWall{186, 186, 178, 255};
const stColour kWallTop{206, 206, 200, 255};
const stColour kPole{120, 124, 130, 255};

// A point of an area's road surface: section interval j, fraction t along it, sideways
// offset d (mm), raised by `lift` mm.
struct clRoad {
    const Vorq::SAreaData& a;
    kvVec3f at(int j, float t, float d, float lift = 0.0f) const {
        geo::CVector3 p0 = a.pSection[j].GetV3At(d), p1 = a.pSection[j + 1].GetV3At(d);
        p0.y += lift;
        p1.y += lift;
        return lerp(toUnits(p0), toUnits(p1), t);
    }
    float left(int j, float t) const {
        return a.pSection[j].fLeft + (a.pSection[j + 1].fLeft - a.pSection[j].fLeft) * t;
    }
    float right(int j, float t) const {
        return a.pSection[j].fRight + (a.pSection[j + 1].fRight - a.pSection[j].fRight) * t;
    }
    float az(int j, float t) const {
        return a.pSection[j].fAZ + (a.pSection[j + 1].fAZ - a.pSection[j].fAZ) * t;
    }
    // The horizontal unit vector along the road and the one to its right side.
    void frame(int j, kvVec3f& forward, kvVec3f& side) const {
        forward = at(j, 1, 0) - at(j, 0, 0);
        forward.y = 0;
        const float len = forward.length();
        forward = len > 0 ? forward / len : kvVec3f(0, 0, 1);
        side = kvVec3f(a.pSection[j].fSideX, 0, a.pSection[j].fSideZ);
        const float s = side.length();
        side = s > 0 ? side / s : kvVec3f(1, 0, 0);
    }
};

// A box standing on `base` (its bottom centre), turned so that its depth runs along `side`.
void orientedBox(clContentMesh& m, const kvVec3f& base, const kvVec3f& forward, const kvVec3f& side,
                 float halfLength, float halfDepth, float height, stColour colour) {
    const kvVec3f up(0, height, 0);
    const kvVec3f f = forward * halfLength, s = side * halfDepth;
    const kvVec3f p[4] = {base - f - s, base + f - s, base + f + s, base - f + s};
    for (int i = 0; i < 4; ++i)
        m.quad(p[i], p[(i + 1) % 4], p[(i + 1) % 4] + up, p[i] + up, colour);
    m.quad(p[0] + up, p[1] + up, p[2] + up, p[3] + up, colour);
}

// The road surface of one section interval, split along the course's centre line: the
// course model runs straight from section to section at every sideways offset, and a banked
// road whose bank changes along the interval is not flat, so no quad across it could hold
// the centre line.
void roadSurface(clContentMesh& m, const clRoad& r, int j) {
    float cuts[3] = {r.left(j, 0), 0.0f, r.right(j, 0)};
    float ends[3] = {r.left(j, 1), 0.0f, r.right(j, 1)};
    if (!(cuts[0] < 0.0f && 0.0f < cuts[2] && ends[0] < 0.0f && 0.0f < ends[2])) {
        cuts[1] = 0.5f * (cuts[0] + cuts[2]);
        ends[1] = 0.5f * (ends[0] + ends[2]);
    }
    for (int k = 0; k < 2; ++k)
        m.quad(r.at(j, 0, cuts[k]), r.at(j, 0, cuts[k + 1]), r.at(j, 1, ends[k + 1]), r.at(j, 1, ends[k]),
               kAsphalt);
}

// Lane lines: dashes between the lanes, solid lines along both edges.
void laneLines(clContentMesh& m, const clRoad& r, int j) {
    const float width = r.right(j, 0) - r.left(j, 0);
    const int lanes = std::clamp(static_cast<int>(std::lround(width / 3600.0f)), 1, 5);
    const float half = 75.0f, lift = 12.0f;
    auto strip = [&](float d0, float d1, float t0, float t1) {
        m.quad(r.at(j, t0, d0, lift), r.at(j, t0, d1, lift), r.at(j, t1, d1, lift), r.at(j, t1, d0, lift),
               kPaint, true);
    };
    for (int k = 1; k < lanes; ++k) {
        const float d = r.left(j, 0) + width * static_cast<float>(k) / static_cast<float>(lanes);
        strip(d - half, d + half, 0.0f, 0.45f);
    }
    const float inset = 350.0f;
    strip(r.left(j, 0) + inset - half, r.left(j, 0) + inset + half, 0.0f, 1.0f);
    strip(r.right(j, 0) - inset - half, r.right(j, 0) - inset + half, 0.0f, 1.0f);
}

// A concrete barrier along one edge: inner face, top and outer face. `outward` is -1 on
// the left, +1 on the right.
void wall(clContentMesh& m, const clRoad& r, int j, float outward) {
    const float e0 = outward < 0 ? r.left(j, 0) : r.right(j, 0);
    const float e1 = outward < 0 ? r.left(j, 1) : r.right(j, 1);
    const float thick = 280.0f * outward, high = 950.0f, below = 600.0f;
    auto p = [&](float t, float e, float dd, float lift) { return r.at(j, t, e + dd, lift); };
    m.quad(p(0, e0, 0, -below), p(1, e1, 0, -below), p(1, e1, 0, high), p(0, e0, 0, high), kWall);
    m.quad(p(0, e0, 0, high), p(1, e1, 0, high), p(1, e1, thick, high), p(0, e0, thick, high), kWallTop);
    m.quad(p(0, e0, thick, high), p(1, e1, thick, high), p(1, e1, thick, -below), p(0, e0, thick, -below),
           kWall);
}

// The ground beside the road, from the wall outwards.
void ground(clContentMesh& m, const clRoad& r, int j, float outward, stColour colour) {
    const float e0 = outward < 0 ? r.left(j, 0) : r.right(j, 0);
    const float e1 = outward < 0 ? r.left(j, 1) : r.right(j, 1);
    const float near = 280.0f * outward, far = 60000.0f * outward, drop = -400.0f;
    auto flat = [&](float t, float d) {
        kvVec3f q = r.at(j, t, 0, drop);
        const kvVec3f side = r.at(j, t, d) - r.at(j, t, 0);
        return kvVec3f(q.x + side.x, q.y, q.z + side.z);
    };
    m.quad(flat(0, e0 + near), flat(1, e1 + near), flat(1, e1 + far), flat(0, e0 + far), colour);
}

struct stLamp {
    kvVec3f head;
};

// A lamp post on the wall top of one side, leaning its arm over the road.
void lampPost(clContentMesh& m, clContentMesh& glow, const clRoad& r, int j, float outward,
              stColour lampColour, std::vector<stLamp>& lamps) {
    const float e = outward < 0 ? r.left(j, 0) : r.right(j, 0);
    kvVec3f forward, side;
    r.frame(j, forward, side);
    const kvVec3f foot = r.at(j, 0, e + 140.0f * outward, 950.0f);
    const float height = 95.0f; // units: 9.5 m above the wall top
    orientedBox(m, foot, forward, side, 1.2f, 1.2f, height, kPole);
    const kvVec3f inward = side * (-outward);
    const kvVec3f armStart = foot + kvVec3f(0, height - 1.5f, 0);
    const kvVec3f armEnd = armStart + inward * 22.0f;
    orientedBox(m, (armStart + armEnd) * 0.5f - kvVec3f(0, 0.8f, 0), inward, forward, 11.0f, 0.8f, 1.6f,
                kPole);
    const kvVec3f head = armEnd - kvVec3f(0, 1.8f, 0);
    orientedBox(glow, head - kvVec3f(0, 0.6f, 0), forward, side, 2.0f, 1.0f, 0.8f, lampColour);
    lamps.push_back({head});
}

struct stBuilding {
    kvVec3f top;
};

void building(clContentMesh& m, const clRoad& r, int j, float outward, std::uint32_t seed,
              std::vector<stBuilding>& tops) {
    const float e = outward < 0 ? r.left(j, 0) : r.right(j, 0);
    kvVec3f forward, side;
    r.frame(j, forward, side);
    const float depth = 150.0f + 250.0f * unitHash(mixHash(seed, 1));
    const float length = 120.0f + 200.0f * unitHash(mixHash(seed, 2));
    float height = 120.0f + 600.0f * unitHash(mixHash(seed, 3));
    if (unitHash(mixHash(seed, 4)) < 0.15f)
        height *= 1.8f;
    const float gap = 250.0f + 400.0f * unitHash(mixHash(seed, 5));
    const kvVec3f edge = r.at(j, 0.5f, e, -400.0f);
    const kvVec3f base = kvVec3f(edge.x, edge.y, edge.z) + side * (outward * (gap + depth * 0.5f));
    static const stColour palette[] = {{168, 164, 156, 255}, {132, 140, 150, 255}, {190, 180, 160, 255},
                                       {110, 118, 128, 255}, {150, 130, 115, 255}, {200, 198, 192, 255},
                                       {96, 112, 136, 255}};
    const stColour colour = palette[mixHash(seed, 6) % (sizeof palette / sizeof palette[0])];
    orientedBox(m, base, forward, side, length * 0.5f, depth * 0.5f, height, colour);
    // Window bands on the face that looks at the road.
    const stColour band{std::uint8_t(colour.r * 0.45f), std::uint8_t(colour.g * 0.5f),
                        std::uint8_t(colour.b * 0.6f), 255};
    const kvVec3f face = base - side * (outward * (depth * 0.5f + 0.3f));
    for (float y = 15.0f; y + 20.0f < height; y += 35.0f) {
        const kvVec3f a = face - forward * (length * 0.5f - 8.0f) + kvVec3f(0, y, 0);
        const kvVec3f b = face + forward * (length * 0.5f - 8.0f) + kvVec3f(0, y, 0);
        m.quad(a, b, b + kvVec3f(0, 18.0f, 0), a + kvVec3f(0, 18.0f, 0), band, true);
    }
    tops.push_back({base + kvVec3f(0, height + 2.0f, 0)});
}

void tree(clContentMesh& m, const clRoad& r, int j, float outward, std::uint32_t seed) {
    const float e = outward < 0 ? r.left(j, 0) : r.right(j, 0);
    kvVec3f forward, side;
    r.frame(j, forward, side);
    const float gap = 150.0f + 500.0f * unitHash(mixHash(seed, 1));
    const kvVec3f edge = r.at(j, unitHash(mixHash(seed, 2)), e, -400.0f);
    const kvVec3f base = edge + side * (outward * gap);
    const float height = 60.0f + 90.0f * unitHash(mixHash(seed, 3));
    orientedBox(m, base, forward, side, 1.5f, 1.5f, height * 0.3f, {92, 70, 50, 255});
    const float radius = height * 0.28f;
    const kvVec3f apex = base + kvVec3f(0, height, 0);
    const stColour leaves{static_cast<std::uint8_t>(38 + 30 * unitHash(mixHash(seed, 4))), 92, 44, 255};
    const int sides = 6;
    for (int i = 0; i < sides; ++i) {
        const float a0 = 6.2831853f * static_cast<float>(i) / sides,
                    a1 = 6.2831853f * static_cast<float>(i + 1) / sides;
        const kvVec3f c = base + kvVec3f(0, height * 0.25f, 0);
        const kvVec3f p0 = c + kvVec3f(std::cos(a0) * radius, 0, std::sin(a0) * radius);
        const kvVec3f p1 = c + kvVec3f(std::cos(a1) * radius, 0, std::sin(a1) * radius);
        m.tri(p0, p1, apex, leaves);
    }
}

// Adds one block: a plain group named BLOCK..., an unlit attribute set under it, and the
// meshes as named geometries.
void addBlock(Sg::kvGroup* root, const std::string& name,
              const std::vector<std::pair<const char*, const clContentMesh*>>& meshes) {
    bool any = false;
    for (const auto& [n, mesh] : meshes)
        any = any || !mesh->empty();
    if (!any)
        return;
    Sg::kvGroup* block = makeGroup(name.c_str());
    Sg::kvAttrSet* set = makeUnlitSet("unlit");
    for (const auto& [n, mesh] : meshes)
        adopt(set, mesh->makeGeometry(n));
    adopt(block, set);
    setBoxBound(block);
    adopt(root, block);
}

struct stAreaScenes {
    Sg::kvGroup* ground = nullptr;
    Sg::kvGroup* build = nullptr;
    Sg::kvGroup* flare = nullptr;
    std::vector<stLamp> lamps;
    std::vector<stBuilding> tops;
};

int intervalCount(const Vorq::SAreaData& a) {
    // The section list ends with the record at the area's end.
    return a.nSection;
}

stAreaScenes buildArea(const Vorq::SAreaData& a, const std::string& city) {
    const stCityStyle style = styleOf(city);
    const clRoad r{a};
    stAreaScenes s;
    s.ground = makeGroup(a.pName);
    s.build = makeGroup((std::string(a.pName) + "_build").c_str());
    s.flare = makeGroup((std::string(a.pName) + "_flare").c_str());
    const int intervals = intervalCount(a);
    for (int first = 0, block = 0; first < intervals; first += kSectionsPerBlock, ++block) {
        const int last = std::min(intervals, first + kSectionsPerBlock);
        clContentMesh road, lines, wallL, wallR, groundMesh, props, builds, glow;
        for (int j = first; j < last; ++j) {
            roadSurface(road, r, j);
            laneLines(lines, r, j);
            const float mid = r.az(j, 0.5f);
            if (a.CheckGuardRail(mid, -1.0f))
                wall(wallL, r, j, -1.0f);
            if (a.CheckGuardRail(mid, 1.0f))
                wall(wallR, r, j, 1.0f);
            ground(groundMesh, r, j, -1.0f, style.ground);
            ground(groundMesh, r, j, 1.0f, style.ground);
            if (j % 4 == 0 && a.CheckGuardRail(r.az(j, 0), -1.0f))
                lampPost(props, glow, r, j, -1.0f, style.lamp, s.lamps);
            if (j % 4 == 2 && a.CheckGuardRail(r.az(j, 0), 1.0f))
                lampPost(props, glow, r, j, 1.0f, style.lamp, s.lamps);
            for (const float side : {-1.0f, 1.0f}) {
                const std::uint32_t seed = mixHash(static_cast<std::uint32_t>(a.eAreaId),
                                                   static_cast<std::uint32_t>(j), side < 0 ? 1u : 2u);
                if (style.trees) {
                    if (j % 2 == 0)
                        tree(builds, r, j, side, seed);
                } else if (j % 4 == (side < 0 ? 1 : 3)) {
                    building(builds, r, j, side, seed, s.tops);
                }
            }
        }
        char name[160];
        std::snprintf(name, sizeof name, "BLOCK_%s_%03d", a.pName, block);
        addBlock(s.ground, name,
                 {{"ROAD", &road},
                  {"LINE", &lines},
                  {"WALL_L", &wallL},
                  {"WALL_R", &wallR},
                  {"GROUND", &groundMesh},
                  {"PROP", &props}});
        std::snprintf(name, sizeof name, "BLOCK_%s_build_%03d", a.pName, block);
        addBlock(s.build, name, {{"BUILDING", &builds}});
        std::snprintf(name, sizeof name, "BLOCK_%s_flare_%03d", a.pName, block);
        addBlock(s.flare, name, {{"GLOW", &glow}});
    }
    return s;
}

void releaseScenes(stAreaScenes& s) {
    for (Sg::kvGroup* g : {s.ground, s.build, s.flare})
        if (g)
            g->release();
    s = {};
}

// The lamp heads and roofs of the areas built in this run, so the marker models need not
// build the areas again.
struct stPlaces {
    std::vector<stLamp> lamps;
    std::vector<stBuilding> tops;
};

std::map<int, stPlaces>& placesCache() {
    static std::map<int, stPlaces> cache;
    return cache;
}

const stPlaces& placesOf(const Vorq::SAreaData& a, const std::string& city) {
    auto& cache = placesCache();
    auto it = cache.find(a.eAreaId);
    if (it == cache.end()) {
        stAreaScenes s = buildArea(a, city);
        it = cache.emplace(a.eAreaId, stPlaces{s.lamps, s.tops}).first;
        releaseScenes(s);
    }
    return it->second;
}

// ---- light marker models ------------------------------------------------------------

// A marker model: kind groups, one "null" group per area, a "locator" transform per light.
bool writeMarkers(const std::string& file, const std::string& city, bool building) {
    const stCityStyle style = styleOf(city);
    Sg::kvGroup* root = makeGroup(building ? "building_lights" : "street_lights");
    Sg::kvGroup* kind = makeGroup(building ? "red1" : style.lampKind);
    for (const Vorq::SAreaData* a : areasOfCity(city)) {
        const stPlaces& s = placesOf(*a, city);
        Sg::kvGroup* group = makeGroup("null");
        if (building) {
            for (const stBuilding& b : s.tops)
                if (b.top.y - a->pSection[0].fY * kToUnits > 600.0f)
                    adopt(group, makeTransform("locator", b.top));
        } else {
            for (const stLamp& l : s.lamps)
                adopt(group, makeTransform("locator", l.head));
        }
        adopt(kind, group);
    }
    adopt(root, kind);
    const bool ok = writeSceneFile(file, root);
    root->release();
    return ok;
}

// ---- sky ------------------------------------------------------------------------------

// A dome around (0, 10000, 0): the race frame keeps the sky model 10000 units below the
// camera, so the dome stays centred on the eye.
bool writeSky(const std::string& file, bool night) {
    clContentMesh m;
    const kvVec3f centre(0, 10000.0f, 0);
    const float radius = 50000.0f;
    const int rings = 8, segments = 24;
    const stColour horizon = night ? stColour{22, 26, 48, 255} : stColour{206, 222, 238, 255};
    const stColour zenith = night ? stColour{3, 4, 14, 255} : stColour{82, 132, 204, 255};
    const stColour below = night ? stColour{10, 10, 16, 255} : stColour{150, 158, 160, 255};
    auto mix = [](stColour a, stColour b, float t) {
        auto c = [t](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>(x + (y - x) * t); };
        return stColour{c(a.r, b.r), c(a.g, b.g), c(a.b, b.b), 255};
    };
    auto point = [&](float elevation, float azimuth) {
        return centre + kvVec3f(std::cos(elevation) * std::cos(azimuth), std::sin(elevation),
                                std::cos(elevation) * std::sin(azimuth)) *
                            radius;
    };
    for (int i = -1; i < rings; ++i) {
        const float e0 = 1.5707963f * static_cast<float>(i) / rings,
                    e1 = 1.5707963f * static_cast<float>(i + 1) / rings;
        const stColour c = i < 0 ? below : mix(horizon, zenith, static_cast<float>(i) / (rings - 1));
        for (int k = 0; k < segments; ++k) {
            const float a0 = 6.2831853f * static_cast<float>(k) / segments;
            const float a1 = 6.2831853f * static_cast<float>(k + 1) / segments;
            m.quad(point(e0, a0), point(e0, a1), point(e1, a1), point(e1, a0), c, true);
        }
    }
    Sg::kvGroup* root = makeGroup(night ? "sky_night" : "sky_day");
    Sg::kvAttrSet* set = makeUnlitSet("unlit");
    adopt(set, m.makeGeometry("SKY"));
    adopt(root, set);
    const bool ok = writeSceneFile(file, root);
    root->release();
    return ok;
}

// ---- map scripts ------------------------------------------------------------------------

std::string mapName(const std::string& city, bool night) {
    return city + (night ? "_night" : "_daytime");
}

std::string mapScript(const std::string& city, bool night) {
    std::ostringstream o;
    const std::string base = "data/" + city;
    o << "-- Map of " << city << (night ? " by night" : " by day")
      << ": made by the content tool; do not edit.\n";
    o << "MapName = \"" << mapName(city, night) << "\"\n";
    o << "TextureFile = \"\"\n";
    o << "GroundRange = 3000\nShortBuildRange = 4000\nLongBuildRange = 8000\nFlareRange = 2500\n";
    o << "LensFlare = " << (night ? 0 : 1) << "\n";
    o << "StreetLight = \"" << base << "/light/streetlight.kvb\"\n";
    o << "BuildingLight = \"" << (styleOf(city).trees ? std::string() : base + "/light/buildinglight.kvb")
      << "\"\n";
    o << "BLOOM_SCALE = " << (night ? "0.2" : "0.3")
      << "\nBLOOM_MIN = 0.0\nBLOOM_MAX = " << (night ? "0.6" : "1.0") << "\n";
    o << "MiniMap = \"\"\nCourseArrow = \"\"\nANISOTORPY_LV = 4\nLODBIAS = -1.5\n";
    o << "SpotLightUse = " << (night ? 1 : 0) << "\n";
    o << "SpotLightAttenuation = 1.0\nSpotLightCutoffAngle = 30.0\nSpotLightFalloffRate = 8.0\n"
         "SpotLightDistance = 60.0\n";
    o << "\nAreas = {\n";
    for (const Vorq::SAreaData* a : areasOfCity(city))
        o << "  \"" << a->pName << "\",\n";
    o << "}\n";
    o << "Selected = Areas\n\n";
    o << "-- The stage's areas (\"EAreaId_<name>\" separated by blanks); none of this city: all.\n"
         "function Main(list)\n"
         "  local known = {}\n"
         "  for i = 1, #Areas do known[Areas[i]] = true end\n"
         "  local chosen, seen = {}, {}\n"
         "  if type(list) == \"string\" then\n"
         "    for name in string.gmatch(list, \"EAreaId_([%w_]+)\") do\n"
         "      if known[name] and not seen[name] then\n"
         "        seen[name] = true\n"
         "        chosen[#chosen + 1] = name\n"
         "      end\n"
         "    end\n"
         "  end\n"
         "  if #chosen == 0 then chosen = Areas end\n"
         "  Selected = chosen\n"
         "  return 0\n"
         "end\n\n";
    auto list = [&](const char* member, const char* getter, const std::string& suffix) {
        o << "function " << member << "() return #Selected end\n";
        o << "function " << getter
          << "(i) local a = Selected[i + 1]; if a == nil then return \"\" end; return \"" << base
          << "/course/\" .. a .. \"" << suffix << "\" end\n";
    };
    list("GroundModelMemberGet", "GroundModelGet", ".kvb");
    list("ShortRangeBuildModelMemberGet", "ShortRangeBuildModelGet", "_build.kvb");
    o << "function LongRangeBuildModelMemberGet() return 0 end\n"
         "function LongRangeBuildModelGet(i) return \"\" end\n";
    list("FlareModelMemberGet", "FlareModelGet", "_flare.kvb");
    list("BackmirrorModelMemberGet", "BackmirrorModelGet", ".kvb");
    o << "\nfunction SkyBoxModelGet(i)\n  if i == 0 then return \"data/sky/"
      << (night ? "sky_night" : "sky_day") << ".kvb\" end\n  return \"\"\nend\n\n";
    // Lights: the sun (or moon) and a fill light from the other side.
    const char* d0 = night ? "{ 0.30, 0.30, 0.42, 1.0 }" : "{ 1.00, 0.96, 0.88, 1.0 }";
    const char* a0 = night ? "{ 0.16, 0.16, 0.22, 1.0 }" : "{ 0.42, 0.42, 0.46, 1.0 }";
    const char* d1 = night ? "{ 0.10, 0.10, 0.14, 1.0 }" : "{ 0.30, 0.32, 0.36, 1.0 }";
    o << "Lights = {\n"
      << "  { type = \"directional\", diffuse = " << d0 << ", ambient = " << a0
      << ", specular = { 0.3, 0.3, 0.3, 1.0 }, direction = { 0.35, -0.85, -0.40 } },\n"
      << "  { type = \"directional\", diffuse = " << d1
      << ", ambient = { 0.0, 0.0, 0.0, 1.0 }, specular = { 0.0, 0.0, 0.0, 1.0 }, direction = { -0.4, -0.3, "
         "0.6 } },\n"
      << "}\n";
    o << "function LightParamMemberGet() return #Lights end\n"
         "function LightParamTypeGet(i) return Lights[i + 1].type end\n"
         "function LightParamDiffuseGet(i, c) return Lights[i + 1].diffuse[c + 1] end\n"
         "function LightParamAmbientGet(i, c) return Lights[i + 1].ambient[c + 1] end\n"
         "function LightParamSpecularGet(i, c) return Lights[i + 1].specular[c + 1] end\n"
         "function LightParamDirectionGet(i, c) return Lights[i + 1].direction[c + 1] end\n\n";
    o << "Fog = { far = " << (night ? 6000 : 9000) << ", near = " << (night ? 600 : 1500)
      << ", colour = " << (night ? "{ 0.02, 0.03, 0.07, 1.0 }" : "{ 0.76, 0.83, 0.91, 1.0 }") << " }\n";
    o << "function FogParamRangeGet(i, k) if k == 0 then return Fog.far end return Fog.near end\n"
         "function FogParamColorGet(i, c) return Fog.colour[c + 1] end\n";
    return o.str();
}

const char* kMapCommon = "-- Shared by every map: runs after the map's own file and fills what it left out.\n"
                         "-- Made by the content tool; do not edit.\n"
                         "if GroundRange == nil then GroundRange = 3000 end\n"
                         "if ShortBuildRange == nil then ShortBuildRange = 4000 end\n"
                         "if LongBuildRange == nil then LongBuildRange = 8000 end\n"
                         "if FlareRange == nil then FlareRange = 2500 end\n"
                         "if BLOOM_SCALE == nil then BLOOM_SCALE = 0.3 end\n"
                         "if BLOOM_MIN == nil then BLOOM_MIN = 0.0 end\n"
                         "if BLOOM_MAX == nil then BLOOM_MAX = 1.0 end\n";

const char* kMap2Common = "-- Shared by every map, after map_common.lua: nothing more to add yet.\n"
                          "-- Made by the content tool; do not edit.\n";

std::string clipPath(const std::string& city, bool night) {
    // The clip-region reader adds ".cpp" to the names of the Osaka maps.
    const std::string name = mapName(city, night);
    return "data/clipplane/" + name + (name.find("oosaka") != std::string::npos ? ".cpp" : "");
}

} // namespace

std::string cityOfArea(const char* areaName) {
    if (!areaName)
        return {};
    if (std::strncmp(areaName, "Os", 2) == 0)
        return "oosaka";
    if (std::strncmp(areaName, "Hk", 2) == 0)
        return "hakone";
    if (std::strncmp(areaName, "Tk", 2) == 0 || std::strncmp(areaName, "Kg", 2) == 0)
        return "tokyo";
    return {};
}

const std::vector<std::string>& cityNames() {
    static const std::vector<std::string> names{"tokyo", "oosaka", "hakone"};
    return names;
}

std::vector<const Vorq::SAreaData*> areasOfCity(const std::string& city) {
    static const bool ready = (Vorq::Init_AllArea(), true);
    (void)ready;
    std::vector<const Vorq::SAreaData*> out;
    for (int i = 1; i < EAreaId_TERMINAL; ++i) {
        const Vorq::SAreaData* a = Vorq::pAreaAry[i];
        if (a && a->pSection && a->nSection > 0 && cityOfArea(a->pName) == city)
            out.push_back(a);
    }
    return out;
}

std::string areaGroundPath(const std::string& city, const char* area) {
    return "data/" + city + "/course/" + area + ".kvb";
}
std::string areaBuildPath(const std::string& city, const char* area) {
    return "data/" + city + "/course/" + area + "_build.kvb";
}
std::string areaFlarePath(const std::string& city, const char* area) {
    return "data/" + city + "/course/" + area + "_flare.kvb";
}

Sg::kvGroup* buildAreaScenery(const Vorq::SAreaData& area) {
    stAreaScenes s = buildArea(area, cityOfArea(area.pName));
    Sg::kvGroup* all = makeGroup(area.pName);
    for (Sg::kvGroup* g : {s.ground, s.build, s.flare})
        all->appendChild(g);
    releaseScenes(s);
    return all;
}

void collectStageOutputs(OutputList& out) {
    for (const std::string& city : cityNames()) {
        for (const Vorq::SAreaData* a : areasOfCity(city)) {
            // The three files of an area are made together.
            out.push_back({{areaGroundPath(city, a->pName), areaBuildPath(city, a->pName),
                            areaFlarePath(city, a->pName)},
                           [a, city](const std::vector<std::string>& files) {
                               stAreaScenes s = buildArea(*a, city);
                               placesCache().emplace(a->eAreaId, stPlaces{s.lamps, s.tops});
                               const bool ok = writeSceneFile(files[0], s.ground) &&
                                               writeSceneFile(files[1], s.build) &&
                                               writeSceneFile(files[2], s.flare);
                               releaseScenes(s);
                               return ok;
                           }});
        }
        out.push_back(stOutput::one("data/" + city + "/light/streetlight.kvb",
                                    [city](const std::string& f) { return writeMarkers(f, city, false); }));
        if (!styleOf(city).trees)
            out.push_back(
                stOutput::one("data/" + city + "/light/buildinglight.kvb",
                              [city](const std::string& f) { return writeMarkers(f, city, true); }));
        for (const bool night : {false, true}) {
            const std::string script = mapScript(city, night);
            out.push_back(
                stOutput::one("data/" + city + (night ? "/night/night.lua" : "/daytime/daytime.lua"),
                              [script](const std::string& f) { return writeTextFile(f, script); }));
            out.push_back(stOutput::one(clipPath(city, night), [](const std::string& f) {
                return writeTextFile(f, "// No clip regions: every block may be seen.\nmember 0\n");
            }));
        }
    }
    out.push_back(
        stOutput::one("data/sky/sky_day.kvb", [](const std::string& f) { return writeSky(f, false); }));
    out.push_back(
        stOutput::one("data/sky/sky_night.kvb", [](const std::string& f) { return writeSky(f, true); }));
    out.push_back(stOutput::one("data/lua_common/map_common.lua",
                                [](const std::string& f) { return writeTextFile(f, kMapCommon); }));
    out.push_back(stOutput::one("data/lua_common/map2_common.lua",
                                [](const std::string& f) { return writeTextFile(f, kMap2Common); }));
}

} // namespace nsContent
