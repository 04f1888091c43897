#include "tools/content/CarContent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "engine/attrs/kvStateAttrs.h"
#include "engine/math/kvVec4f.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvTransform.h"
#include "main/car/nsBrakeParts.h"
#include "main/car/nsCarParts.h"
#include "main/race/car/CHit.h"
#include "tools/content/ContentMesh.h"
#include "tools/content/SceneOutput.h"

namespace nsContent {

using namespace Zuz;

namespace {

// ---- shapes and colours -------------------------------------------------------------------

stColour bodyColour(const std::string& nick) {
    const std::string c = nick.substr(nick.find('-') == std::string::npos ? nick.size() : nick.find('-'));
    struct stWord {
        const char* word;
        stColour colour;
    };
    static const stWord words[] = {
        {"red", {196, 28, 32, 255}},        {"black", {28, 28, 32, 255}},    {"white", {236, 236, 232, 255}},
        {"perl", {238, 234, 226, 255}},     {"pearl", {238, 234, 226, 255}}, {"silver", {190, 194, 200, 255}},
        {"titanium", {128, 132, 138, 255}}, {"gray", {120, 124, 130, 255}},  {"grey", {120, 124, 130, 255}},
        {"yellow", {238, 204, 30, 255}},    {"orange", {236, 120, 24, 255}}, {"blue", {30, 70, 170, 255}},
        {"green", {30, 120, 60, 255}},      {"purple", {100, 40, 130, 255}}, {"gold", {200, 160, 70, 255}},
        {"brown", {110, 70, 40, 255}},      {"pink", {230, 120, 160, 255}},  {"bronze", {150, 100, 60, 255}},
    };
    for (const stWord& w : words)
        if (c.find(w.word) != std::string::npos)
            return w.colour;
    // A colour the nick does not name: one of a few, by the nick.
    static const stColour others[] = {
        {170, 30, 40, 255}, {40, 60, 140, 255}, {220, 220, 214, 255}, {60, 60, 66, 255}};
    return others[mixHash(static_cast<std::uint32_t>(std::hash<std::string>{}(nick))) % 4];
}

stColour darker(stColour c, float f) {
    return {static_cast<std::uint8_t>(c.r * f), static_cast<std::uint8_t>(c.g * f),
            static_cast<std::uint8_t>(c.b * f), c.a};
}

// One part: a plain group named `name` holding an unlit set with the mesh.
Sg::kvGroup* part(const char* name, const clContentMesh& mesh) {
    Sg::kvGroup* g = makeGroup(name);
    Sg::kvAttrSet* set = makeUnlitSet("unlit");
    adopt(set, mesh.makeGeometry(name));
    adopt(g, set);
    return g;
}

// A body loft: rectangles across the car at stations along it, joined by quads.
struct stStation {
    float z, bottom, top, halfWidth;
};

void loft(clContentMesh& m, const std::vector<stStation>& s, stColour sides, stColour top, bool capEnds) {
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        const stStation &a = s[i], &b = s[i + 1];
        m.quad({-a.halfWidth, a.bottom, a.z}, {-b.halfWidth, b.bottom, b.z}, {-b.halfWidth, b.top, b.z},
               {-a.halfWidth, a.top, a.z}, sides);
        m.quad({a.halfWidth, a.bottom, a.z}, {a.halfWidth, a.top, a.z}, {b.halfWidth, b.top, b.z},
               {b.halfWidth, b.bottom, b.z}, sides);
        m.quad({-a.halfWidth, a.top, a.z}, {-b.halfWidth, b.top, b.z}, {b.halfWidth, b.top, b.z},
               {a.halfWidth, a.top, a.z}, top);
        m.quad({-a.halfWidth, a.bottom, a.z}, {a.halfWidth, a.bottom, a.z}, {b.halfWidth, b.bottom, b.z},
               {-b.halfWidth, b.bottom, b.z}, darker(sides, 0.3f));
    }
    if (capEnds) {
        for (const stStation* e : {&s.front(), &s.back()})
            m.quad({-e->halfWidth, e->bottom, e->z}, {e->halfWidth, e->bottom, e->z},
                   {e->halfWidth, e->top, e->z}, {-e->halfWidth, e->top, e->z}, sides);
    }
}

float lengthOf(const stCarShape& s) {
    return s.rearZ - s.frontZ;
}

float atLength(const stCarShape& s, float f) {
    return s.frontZ + lengthOf(s) * f;
}

// A pair of boxes mirrored left and right: x from `inner` to `outer` (positive side).
void pair(clContentMesh& m, float inner, float outer, float y0, float y1, float z0, float z1, stColour c) {
    m.box({inner, y0, z0}, {outer, y1, z1}, c);
    m.box({-outer, y0, z0}, {-inner, y1, z1}, c);
}

Sg::kvGroup* buildBody(const stCarShape& s, stColour paint, const char* name) {
    const float w = s.halfWidth;
    Sg::kvGroup* root = makeGroup(name);
    clContentMesh body;
    loft(body,
         {{atLength(s, 0.0f), -1.6f, 1.2f, w * 0.92f},
          {atLength(s, 0.06f), -2.0f, 2.5f, w},
          {atLength(s, 0.30f), -2.0f, 3.4f, w},
          {atLength(s, 0.88f), -2.0f, 3.9f, w},
          {atLength(s, 1.0f), -1.6f, 3.2f, w * 0.94f}},
         paint, darker(paint, 1.0f), true);
    // Roof.
    const float roofTop = 10.0f;
    body.box({-w * 0.70f, roofTop - 0.25f, atLength(s, 0.47f)}, {w * 0.70f, roofTop, atLength(s, 0.72f)},
             paint);
    // Black bumper strips and sills.
    const stColour trim{24, 24, 26, 255};
    body.box({-w * 0.92f, -1.7f, s.frontZ - 0.2f}, {w * 0.92f, -0.6f, s.frontZ + 0.4f}, trim);
    body.box({-w * 0.94f, -1.7f, s.rearZ - 0.4f}, {w * 0.94f, -0.6f, s.rearZ + 0.2f}, trim);
    // Number plate recesses.
    const stColour plate{225, 225, 215, 255};
    body.box({-2.6f, -0.5f, s.frontZ - 0.12f}, {2.6f, 0.8f, s.frontZ}, plate);
    body.box({-2.6f, 0.4f, s.rearZ}, {2.6f, 1.7f, s.rearZ + 0.12f}, plate);
    adopt(root, part("BODY", body));

    // The greenhouse in three tints, one shown.
    const std::vector<stStation> cabin = {{atLength(s, 0.30f), 3.4f, 3.5f, w * 0.86f},
                                          {atLength(s, 0.47f), 3.6f, roofTop - 0.25f, w * 0.72f},
                                          {atLength(s, 0.72f), 3.8f, roofTop - 0.25f, w * 0.72f},
                                          {atLength(s, 0.87f), 3.9f, 4.0f, w * 0.90f}};
    const stColour tints[3] = {{52, 70, 92, 255}, {30, 36, 46, 255}, {70, 62, 50, 255}};
    const char* glassNames[3] = {"GLASS1", "GLASS2", "GLASS3"};
    for (int i = 0; i < 3; ++i) {
        clContentMesh glass;
        loft(glass, cabin, tints[i], tints[i], false);
        adopt(root, part(glassNames[i], glass));
    }

    // Lamps. Front: head lamps off and on, fog lamps, turn signals; rear: three lamp sets.
    const float fz0 = atLength(s, 0.015f) - 0.3f, fz1 = atLength(s, 0.06f);
    auto lampGroup = [&](const char* n, float inner, float outer, float y0, float y1, float z0, float z1,
                         stColour c) {
        clContentMesh m;
        pair(m, inner, outer, y0, y1, z0, z1, c);
        adopt(root, part(n, m));
    };
    lampGroup("LIGHT_OFF", w * 0.45f, w * 0.86f, 0.9f, 1.9f, fz0, fz1, {205, 208, 200, 255});
    lampGroup("LIGHT_ON", w * 0.45f, w * 0.86f, 0.9f, 1.9f, fz0 - 0.05f, fz1, {255, 252, 224, 255});
    lampGroup("FOG_LIGHT_ON", w * 0.55f, w * 0.78f, -1.5f, -0.9f, s.frontZ - 0.25f, s.frontZ + 0.3f,
              {255, 250, 200, 255});
    lampGroup("L_WINKER_ON", w * 0.86f, w * 0.95f, 0.9f, 1.7f, fz0, fz1, {255, 150, 20, 255});
    lampGroup("R_WINKER_ON", w * 0.86f, w * 0.95f, 0.9f, 1.7f, fz0, fz1, {255, 150, 20, 255});
    lampGroup("WINKER1", w * 0.86f, w * 0.95f, 0.9f, 1.7f, fz0 + 0.02f, fz1, {170, 110, 40, 255});
    lampGroup("WINKER2", w * 0.95f, w + 0.05f, 1.2f, 1.6f, atLength(s, 0.12f), atLength(s, 0.16f),
              {200, 120, 30, 255});
    const float rz0 = s.rearZ - 0.6f, rz1 = s.rearZ + 0.12f;
    const stColour off{90, 16, 16, 255}, dim{200, 30, 30, 255}, on{255, 70, 60, 255};
    const char* rear[3][3] = {{"LAMP_REAR_OFF", "LAMP_REAR_HALF", "LAMP_REAR_ON"},
                              {"LAMP_REAR_OFF1", "LAMP_REAR_HALF1", "LAMP_REAR_ON1"},
                              {"LAMP_REAR_OFF2", "LAMP_REAR_HALF2", "LAMP_REAR_ON2"}};
    const float spans[3][2] = {{0.62f, 0.94f}, {0.36f, 0.60f}, {0.36f, 0.60f}};
    for (int set = 0; set < 3; ++set)
        for (int state = 0; state < 3; ++state)
            lampGroup(rear[set][state], w * spans[set][0], w * spans[set][1], 1.8f, 2.9f, rz0, rz1,
                      state == 0   ? off
                      : state == 1 ? dim
                                   : on);
    lampGroup("BACK_LIGHT_ON", w * 0.20f, w * 0.34f, 1.8f, 2.6f, rz0, rz1, {250, 250, 240, 255});

    // Optional parts.
    clContentMesh mirror1, mirror2, muffler1, muffler2, rollbar, driver, emblem1, emblem2;
    pair(mirror1, w * 0.86f, w * 1.08f, 3.8f, 4.8f, atLength(s, 0.32f), atLength(s, 0.35f), paint);
    pair(mirror2, w * 0.86f, w * 1.05f, 4.0f, 4.6f, atLength(s, 0.31f), atLength(s, 0.36f), trim);
    {
        const float y = -1.4f, z = s.rearZ + 0.1f;
        muffler1.box({w * 0.45f, y - 0.35f, z - 1.5f}, {w * 0.55f, y + 0.35f, z + 0.3f}, {80, 80, 84, 255});
        muffler2.box({w * 0.30f, y - 0.5f, z - 1.5f}, {w * 0.58f, y + 0.5f, z + 0.5f}, {170, 170, 176, 255});
    }
    pair(rollbar, w * 0.55f, w * 0.62f, 3.5f, roofTop - 0.5f, atLength(s, 0.66f), atLength(s, 0.68f),
         {200, 200, 200, 255});
    driver.box({w * 0.2f, 4.5f, atLength(s, 0.52f)}, {w * 0.55f, 7.6f, atLength(s, 0.58f)},
               {40, 40, 48, 255});
    emblem1.box({-0.8f, 1.6f, s.frontZ - 0.15f}, {0.8f, 2.2f, s.frontZ + 0.1f}, {210, 210, 215, 255});
    emblem2.box({-1.0f, 1.5f, s.frontZ - 0.18f}, {1.0f, 2.3f, s.frontZ + 0.1f}, {220, 180, 40, 255});
    adopt(root, part("MIRROR1", mirror1));
    adopt(root, part("MIRROR2", mirror2));
    adopt(root, part("MUFFLER1", muffler1));
    adopt(root, part("MUFFLER2", muffler2));
    adopt(root, part("ROLLBAR", rollbar));
    adopt(root, part("DRIVER", driver));
    adopt(root, part("EMBLEM1", emblem1));
    adopt(root, part("EMBLEM2", emblem2));

    // Rear wings: a lip, a wing on struts, a tall wing, a wide wing.
    for (int i = 0; i < 4; ++i) {
        clContentMesh wing;
        const float z = s.rearZ - 2.2f;
        if (i == 0) {
            wing.box({-w * 0.85f, 3.9f, z + 0.6f}, {w * 0.85f, 4.5f, z + 2.0f}, paint);
        } else {
            const float h = 4.0f + 1.0f * static_cast<float>(i),
                        span = w * (0.85f + 0.05f * static_cast<float>(i));
            pair(wing, w * 0.45f, w * 0.52f, 3.8f, h, z + 0.6f, z + 1.2f, trim);
            wing.box({-span, h, z}, {span, h + 0.35f, z + 2.4f}, i == 3 ? trim : paint);
            pair(wing, span, span + 0.15f, h - 0.8f, h + 0.8f, z, z + 2.4f, trim);
        }
        char n[8];
        std::snprintf(n, sizeof n, "WING%d", i + 1);
        adopt(root, part(n, wing));
    }
    // Bonnets: the stock panel, a vented one, a carbon one, a raised one.
    for (int i = 0; i < 4; ++i) {
        clContentMesh bonnet;
        const float z0 = atLength(s, 0.07f), z1 = atLength(s, 0.29f);
        const stColour c = i == 2 ? stColour{36, 36, 40, 255} : paint;
        bonnet.box({-w * 0.8f, 2.45f, z0}, {w * 0.8f, 2.5f + 0.1f * static_cast<float>(i == 3), z1}, c);
        if (i == 1)
            pair(bonnet, w * 0.2f, w * 0.5f, 2.5f, 2.62f, z0 + 2.0f, z0 + 4.0f, {30, 30, 30, 255});
        char n[8];
        std::snprintf(n, sizeof n, "BONNET%d", i + 1);
        adopt(root, part(n, bonnet));
    }
    // Vinyl parts: stripes over bonnet and roof in eleven patterns.
    for (int i = 0; i <= 10; ++i) {
        clContentMesh vinyl;
        const stColour c = i % 3 == 0   ? stColour{240, 240, 240, 255}
                           : i % 3 == 1 ? stColour{20, 20, 20, 255}
                                        : stColour{230, 60, 40, 255};
        const float half = 0.6f + 0.25f * static_cast<float>(i % 4);
        const float offset = i >= 6 ? w * 0.4f : 0.0f;
        for (const float side : {-1.0f, 1.0f}) {
            if (offset == 0.0f && side > 0)
                continue;
            const float x = offset * side;
            vinyl.box({x - half, 2.55f, atLength(s, 0.07f)}, {x + half, 2.62f, atLength(s, 0.29f)}, c);
            vinyl.box({x - half, roofTop, atLength(s, 0.48f)},
                      {x + half, roofTop + 0.06f, atLength(s, 0.71f)}, c);
        }
        char n[12];
        std::snprintf(n, sizeof n, "VINYL%d", i);
        adopt(root, part(n, vinyl));
    }
    // Head-lamp markers for the halos.
    const float hx = w * 0.66f, hy = 1.4f, hz = fz0;
    adopt(root, makeTransform("HL_NULL_R1", {hx, hy, hz}));
    adopt(root, makeTransform("HL_NULL_L1", {-hx, hy, hz}));
    return root;
}

Sg::kvGroup* buildShadow(const stCarShape& s) {
    clContentMesh m;
    const float y = -s.tyreDiameter * 0.5f + 0.05f;
    const float w = s.halfWidth * 1.02f;
    m.quad({-w, y, s.frontZ}, {w, y, s.frontZ}, {w, y, s.rearZ}, {-w, y, s.rearZ}, {18, 18, 20, 255}, true);
    Sg::kvGroup* root = makeGroup("shadow");
    Sg::kvAttrSet* set = makeUnlitSet("unlit");
    adopt(set, m.makeGeometry("SHADOW"));
    adopt(root, set);
    return root;
}

// The tyre set: four transforms placed and scaled as the description says, each with a unit
// tyre (diameter 1, width 1, along x) and the attachment point of the wheel half.
Sg::kvGroup* buildTyreSet(const stCarShape& s, bool fitted) {
    clContentMesh tyre;
    tyre.cylinderX(-0.5f, 0.5f, 0.0f, 0.0f, 0.5f, 16, {26, 26, 28, 255}, {44, 44, 46, 255});
    Sg::kvGroup* root = makeGroup("tire_set");
    const float diameter = s.tyreDiameter * (fitted ? 1.03f : 1.0f),
                width = s.tyreWidth * (fitted ? 1.05f : 1.0f);
    struct stCorner {
        const char* name;
        const char* attach;
        float x, z;
    };
    const stCorner corners[4] = {{"TIRE_FL", "TIRE_W2_FL", -s.trackX, s.frontAxleZ},
                                 {"TIRE_FR", "TIRE_W2_FR", s.trackX, s.frontAxleZ},
                                 {"TIRE_RL", "TIRE_W2_RL", -s.trackX, s.rearAxleZ},
                                 {"TIRE_RR", "TIRE_W2_RR", s.trackX, s.rearAxleZ}};
    for (const stCorner& c : corners) {
        Sg::kvTransform* t = makeTransform(c.name, {c.x, 0.0f, c.z});
        Math::kvMatrix44f m;
        m.makeScale(kvVec3f(width, diameter, diameter));
        Math::kvMatrix44f placed;
        placed.makeTranslation(kvVec3f(c.x, 0.0f, c.z));
        Math::kvMatrix44f both;
        both.multiply(m, placed);
        t->setMatrix(&both);
        Sg::kvAttrSet* set = makeUnlitSet("unlit");
        adopt(set, tyre.makeGeometry("TIRE"));
        adopt(t, set);
        adopt(t, makeTransform(c.attach, {0, 0, 0}));
        adopt(root, t);
    }
    return root;
}

// A wheel: its two halves, each a rim disc on the outer face of a unit tyre with `spokes`
// spokes.
Sg::kvGroup* buildWheel(int spokes, stColour rim) {
    Sg::kvGroup* root = makeGroup("wheel");
    for (const float side : {-1.0f, 1.0f}) {
        clContentMesh m;
        const float x0 = side * 0.49f, x1 = side * 0.52f;
        m.cylinderX(std::min(x0, x1), std::max(x0, x1), 0, 0, 0.36f, 16, darker(rim, 0.6f),
                    darker(rim, 0.35f));
        for (int k = 0; k < spokes; ++k) {
            const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(spokes);
            const kvVec3f dir(0, std::cos(a), std::sin(a)), across(0, -std::sin(a), std::cos(a));
            const float xo = side * 0.535f;
            const kvVec3f p0 = dir * 0.06f - across * 0.035f, p1 = dir * 0.35f - across * 0.05f;
            const kvVec3f p2 = dir * 0.35f + across * 0.05f, p3 = dir * 0.06f + across * 0.035f;
            m.quad(kvVec3f(xo, p0.y, p0.z), kvVec3f(xo, p1.y, p1.z), kvVec3f(xo, p2.y, p2.z),
                   kvVec3f(xo, p3.y, p3.z), rim, true);
        }
        m.cylinderX(side > 0 ? 0.52f : -0.545f, side > 0 ? 0.545f : -0.52f, 0, 0, 0.07f, 8, rim, rim);
        Sg::kvTransform* half = makeTransform(side < 0 ? "WHEEL_L" : "WHEEL_R", {0, 0, 0});
        Sg::kvAttrSet* set = makeUnlitSet("unlit");
        adopt(set, m.makeGeometry("RIM"));
        adopt(half, set);
        adopt(root, half);
    }
    return root;
}

// The rear-lamp model of a car: run lamps, stop lamps, the high-mounted and wing stop lamps
// and the turn signals, in the car's frame.
Sg::kvGroup* buildBrakeLamp(const stCarShape& s) {
    const float w = s.halfWidth, z0 = s.rearZ - 0.5f, z1 = s.rearZ + 0.2f;
    Sg::kvGroup* root = makeGroup("brakelamp");
    clContentMesh run, stop, high, wing2, left, right;
    pair(run, w * 0.62f, w * 0.94f, 1.8f, 2.9f, z0, z1, {220, 40, 30, 255});
    pair(stop, w * 0.60f, w * 0.96f, 1.75f, 2.95f, z0, z1 + 0.05f, {255, 80, 70, 255});
    high.box({-w * 0.3f, 8.6f, s.rearZ - 7.5f}, {w * 0.3f, 9.1f, s.rearZ - 7.2f}, {255, 70, 60, 255});
    wing2.box({-w * 0.5f, 6.0f, s.rearZ - 1.0f}, {w * 0.5f, 6.3f, s.rearZ - 0.7f}, {255, 70, 60, 255});
    left.box({-w * 0.98f, 1.8f, z0}, {-w * 0.88f, 2.9f, z1 + 0.06f}, {255, 160, 30, 255});
    right.box({w * 0.88f, 1.8f, z0}, {w * 0.98f, 2.9f, z1 + 0.06f}, {255, 160, 30, 255});
    adopt(root, part("RUN", run));
    adopt(root, part("STOP", stop));
    adopt(root, part("STOP_HIGH", high));
    adopt(root, part("STOP_WING2", wing2));
    adopt(root, part("WINKER_L", left));
    adopt(root, part("WINKER_R", right));
    return root;
}

Sg::kvGroup* buildNeon(stColour c) {
    clContentMesh m;
    const float w = 8.0f, l = 18.0f, band = 0.8f;
    // A glowing frame under the car, in the neon's own frame (the car display scales it).
    m.quad({-w, 0, -l}, {w, 0, -l}, {w, 0, -l + band}, {-w, 0, -l + band}, c, true);
    m.quad({-w, 0, l - band}, {w, 0, l - band}, {w, 0, l}, {-w, 0, l}, c, true);
    m.quad({-w, 0, -l}, {-w + band, 0, -l}, {-w + band, 0, l}, {-w, 0, l}, c, true);
    m.quad({w - band, 0, -l}, {w, 0, -l}, {w, 0, l}, {w - band, 0, l}, c, true);
    Sg::kvGroup* root = makeGroup("neon");
    Sg::kvAttrSet* set = makeUnlitSet("unlit");
    adopt(set, m.makeGeometry("NEON"));
    adopt(root, set);
    return root;
}

// ---- scripts -------------------------------------------------------------------------------

std::string num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.4f", static_cast<double>(v));
    return b;
}

