// The stages the content tool makes, read back through the engine: the road follows the
// course model (its centre line lies on road triangles, walls stand along both edges where
// the course has guard rails), blocks are plain groups named BLOCK... with boxes, the map
// scripts run in Lua and name files that exist, and the system models carry the names the
// render layer looks for.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/object/kvMetaObject.h"
#include "engine/math/kvAABox.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvNode.h"
#include "main/race/course/SAreaData.h"
#include "main/race/course/StageData.h"
#include "tests/support/Programs.h"
#include "tests/tools/content/ContentFixture.h"

namespace {

namespace fs = std::filesystem;
using contenttest::clReadScene;
using contenttest::stTriangle;
using Zuz::Math::kvVec3f;

// Whether (x, z) falls inside the triangle's ground projection; then `y` is its height there.
bool overTriangle(const stTriangle& t, float x, float z, float& y) {
    const kvVec3f &a = t.p[0], &b = t.p[1], &c = t.p[2];
    const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
    if (std::abs(d) < 1e-9f)
        return false;
    const float l0 = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
    const float l1 = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
    const float l2 = 1.0f - l0 - l1;
    const float eps = -1e-4f;
    if (l0 < eps || l1 < eps || l2 < eps)
        return false;
    y = l0 * a.y + l1 * b.y + l2 * c.y;
    return true;
}

// Distance from p to the triangle when p projects inside it along its normal; -1 otherwise.
float onTriangle(const stTriangle& t, const kvVec3f& p) {
    kvVec3f n;
    n.cross(t.p[1] - t.p[0], t.p[2] - t.p[0]);
    const float len = n.length();
    if (len <= 0)
        return -1;
    n = n / len;
    const float dist = (p - t.p[0]).dot(n);
    const kvVec3f q = p - n * dist;
    for (int k = 0; k < 3; ++k) {
        kvVec3f c;
        c.cross(t.p[(k + 1) % 3] - t.p[k], q - t.p[k]);
        if (c.dot(n) < -1e-3f)
            return -1;
    }
    return std::abs(dist);
}

kvVec3f units(const geo::CVector3& v) {
    return kvVec3f(v.x, v.y, v.z) * 0.01f;
}

std::string cityOf(const std::string& area) {
    if (area.rfind("Os", 0) == 0)
        return "oosaka";
    if (area.rfind("Hk", 0) == 0)
        return "hakone";
    return "tokyo";
}

const Vorq::SAreaData& area(const char* name) {
    Vorq::Init_AllArea();
    const EAreaId id = Vorq::AreaName_To_AreaId(name);
    EXPECT_GT(id, 0) << name;
    return *Vorq::pAreaAry[id];
}

class StageContent : public contenttest::ContentTest {};

// A few areas of each city, with a fork among them.
const char* const kAreas[] = {"TkC1_In", "KgDaikoku_In", "OsDojima",
                              "HkFor",   "HkForToBack",  "TkEdo_GinzaToN9"};

TEST_F(StageContent, CourseCentreLineLiesOnTheRoad) {
    for (const char* name : kAreas) {
        SCOPED_TRACE(name);
        const Vorq::SAreaData& a = area(name);
        clReadScene scene(contenttest::dataFolder() + "/" + cityOf(name) + "/course/" + name + ".kvb");
        ASSERT_NE(scene.root(), nullptr);
        const std::vector<stTriangle> road = contenttest::trianglesNamed(scene.root(), "ROAD");
        ASSERT_FALSE(road.empty());
        int sampled = 0;
        for (int j = 0; j < a.nSection; j += 5) {
            for (const float t : {0.1f, 0.5f, 0.9f}) {
                const kvVec3f p = units(a.pSection[j].GetV3At(0)) +
                                  (units(a.pSection[j + 1].GetV3At(0)) - units(a.pSection[j].GetV3At(0))) * t;
                bool found = false;
                for (const stTriangle& tri : road) {
                    float y = 0;
                    if (overTriangle(tri, p.x, p.z, y) && std::abs(y - p.y) < 0.05f) {
                        found = true;
                        break;
                    }
                }
                EXPECT_TRUE(found) << "section " << j << " t " << t << " at (" << p.x << ", " << p.y << ", "
                                   << p.z << ")";
                ++sampled;
            }
        }
        EXPECT_GT(sampled, 10);
    }
}

TEST_F(StageContent, WallsStandAlongBothGuardedEdges) {
    for (const char* name : kAreas) {
        SCOPED_TRACE(name);
        const Vorq::SAreaData& a = area(name);
        clReadScene scene(contenttest::dataFolder() + "/" + cityOf(name) + "/course/" + name + ".kvb");
        ASSERT_NE(scene.root(), nullptr);
        const std::vector<stTriangle> left = contenttest::trianglesNamed(scene.root(), "WALL_L");
        const std::vector<stTriangle> right = contenttest::trianglesNamed(scene.root(), "WALL_R");
        int guardedLeft = 0, guardedRight = 0;
        for (int j = 0; j < a.nSection; j += 7) {
            const Vorq::SSectionData &s0 = a.pSection[j], &s1 = a.pSection[j + 1];
            const float az = 0.5f * (s0.fAZ + s1.fAZ);
            for (const bool isLeft : {true, false}) {
                if (!a.CheckGuardRail(az, isLeft ? -1.0f : 1.0f))
                    continue;
                (isLeft ? guardedLeft : guardedRight) += 1;
                // Half a metre up the wall's face, half-way along the section.
                const geo::CVector3 e0 = isLeft ? s0.GetV3Left() : s0.GetV3Right();
                const geo::CVector3 e1 = isLeft ? s1.GetV3Left() : s1.GetV3Right();
                kvVec3f q = (units(e0) + units(e1)) * 0.5f;
                q.y += 5.0f;
                bool found = false;
                for (const stTriangle& tri : isLeft ? left : right) {
                    const float d = onTriangle(tri, q);
                    if (d >= 0 && d < 0.05f) {
                        found = true;
                        break;
                    }
                }
                EXPECT_TRUE(found) << (isLeft ? "left" : "right") << " wall missing at section " << j;
            }
        }
        EXPECT_GT(guardedLeft, 0);
        EXPECT_GT(guardedRight, 0);
    }
}

TEST_F(StageContent, EveryFileIsCutIntoBoxedBlocks) {
    for (const char* name : kAreas) {
        for (const char* suffix : {"", "_build", "_flare"}) {
            SCOPED_TRACE(std::string(name) + suffix);
            clReadScene scene(contenttest::dataFolder() + "/" + cityOf(name) + "/course/" + name + suffix +
                              ".kvb");
            ASSERT_NE(scene.root(), nullptr);
            auto* root = static_cast<Zuz::Sg::kvGroup*>(scene.root());
            ASSERT_GT(root->getChildCount(), 0);
            for (int i = 0; i < root->getChildCount(); ++i) {
                Zuz::Sg::kvNode* block = root->getChild(i);
                EXPECT_STREQ(block->getMeta()->getName(), "kvGroup");
                EXPECT_EQ(std::string(block->nameOrEmpty()).rfind("BLOCK", 0), 0u) << block->nameOrEmpty();
                auto* box = dynamic_cast<Zuz::Math::kvAABox*>(block->_bound);
                ASSERT_NE(box, nullptr);
                EXPECT_LE(box->_min.x, box->_max.x);
                EXPECT_LE(box->_min.z, box->_max.z);
            }
        }
    }
}

TEST_F(StageContent, MarkerModelsHoldLocatorsUnderKindGroups) {
    clReadScene street(contenttest::dataFolder() + "/tokyo/light/streetlight.kvb");
    ASSERT_NE(street.root(), nullptr);
    Zuz::Sg::kvNode* kind = contenttest::findExact(street.root(), "orange", "kvGroup");
    ASSERT_NE(kind, nullptr);
    EXPECT_NE(contenttest::findExact(kind, "null", "kvGroup"), nullptr);
    EXPECT_NE(contenttest::findExact(kind, "locator", "kvTransform"), nullptr);
    clReadScene building(contenttest::dataFolder() + "/tokyo/light/buildinglight.kvb");
    ASSERT_NE(building.root(), nullptr);
    EXPECT_NE(contenttest::findExact(building.root(), "red1", "kvGroup"), nullptr);
}

TEST_F(StageContent, StencilModelHasBothPassesUnderItsAttributeSet) {
    clReadScene stencil(contenttest::dataFolder() + "/system/alpha_stencil.kvb");
    ASSERT_NE(stencil.root(), nullptr);
    EXPECT_STREQ(stencil.root()->nameOrEmpty(), "sceneGraph");
    EXPECT_STREQ(stencil.root()->getMeta()->getName(), "kvAttrSet");
    EXPECT_NE(contenttest::findExact(stencil.root(), "STENCIL_INC", "kvGroup"), nullptr);
    EXPECT_NE(contenttest::findExact(stencil.root(), "STENCIL_DEC", "kvGroup"), nullptr);
    for (const char* goal : {"/effect/goal_light.kvb", "/effect/goal_ta_lightll.kvb", "/sky/sky_day.kvb"}) {
        clReadScene scene(contenttest::dataFolder() + goal);
        EXPECT_NE(scene.root(), nullptr) << goal;
    }
}

TEST(StageScripts, MapScriptsListTheStagesAreasAndTheirFiles) {
    const std::string data = contenttest::dataFolder();
    struct stCase {
        const char* map;
        const char* areas; // as the stage table gives them
        std::vector<std::string> expected;
    };
    const stCase cases[] = {
        {"/tokyo/daytime/daytime.lua",
         "EAreaId_TkGinza_Up EAreaId_TkC1_In EAreaId_TkGinza_Up EAreaId_OsDojima",
         {"TkGinza_Up", "TkC1_In"}},
        {"/oosaka/night/night.lua", "EAreaId_OsDojima EAreaId_OsChuo", {"OsDojima", "OsChuo"}},
        {"/hakone/daytime/daytime.lua", "", {}},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.map);
        contenttest::clLuaFiles lua(
            {data + c.map, data + "/lua_common/map_common.lua", data + "/lua_common/map2_common.lua"});
        ASSERT_TRUE(lua.ok);
        lua.call("Main", {c.areas});
        const int count = std::stoi(lua.call("GroundModelMemberGet"));
        if (!c.expected.empty()) {
            ASSERT_EQ(count, static_cast<int>(c.expected.size()));
            for (size_t i = 0; i < c.expected.size(); ++i)
                EXPECT_NE(lua.call("GroundModelGet", {std::to_string(i)}).find("/" + c.expected[i] + ".kvb"),
                          std::string::npos);
        } else {
            EXPECT_GT(count, 0); // no list: every area of the city
        }
        for (const char* fn :
             {"GroundModelGet", "ShortRangeBuildModelGet", "FlareModelGet", "BackmirrorModelGet"}) {
            const std::string file = lua.call(fn, {"0"});
            ASSERT_EQ(file.rfind("data/", 0), 0u) << fn << " gave " << file;
            EXPECT_TRUE(fs::exists(data + file.substr(4))) << file;
        }
        EXPECT_EQ(lua.call("LongRangeBuildModelMemberGet"), "0");
        const std::string sky = lua.call("SkyBoxModelGet", {"0"});
        EXPECT_TRUE(fs::exists(data + sky.substr(4))) << sky;
        EXPECT_EQ(lua.call("SkyBoxModelGet", {"1"}), "");
        EXPECT_GE(std::stoi(lua.call("LightParamMemberGet")), 1);
        EXPECT_GT(std::stod(lua.call("FogParamRangeGet", {"0", "0"})),
                  std::stod(lua.call("FogParamRangeGet", {"0", "1"})));
        EXPECT_GT(lua.number("GroundRange"), 0);
        // The clip file the render frame derives from MapName exists.
        lua_State* l = luaL_newstate();
        ASSERT_EQ(luaL_dofile(l, (data + c.map).c_str()), LUA_OK);
        lua_getglobal(l, "MapName");
        std::string name = lua_tostring(l, -1);
        lua_close(l);
        if (name.find("oosaka") != std::string::npos)
            name += ".cpp";
        EXPECT_TRUE(fs::exists(data + "/clipplane/" + name)) << name;
    }
}

