#include "tools/content/SystemContent.h"

#include <cstdio>
#include <initializer_list>
#include <string>

#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvGroup.h"
#include "tools/content/ContentMesh.h"
#include "tools/content/SceneOutput.h"

namespace nsContent {

using namespace Zuz;

namespace {

Sg::kvAttrSet* attrSet(const char* name, std::initializer_list<Attrs::kvAttr*> attrs) {
    auto* list = Attrs::kvAttrList::_instantiate();
    for (Attrs::kvAttr* a : attrs) {
        list->append(a);
        a->release();
    }
    auto* set = Sg::kvAttrSet::_instantiate();
    set->setName(name);
    set->setAttrs(list);
    list->release();
    return set;
}

template <class T> T* switched(bool on) {
    T* a = T::_instantiate();
    a->setState(on);
    return a;
}

Attrs::kvStencilFunctionAttr* stencil(Gfx::KV_GFX_STENCIL_OPERATION onPass) {
    auto* s = Attrs::kvStencilFunctionAttr::_instantiate();
    s->setFunction(Gfx::KV_GFX_STENCIL_FUNCTION_ALWAYS);
    s->setRefVal(0);
    s->setOps(Gfx::KV_GFX_STENCIL_OPERATION_KEEP, onPass, Gfx::KV_GFX_STENCIL_OPERATION_KEEP);
    return s;
}

Attrs::kvCullFaceAttr* cull(Gfx::KV_GFX_CULL_FACE_MODE mode) {
    auto* c = Attrs::kvCullFaceAttr::_instantiate();
    c->setState(true);
    c->setMode(mode);
    return c;
}

// The shadow volumes are drawn twice into the stencil buffer only: their front faces count
// up, their back faces count down (no colour, no depth writes).
bool writeStencilModel(const std::string& file) {
    auto* mask = Attrs::kvColorMaskAttr::_instantiate();
    mask->setMask(false, false, false, false);
    Sg::kvAttrSet* root = attrSet("sceneGraph", {mask, switched<Attrs::kvDepthWriteStateAttr>(false),
                                                 switched<Attrs::kvStencilStateAttr>(true),
                                                 switched<Attrs::kvLightingStateAttr>(false),
                                                 switched<Attrs::kvTextureStateAttr>(false)});
    Sg::kvAttrSet* inc =
        attrSet("inc", {stencil(Gfx::KV_GFX_STENCIL_OPERATION_INCR), cull(Gfx::KV_GFX_CULL_FACE_MODE_BACK)});
    Sg::kvAttrSet* dec =
        attrSet("dec", {stencil(Gfx::KV_GFX_STENCIL_OPERATION_DECR), cull(Gfx::KV_GFX_CULL_FACE_MODE_FRONT)});
    adopt(inc, makeGroup("STENCIL_INC"));
    adopt(dec, makeGroup("STENCIL_DEC"));
    adopt(root, inc);
    adopt(root, dec);
    const bool ok = writeSceneFile(file, root);
    root->release();
    return ok;
}

// A small glowing diamond, about one unit across; the goal line scales it by 2.5.
bool writeGoalLight(const std::string& file, stColour colour) {
    clContentMesh m;
    const kvVec3f top(0, 0.6f, 0), bottom(0, -0.6f, 0);
    const kvVec3f ring[4] = {{0.5f, 0, 0}, {0, 0, 0.5f}, {-0.5f, 0, 0}, {0, 0, -0.5f}};
    for (int i = 0; i < 4; ++i) {
        m.tri(ring[i], ring[(i + 1) % 4], top, colour, true);
        m.tri(ring[(i + 1) % 4], ring[i], bottom,
              {std::uint8_t(colour.r * 0.7f), std::uint8_t(colour.g * 0.7f), std::uint8_t(colour.b * 0.7f),
               255},
              true);
    }
    Sg::kvGroup* root = makeGroup("goal_light");
    Sg::kvAttrSet* set = makeUnlitSet("unlit");
    adopt(set, m.makeGeometry("LIGHT"));
    adopt(root, set);
    const bool ok = writeSceneFile(file, root);
    root->release();
    return ok;
}

const char* kGameConfig = "-- Game settings read by the race frame. Made by the content tool; do not edit.\n"
                          "BLUR_WIDTH_SCALE = 1.0\n";

// Two lights on the cars, per map: a key light from above and a rim light from behind.
const char* kCarLight =
    "-- Lighting of the cars, per map (the map's MapName). Made by the content tool; do not edit.\n"
    "local function night(map) return type(map) == \"string\" and string.find(map, \"night\") ~= nil end\n"
    "local day = {\n"
    "  diffuse = { { 0.95, 0.93, 0.88, 1.0 }, { 0.45, 0.48, 0.55, 1.0 } },\n"
    "  direction = { { 0.3, -0.9, -0.3 }, { -0.5, -0.2, 0.8 } },\n"
    "  ambient = { 0.40, 0.40, 0.44, 1.0 },\n"
    "  material_diffuse = { 0.9, 0.9, 0.9, 1.0 },\n"
    "  material_ambient = { 0.6, 0.6, 0.6, 1.0 },\n"
    "}\n"
    "local dark = {\n"
    "  diffuse = { { 0.45, 0.45, 0.55, 1.0 }, { 0.55, 0.45, 0.30, 1.0 } },\n"
    "  direction = { { 0.2, -0.9, -0.4 }, { -0.4, -0.3, 0.8 } },\n"
    "  ambient = { 0.18, 0.18, 0.24, 1.0 },\n"
    "  material_diffuse = { 0.9, 0.9, 0.9, 1.0 },\n"
    "  material_ambient = { 0.6, 0.6, 0.6, 1.0 },\n"
    "}\n"
    "local function set(map) if night(map) then return dark end return day end\n"
    "function LightParamDiffuseGet(map, k, c) return set(map).diffuse[k + 1][c + 1] end\n"
    "function LightParamDirectionGet(map, k, c) return set(map).direction[k + 1][c + 1] end\n"
    "function LightParamAmbientGet(map, c) return set(map).ambient[c + 1] end\n"
    "function MaterialParamDiffuseGet(map, c) return set(map).material_diffuse[c + 1] end\n"
    "function MaterialParamAmbientGet(map, c) return set(map).material_ambient[c + 1] end\n";

// A menu backdrop's lights: a warm key light and a cool fill, a little different per menu.
std::string menuLights(int index) {
    char text[1024];
    const float turn = 0.1f * static_cast<float>(index % 5);
    std::snprintf(
        text, sizeof text,
        "-- Lights of menu backdrop %d. Made by the content tool; do not edit.\n"
        "Lights = {\n"
        "  { type = \"directional\", diffuse = { 1.0, 0.97, 0.92, 1.0 }, ambient = { 0.35, 0.35, 0.4, 1.0 "
        "},\n"
        "    specular = { 0.6, 0.6, 0.6, 1.0 }, direction = { %.2f, -0.8, -0.5 } },\n"
        "  { type = \"directional\", diffuse = { 0.35, 0.4, 0.55, 1.0 }, ambient = { 0.0, 0.0, 0.0, 1.0 },\n"
        "    specular = { 0.0, 0.0, 0.0, 1.0 }, direction = { -0.5, -0.2, 0.7 } },\n"
        "}\n"
        "function LightParamMemberGet() return #Lights end\n"
        "function LightParamTypeGet(i) return Lights[i + 1].type end\n"
        "function LightParamDiffuseGet(i, c) return Lights[i + 1].diffuse[c + 1] end\n"
        "function LightParamAmbientGet(i, c) return Lights[i + 1].ambient[c + 1] end\n"
        "function LightParamSpecularGet(i, c) return Lights[i + 1].specular[c + 1] end\n"
        "function LightParamDirectionGet(i, c) return Lights[i + 1].direction[c + 1] end\n",
        index, static_cast<double>(0.3f - turn));
    return text;
}

} // namespace

void collectSystemOutputs(OutputList& out) {
    for (int i = 0; i <= 16; ++i) {
        const std::string path =
            i == 0 ? "data/menu/menu.lua" : "data/menu/menu_" + std::to_string(i) + ".lua";
        const std::string text = menuLights(i);
        out.push_back(stOutput::one(path, [text](const std::string& f) { return writeTextFile(f, text); }));
    }
    out.push_back(stOutput::one("data/system/alpha_stencil.kvb", writeStencilModel));
    out.push_back(stOutput::one("data/effect/goal_light.kvb", [](const std::string& f) {
        return writeGoalLight(f, {120, 255, 150, 255});
    }));
    out.push_back(stOutput::one("data/effect/goal_ta_lightll.kvb", [](const std::string& f) {
        return writeGoalLight(f, {110, 180, 255, 255});
    }));
    out.push_back(stOutput::one("data/game_config.lua",
                                [](const std::string& f) { return writeTextFile(f, kGameConfig); }));
    out.push_back(stOutput::one("data/car_light.lua",
                                [](const std::string& f) { return writeTextFile(f, kCarLight); }));
}

} // namespace nsContent