struct stModel {
    int model;
    int car;
    std::string nick;
    std::string stem;
    int colourIndex;
};

std::vector<stModel> marketModels() {
    std::vector<stModel> out;
    for (int model = 0; model < nsCarParts::kMarketModelCount; ++model) {
        const char* nick = nsCarParts::LuaNickNameGetFromModelID(model);
        if (!nick || !*nick || std::strchr(nick, '/') || std::strstr(nick, ".."))
            continue;
        const int car = nsCarParts::CarIDGetFromModelID(model, true);
        const int top = nsCarParts::ModelIDTopGetFromCarModelID(model);
        out.push_back({model, car, nick, nickStem(nick), std::max(0, model - top)});
    }
    return out;
}

std::string carFolder(const std::string& stem) {
    return "data/car/" + stem;
}

std::string descriptionPath(const std::string& nick) {
    return "data/car/" + nick + ".lua";
}

constexpr const char* kDefaultStem = "default";

std::string description(const std::string& nick, const std::string& stem, const stCarShape& s) {
    std::ostringstream o;
    const std::string folder = carFolder(stem);
    o << "-- Car " << nick << ": made by the content tool; do not edit.\n";
    o << "Car = {\n";
    o << "  body = \"data/car/" << nick << "/body.kvb\",\n";
    o << "  shadow = \"" << folder << "/shadow.kvb\",\n";
    o << "  tire = { [0] = \"" << folder << "/tire.kvb\", [1] = \"" << folder << "/tire_fitted.kvb\" },\n";
    o << "  wheel = \"" << stem << "_wheel\",\n";
    o << "  -- tyre scales: [fitted][axle] = { width, diameter }\n";
    o << "  scale = { [0] = { [0] = { " << num(s.tyreWidth) << ", " << num(s.tyreDiameter) << " }, [1] = { "
      << num(s.tyreWidth) << ", " << num(s.tyreDiameter) << " } },\n"
      << "            [1] = { [0] = { " << num(s.tyreWidth * 1.05f) << ", " << num(s.tyreDiameter * 1.03f)
      << " }, [1] = { " << num(s.tyreWidth * 1.05f) << ", " << num(s.tyreDiameter * 1.03f) << " } } },\n";
    o << "  -- left tyre positions: [axle] = { x, z }; the right tyres mirror x\n";
    o << "  location = { [0] = { " << num(-s.trackX) << ", " << num(s.frontAxleZ) << " }, [1] = { "
      << num(-s.trackX) << ", " << num(s.rearAxleZ) << " } },\n";
    o << "  shadow_scale = { 1.0, 1.0, 1.0 },\n  shadow_offset = { 0.0, 0.0, 0.0 },\n";
    o << "}\n";
    return o.str();
}