TEST(StageScripts, CarLightScriptAnswersForDayAndNightMaps) {
    contenttest::clLuaFiles lua({contenttest::dataFolder() + "/car_light.lua"});
    ASSERT_TRUE(lua.ok);
    const double day = std::stod(lua.call("LightParamDiffuseGet", {"tokyo_daytime", "0", "0"}));
    const double night = std::stod(lua.call("LightParamDiffuseGet", {"tokyo_night", "0", "0"}));
    EXPECT_GT(day, night);
    EXPECT_GT(std::stod(lua.call("MaterialParamDiffuseGet", {"hakone_daytime", "3"})), 0);
}

TEST(StageScripts, MenuBackdropScriptsDescribeTheirLights) {
    for (const char* menu : {"/menu/menu.lua", "/menu/menu_7.lua", "/menu/menu_16.lua"}) {
        SCOPED_TRACE(menu);
        contenttest::clLuaFiles lua(
            {contenttest::dataFolder() + menu, contenttest::dataFolder() + "/lua_common/map_common.lua"});
        ASSERT_TRUE(lua.ok);
        ASSERT_GE(std::stoi(lua.call("LightParamMemberGet")), 1);
        double length = 0;
        for (const char* c : {"0", "1", "2"})
            length += std::pow(std::stod(lua.call("LightParamDirectionGet", {"0", c})), 2);
        EXPECT_GT(length, 0.1);
        EXPECT_GT(std::stod(lua.call("LightParamDiffuseGet", {"0", "0"})), 0.5);
    }
}