const char* kCarCommon =
    "-- Shared by every car description: answers the builders from the table Car that the\n"
    "-- car's own file made. Made by the content tool; do not edit.\n"
    "local function pick(t, k) if t == nil then return nil end return t[k] end\n"
    "function TireScaleGet(fitted, axle, kind)\n"
    "  local s = pick(pick(Car.scale, fitted), axle) or pick(pick(Car.scale, 0), axle)\n"
    "  if s == nil then return 0 end\n"
    "  return s[kind + 1] or 0\n"
    "end\n"
    "function TireLocationGet(body, fitted, axle, comp)\n"
    "  local l = pick(Car.location, axle)\n"
    "  if l == nil then return 0 end\n"
    "  return l[comp + 1] or 0\n"
    "end\n"
    "function BodyKVBGet(body, detail) return Car.body end\n"
    "function ShadowKVBGet(body) return Car.shadow end\n"
    "function BodyColorTextureGet(body, colour, layer) return \"\" end\n"
    "function BodyCustomTextureGet(body, colour, layer) return \"\" end\n"
    "function VinylTextureGet(body, vinyl, layer, bonnet) return \"\" end\n"
    "function ShadowTextureGet(body, layer) return \"\" end\n"
    "function BaseTextureGet(body, layer) return \"\" end\n"
    "function VinylDispPartsIDGet(body, vinyl, bonnet)\n"
    "  if type(vinyl) ~= \"number\" or vinyl <= 0 then return -1 end\n"
    "  return math.fmod(vinyl, 11)\n"
    "end\n"
    "function BodyNumberPlateKVBGet() return \"\" end\n"
    "function ShadowScaleGet(body, axis) return Car.shadow_scale[axis + 1] or 1 end\n"
    "function ShadowOffsetGet(body, axis) return Car.shadow_offset[axis + 1] or 0 end\n"
    "function TireFileGet(fitted) return Car.tire[fitted] or Car.tire[0] end\n"
    "function TireWheelNameGet() return Car.wheel end\n";

std::string carList(const std::vector<stModel>& models) {
    std::ostringstream o;
    o << "-- Every car model by its nick: its description, its factory colour and its wheel (empty:\n"
         "-- the build chooses). Made by the content tool; do not edit.\n";
    o << "Cars = {\n";
    for (const stModel& m : models)
        o << "  [\"" << m.nick << "\"] = { file = \"" << descriptionPath(m.nick)
          << "\", colour = " << m.colourIndex << " },\n";
    o << "}\n";
    o << "Default = \"" << descriptionPath(kDefaultStem) << "\"\n";
    o << "function LuaSearch(nick)\n"
         "  local c = nick and Cars[nick]\n"
         "  if c == nil then return Default end\n"
         "  return c.file\n"
         "end\n"
         "function TextureIndexSearch(nick)\n"
         "  local c = nick and Cars[nick]\n"
         "  if c == nil then return 0 end\n"
         "  return c.colour\n"
         "end\n"
         "function WheelNameGet(nick) return \"\" end\n";
    return o.str();
}

struct stWheel {
    std::string name;
    std::string file;
    int spokes;
    stColour rim;
};

std::vector<stWheel> wheels() {
    std::vector<stWheel> out;
    std::set<std::string> seen;
    static const stColour rims[] = {{200, 202, 206, 255},
                                    {160, 150, 120, 255},
                                    {60, 60, 64, 255},
                                    {220, 220, 224, 255},
                                    {190, 170, 90, 255}};
    for (int model = 0; model < nsCarParts::kNoTireModel; ++model) {
        const char* nick = nsCarParts::LuaWheelNickNameGetFromWheelModelID(model);
        if (!nick || !*nick || std::strchr(nick, '/') || std::strstr(nick, "..") || !seen.insert(nick).second)
            continue;
        const std::uint32_t h = mixHash(static_cast<std::uint32_t>(std::hash<std::string>{}(nick)));
        out.push_back(
            {nick, std::string("data/wheel/") + nick + ".kvb", 5 + static_cast<int>(h % 6), rims[h % 5]});
    }
    return out;
}