TEST(ContentRun, SecondRunKeepsEverythingAndAForcedRunWritesTheSameBytes) {
    const std::string data = contenttest::dataFolder();
    EXPECT_NE(contenttest::firstRunOutput().find(" 0 failed"), std::string::npos)
        << contenttest::firstRunOutput();
    const fs::path probe = fs::path(data) / "tokyo/course/TkC1_In.kvb";
    const auto before = fs::last_write_time(probe);
    const zz::test::RunResult again = zz::test::runProgram({CONTENTGEN_PATH, data, "--without", "movies"});
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.output.find(" 0 made"), std::string::npos) << again.output;
    EXPECT_EQ(fs::last_write_time(probe), before);

    zz::test::TempFolder other("content-again");
    ASSERT_EQ(zz::test::runProgram({CONTENTGEN_PATH, other.path(), "--force", "--without", "movies"}).status,
              0);
    const zz::test::RunResult list =
        zz::test::runProgram({CONTENTGEN_PATH, other.path(), "--list", "--without", "movies"});
    std::istringstream lines(list.output);
    std::string path;
    int compared = 0;
    auto bytes = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream o;
        o << in.rdbuf();
        return o.str();
    };
    while (std::getline(lines, path)) {
        if (path.rfind("data/", 0) != 0)
            continue;
        const std::string rel = path.substr(5);
        ASSERT_TRUE(fs::exists(fs::path(other.path()) / rel)) << rel;
        EXPECT_EQ(bytes(fs::path(data) / rel), bytes(fs::path(other.path()) / rel)) << rel;
        ++compared;
    }
    EXPECT_GT(compared, 50);
}

TEST(ContentRun, RefusesAMissingDataFolderArgument) {
    const zz::test::RunResult r = zz::test::runProgram({CONTENTGEN_PATH});
    EXPECT_EQ(r.status, 2);
}

} // namespace