std::string wheelList(const std::vector<stWheel>& ws) {
    std::ostringstream o;
    o << "-- Every wheel by its name; a name not listed (a car's own wheel) gets the stock wheel.\n"
         "-- Made by the content tool; do not edit.\n";
    o << "Wheels = {\n";
    for (const stWheel& w : ws)
        o << "  [\"" << w.name << "\"] = { file = \"" << w.file << "\", spokes = " << w.spokes << " },\n";
    o << "}\n";
    o << "Stock = { file = \"data/wheel/stock.kvb\", spokes = 5 }\n";
    return o.str();
}

const char* kWheelCommon = "-- Shared by the wheel list. Made by the content tool; do not edit.\n"
                           "local function wheel(name) return (name and Wheels[name]) or Stock end\n"
                           "function WheelSpokeMemberGet(name) return wheel(name).spokes end\n"
                           "function WheelKVBGet(name, detail) return wheel(name).file end\n"
                           "function WheelBaseTextureGet(name, detail) return \"wheel.tga\" end\n"
                           "function WheelTextureGet(name, id, detail) return \"\" end\n";

bool writeRoot(const std::string& file, Sg::kvGroup* root) {
    const bool ok = writeSceneFile(file, root);
    root->release();
    return ok;
}

// A traffic car: a plain body of its kind with its head-lamp markers.
Sg::kvGroup* buildTraffic(int kind) {
    stCarShape s;
    stColour paint{200, 200, 196, 255};
    if (kind == 2) { // truck
        s.frontZ = -30, s.rearZ = 30, s.halfWidth = 10;
        paint = {90, 110, 150, 255};
    } else if (kind == 3) { // compact
        s.frontZ = -18, s.rearZ = 18, s.halfWidth = 8;
        paint = {180, 60, 50, 255};
    } else if (kind == 1) {
        paint = {40, 40, 44, 255};
    }
    Sg::kvGroup* body = buildBody(s, paint, "body_com");
    if (kind == 2) {
        clContentMesh box;
        box.box({-s.halfWidth, 0.0f, s.frontZ + 14.0f}, {s.halfWidth, 18.0f, s.rearZ}, {220, 220, 214, 255});
        adopt(body, part("CARGO", box));
    }
    return body;
}

Sg::kvGroup* buildFrontLight(bool layered) {
    Sg::kvGroup* root = makeGroup("frontlight");
    const char* names[3] = {"head01", "head02", "head03"};
    for (int i = 0; i < (layered ? 3 : 1); ++i) {
        clContentMesh m;
        const float r = 1.0f + static_cast<float>(i);
        m.quad({-r, -r, 0}, {r, -r, 0}, {r, r, 0}, {-r, r, 0}, {255, 250, 225, 255}, true);
        Sg::kvGroup* g = makeGroup(layered ? names[i] : "head");
        Sg::kvAttrSet* set =
            makeUnlitSet(layered ? (std::string("headattr0") + char('1' + i)).c_str() : "unlit");
        if (layered) {
            // The halo's glow colour, read from its set by the lamp effect.
            auto* colour = Attrs::kvColorAttr::_instantiate();
            colour->set(Math::kvVec4f(1.0f, 0.95f, 0.8f, 0.6f - 0.15f * static_cast<float>(i)));
            set->_attributes->append(colour);
            colour->release();
        }
        adopt(set, m.makeGeometry("HALO"));
        adopt(g, set);
        adopt(root, g);
    }
    return root;
}

} // namespace

std::string nickStem(const char* nick) {
    const std::string n = nick ? nick : "";
    const size_t dash = n.find('-');
    return dash == std::string::npos ? n : n.substr(0, dash);
}

stCarShape carShape(int car) {
    stCarShape s;
    const int type = car >= 0 ? nsCarParts::TrindleCarIDGetFromCarID(car) : -1;
    const Vorq::SHitBoxData* box = type > 0 && type < 42 ? Vorq::pHitBox[type] : nullptr;
    if (box && box->nVrt > 0) {
        float zmin = 1e9f, zmax = -1e9f, xmax = 0.0f;
        for (int i = 0; i < box->nVrt && i < 8; ++i) {
            zmin = std::min(zmin, box->vVrt[i].x);
            zmax = std::max(zmax, box->vVrt[i].x);
            xmax = std::max(xmax, std::abs(box->vVrt[i].y));
        }
        if (zmax - zmin > 2000.0f && xmax > 500.0f) {
            s.frontZ = zmin * 0.01f;
            s.rearZ = zmax * 0.01f;
            s.halfWidth = xmax * 0.01f;
        }
    }
    const float length = s.rearZ - s.frontZ;
    s.frontAxleZ = s.frontZ + 0.19f * length;
    s.rearAxleZ = s.rearZ - 0.17f * length;
    s.trackX = s.halfWidth - 0.45f * s.tyreWidth;
    return s;
}

Sg::kvGroup* buildCarModel(int model) {
    const char* nick = nsCarParts::LuaNickNameGetFromModelID(model);
    const int car = nsCarParts::CarIDGetFromModelID(model, true);
    const stCarShape shape = carShape(car);
    Sg::kvGroup* body = buildBody(shape, bodyColour(nick ? nick : "default"), "body");
    // Keep what a race build shows: the stock parts with the lamps on.
    static const std::set<std::string> shown = {
        "BODY",     "GLASS1", "LIGHT_ON", "LAMP_REAR_HALF", "LAMP_REAR_HALF1", "MIRROR1",
        "MUFFLER1", "WING1",  "BONNET1",  "EMBLEM1",        "WINKER1",         "DRIVER"};
    Sg::kvGroup* kept = makeGroup("car");
    for (int i = 0; i < body->getChildCount(); ++i) {
        Sg::kvNode* child = body->getChild(i);
        if (shown.count(child->nameOrEmpty()))
            kept->appendChild(child);
    }
    body->release();
    Sg::kvGroup* tyres = buildTyreSet(shape, false);
    Sg::kvGroup* wheel = buildWheel(6, {200, 202, 206, 255});
    for (int i = 0; i < tyres->getChildCount(); ++i) {
        auto* tyre = static_cast<Sg::kvGroup*>(tyres->getChild(i));
        const std::string name = tyre->nameOrEmpty();
        Sg::kvNode* half = wheel->getChild(name.back() == 'L' ? 0 : 1);
        for (int k = 0; k < tyre->getChildCount(); ++k)
            if (std::string(tyre->getChild(k)->nameOrEmpty()).rfind("TIRE_W2_", 0) == 0)
                static_cast<Sg::kvGroup*>(tyre->getChild(k))->appendChild(half);
    }
    wheel->release();
    adopt(kept, tyres);
    return kept;
}

void collectCarOutputs(OutputList& out) {
    const std::vector<stModel> models = marketModels();
    // Bodies per model (their paint), descriptions per model, tyre sets and shadows per car.
    std::set<std::string> stems;
    for (const stModel& m : models) {
        const stCarShape shape = carShape(m.car);
        const std::string nick = m.nick;
        out.push_back(stOutput::one("data/car/" + nick + "/body.kvb", [shape, nick](const std::string& f) {
            return writeRoot(f, buildBody(shape, bodyColour(nick), "body"));
        }));
        const std::string text = description(nick, m.stem, shape);
        out.push_back(stOutput::one(descriptionPath(nick),
                                    [text](const std::string& f) { return writeTextFile(f, text); }));
        if (stems.insert(m.stem).second) {
            out.push_back({{carFolder(m.stem) + "/tire.kvb", carFolder(m.stem) + "/tire_fitted.kvb",
                            carFolder(m.stem) + "/shadow.kvb"},
                           [shape](const std::vector<std::string>& f) {
                               return writeRoot(f[0], buildTyreSet(shape, false)) &&
                                      writeRoot(f[1], buildTyreSet(shape, true)) &&
                                      writeRoot(f[2], buildShadow(shape));
                           }});
        }
    }
    // The description of a model without a nick (the story cars).
    {
        const stCarShape shape = carShape(-1);
        const std::string stem = kDefaultStem;
        out.push_back(stOutput::one("data/car/" + stem + "/body.kvb", [shape](const std::string& f) {
            return writeRoot(f, buildBody(shape, {60, 90, 150, 255}, "body"));
        }));
        const std::string text = description(stem, stem, shape);
        out.push_back(stOutput::one(descriptionPath(stem),
                                    [text](const std::string& f) { return writeTextFile(f, text); }));
        out.push_back({{carFolder(stem) + "/tire.kvb", carFolder(stem) + "/tire_fitted.kvb",
                        carFolder(stem) + "/shadow.kvb"},
                       [shape](const std::vector<std::string>& f) {
                           return writeRoot(f[0], buildTyreSet(shape, false)) &&
                                  writeRoot(f[1], buildTyreSet(shape, true)) &&
                                  writeRoot(f[2], buildShadow(shape));
                       }});
    }
    const std::string list = carList(models);
    out.push_back(
        stOutput::one("data/car_list2.lua", [list](const std::string& f) { return writeTextFile(f, list); }));
    out.push_back(stOutput::one("data/lua_common/car_common.lua",
                                [](const std::string& f) { return writeTextFile(f, kCarCommon); }));

    // Wheels.
    const std::vector<stWheel> ws = wheels();
    for (const stWheel& w : ws)
        out.push_back(stOutput::one(
            w.file, [w](const std::string& f) { return writeRoot(f, buildWheel(w.spokes, w.rim)); }));
    out.push_back(stOutput::one("data/wheel/stock.kvb", [](const std::string& f) {
        return writeRoot(f, buildWheel(5, {185, 188, 192, 255}));
    }));
    const std::string wl = wheelList(ws);
    out.push_back(
        stOutput::one("data/wheel_list.lua", [wl](const std::string& f) { return writeTextFile(f, wl); }));
    out.push_back(stOutput::one("data/lua_common/wheel_common.lua",
                                [](const std::string& f) { return writeTextFile(f, kWheelCommon); }));

    // Brake lamps of the lamp table, each shaped by its car.
    std::set<std::string> lamps;
    for (int car = 0; car < nsCarParts::kCarCount; ++car) {
        for (int body = 0; body < 4; ++body) {
            const char* path = nsBrakeParts::BrakeLampFileNameGetFromCarId(car, body);
            if (!path || std::strncmp(path, "data/", 5) != 0 || std::strstr(path, "..") ||
                !lamps.insert(path).second)
                continue;
            const stCarShape shape = carShape(car);
            out.push_back(stOutput::one(
                path, [shape](const std::string& f) { return writeRoot(f, buildBrakeLamp(shape)); }));
        }
    }
    out.push_back(stOutput::one("data/car/brakelamp/door_winker_sub_BL5.kvb", [](const std::string& f) {
        Sg::kvGroup* root = makeGroup("door_winker");
        clContentMesh l, r;
        l.box({-9.5f, 4.0f, -6.0f}, {-9.2f, 4.4f, -5.0f}, {255, 160, 30, 255});
        r.box({9.2f, 4.0f, -6.0f}, {9.5f, 4.4f, -5.0f}, {255, 160, 30, 255});
        adopt(root, part("MW_L", l));
        adopt(root, part("MW_R", r));
        return writeRoot(f, root);
    }));

    // Neon, traffic cars and the head-lamp halo models.
    const struct {
        const char* path;
        stColour colour;
    } neons[] = {{"data/effect/car_neon_green_race.kvb", {60, 255, 120, 255}},
                 {"data/effect/car_neon_blue_race.kvb", {60, 140, 255, 255}},
                 {"data/effect/car_neon_purple_race.kvb", {190, 70, 255, 255}}};
    for (const auto& n : neons) {
        const stColour c = n.colour;
        out.push_back(
            stOutput::one(n.path, [c](const std::string& f) { return writeRoot(f, buildNeon(c)); }));
    }
    const char* traffic[4] = {"data/othercar/LOD_NZE121/body_com.kvb",
                              "data/othercar/LOD_KZH100G/body_com.kvb",
                              "data/othercar/LOD_Truck/body_com.kvb", "data/othercar/LOD_RC2/body_com.kvb"};
    for (int k = 0; k < 4; ++k)
        out.push_back(
            stOutput::one(traffic[k], [k](const std::string& f) { return writeRoot(f, buildTraffic(k)); }));
    out.push_back(stOutput::one("data/effect/car_frontlight.kvb",
                                [](const std::string& f) { return writeRoot(f, buildFrontLight(true)); }));
    out.push_back(stOutput::one("data/effect/car_frontlight2.kvb",
                                [](const std::string& f) { return writeRoot(f, buildFrontLight(false)); }));
}

} // namespace nsContent
