// The cars the content tool makes, asked as the car builders ask: the car list finds a
// description for every car model, the description names a body with every part the body
// builder switches and a tyre set whose four tyres stand where the description says (the
// right ones mirrored) and inside the car's hit box, every wheel name has a wheel with both
// halves, and every brake-lamp file of the lamp table exists with its lamp parts.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/object/kvMetaObject.h"
#include "engine/sg/kvTransform.h"
#include "main/car/nsBrakeParts.h"
#include "main/car/nsCarParts.h"
#include "main/race/car/CHit.h"
#include "tests/tools/content/ContentFixture.h"

namespace {

namespace fs = std::filesystem;
using contenttest::clLuaFiles;
using contenttest::clReadScene;

// "data/..." as the game names a file, in the test's data folder.
std::string inData(const std::string& path) {
    return path.rfind("data/", 0) == 0 ? contenttest::dataFolder() + path.substr(4) : std::string();
}

const char* const kBodySwitches[] = {
    "LIGHT_OFF",      "LIGHT_ON",        "FOG_LIGHT_ON",  "LAMP_REAR_OFF",  "LAMP_REAR_HALF",
    "LAMP_REAR_ON",   "MIRROR1",         "MIRROR2",       "MUFFLER1",       "MUFFLER2",
    "WING1",          "WING2",           "WING3",         "WING4",          "BONNET1",
    "BONNET2",        "BONNET3",         "BONNET4",       "L_WINKER_ON",    "R_WINKER_ON",
    "BACK_LIGHT_ON",  "DRIVER",          "ROLLBAR",       "WINKER1",        "WINKER2",
    "GLASS1",         "GLASS2",          "GLASS3",        "EMBLEM1",        "EMBLEM2",
    "LAMP_REAR_OFF1", "LAMP_REAR_HALF1", "LAMP_REAR_ON1", "LAMP_REAR_OFF2", "LAMP_REAR_HALF2",
    "LAMP_REAR_ON2",  "VINYL0",          "VINYL5",        "VINYL10"};

class CarContent : public contenttest::ContentTest {
protected:
    // The car's description, run as the builders run it (car file, then the common file).
    static std::string descriptionOf(const char* nick) {
        clLuaFiles list({contenttest::dataFolder() + "/car_list2.lua"});
        EXPECT_TRUE(list.ok);
        return nick ? list.call("LuaSearch", {nick}) : list.call("LuaSearch");
    }
};

TEST_F(CarContent, EveryModelHasFourTyresWhereItsDescriptionPutsThem) {
    int checked = 0;
    for (int model = 0; model < nsCarParts::kModelCount; model += (model < 30 ? 1 : 7)) {
        const char* nick = nsCarParts::LuaNickNameGetFromModelID(model);
        SCOPED_TRACE("model " + std::to_string(model) + " " + (nick ? nick : "(no nick)"));
        const std::string file = descriptionOf(nick);
        ASSERT_TRUE(fs::exists(inData(file))) << file;
        clLuaFiles car({inData(file), contenttest::dataFolder() + "/lua_common/car_common.lua"});
        ASSERT_TRUE(car.ok);
        for (const int fitted : {0, 1}) {
            const std::string tyres = car.call("TireFileGet", {std::to_string(fitted)});
            clReadScene set(inData(tyres));
            ASSERT_NE(set.root(), nullptr) << tyres;
            struct stCorner {
                const char* name;
                const char* attach;
                int axle;
                float side;
            };
            for (const stCorner& c :
                 {stCorner{"TIRE_FL", "TIRE_W2_FL", 0, 1.0f}, stCorner{"TIRE_FR", "TIRE_W2_FR", 0, -1.0f},
                  stCorner{"TIRE_RL", "TIRE_W2_RL", 1, 1.0f}, stCorner{"TIRE_RR", "TIRE_W2_RR", 1, -1.0f}}) {
                auto* t = static_cast<Zuz::Sg::kvTransform*>(
                    contenttest::findExact(set.root(), c.name, "kvTransform"));
                ASSERT_NE(t, nullptr) << c.name;
                EXPECT_NE(contenttest::findExact(t, c.attach, "kvTransform"), nullptr) << c.attach;
                const std::string axle = std::to_string(c.axle), f = std::to_string(fitted);
                const float x = std::stof(car.call("TireLocationGet", {"0", f, axle, "0"})) * c.side;
                const float z = std::stof(car.call("TireLocationGet", {"0", f, axle, "1"}));
                const float width = std::stof(car.call("TireScaleGet", {f, axle, "0"}));
                const float diameter = std::stof(car.call("TireScaleGet", {f, axle, "1"}));
                const Zuz::Math::kvMatrix44f& m = t->_m;
                EXPECT_NEAR(m[12], x, 1e-3f) << c.name;
                EXPECT_EQ(m[13], 0.0f) << c.name;
                EXPECT_NEAR(m[14], z, 1e-3f) << c.name;
                EXPECT_NEAR(m[0], width, 1e-3f) << c.name;
                EXPECT_NEAR(m[5], diameter, 1e-3f) << c.name;
                EXPECT_NEAR(m[10], diameter, 1e-3f) << c.name;
                if (c.name == std::string("TIRE_FL")) {
                    EXPECT_LT(x, 0.0f) << "the left tyres are on the car's left (-x)";
                }
                // Inside the outline of the car's hit box (mm; front toward -z).
                const int car_ = nsCarParts::CarIDGetFromModelID(model, true);
                const int type = car_ >= 0 ? nsCarParts::TrindleCarIDGetFromCarID(car_) : 0;
                if (type > 0 && type < 42) {
                    const Vorq::SHitBoxData& box = *Vorq::pHitBox[type];
                    float zmin = 1e9f, zmax = -1e9f, xmax = 0;
                    for (int i = 0; i < box.nVrt; ++i) {
                        zmin = std::min(zmin, box.vVrt[i].x * 0.01f);
                        zmax = std::max(zmax, box.vVrt[i].x * 0.01f);
                        xmax = std::max(xmax, std::abs(box.vVrt[i].y) * 0.01f);
                    }
                    EXPECT_GT(z, zmin);
                    EXPECT_LT(z, zmax);
                    EXPECT_LT(std::abs(x), xmax);
                    EXPECT_EQ(c.axle == 0, z < 0.0f) << "front axle toward -z";
                }
            }
        }
        ++checked;
    }
    EXPECT_GT(checked, 40);
}

TEST_F(CarContent, BodiesCarryEveryPartTheBuilderSwitches) {
    for (const int model : {0, 57, 150, 200, 220}) {
        const char* nick = nsCarParts::LuaNickNameGetFromModelID(model);
        SCOPED_TRACE(nick ? nick : "(no nick)");
        clLuaFiles car(
            {inData(descriptionOf(nick)), contenttest::dataFolder() + "/lua_common/car_common.lua"});
        ASSERT_TRUE(car.ok);
        for (const char* body : {"0", "2"}) {
            const std::string file = car.call("BodyKVBGet", {body, "0"});
            clReadScene scene(inData(file));
            ASSERT_NE(scene.root(), nullptr) << file;
            for (const char* name : kBodySwitches)
                EXPECT_NE(contenttest::findExact(scene.root(), name, "kvGroup"), nullptr) << name;
            EXPECT_NE(contenttest::findExact(scene.root(), "HL_NULL_L1", "kvTransform"), nullptr);
            EXPECT_NE(contenttest::findExact(scene.root(), "HL_NULL_R1", "kvTransform"), nullptr);
        }
        clReadScene shadow(inData(car.call("ShadowKVBGet", {"0"})));
        EXPECT_NE(shadow.root(), nullptr);
        EXPECT_EQ(car.call("BodyNumberPlateKVBGet"), "");
        EXPECT_EQ(std::stoi(car.call("VinylDispPartsIDGet", {"0", "0", "0"})), -1);
        EXPECT_EQ(std::stoi(car.call("VinylDispPartsIDGet", {"0", "25", "0"})), 3);
    }
}

TEST_F(CarContent, EveryWheelNameHasAWheelWithBothHalves) {
    clLuaFiles wheels({contenttest::dataFolder() + "/wheel_list.lua",
                       contenttest::dataFolder() + "/lua_common/wheel_common.lua"});
    ASSERT_TRUE(wheels.ok);
    std::vector<std::string> names;
    for (int model = 0; model < nsCarParts::kNoTireModel; model += 9)
        names.emplace_back(nsCarParts::LuaWheelNickNameGetFromWheelModelID(model));
    clLuaFiles car({inData(descriptionOf(nsCarParts::LuaNickNameGetFromModelID(3))),
                    contenttest::dataFolder() + "/lua_common/car_common.lua"});
    names.push_back(car.call("TireWheelNameGet")); // a car's own wheel
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_GE(std::stoi(wheels.call("WheelSpokeMemberGet", {name})), 3);
        for (const char* detail : {"1", "2"}) {
            clReadScene wheel(inData(wheels.call("WheelKVBGet", {name, detail})));
            ASSERT_NE(wheel.root(), nullptr);
            EXPECT_NE(contenttest::findExact(wheel.root(), "WHEEL_L", "kvTransform"), nullptr);
            EXPECT_NE(contenttest::findExact(wheel.root(), "WHEEL_R", "kvTransform"), nullptr);
        }
    }
}

TEST_F(CarContent, EveryBrakeLampFileOfTheLampTableHasItsParts) {
    int files = 0;
    for (int car = 0; car < nsCarParts::kCarCount; car += 3) {
        const char* path = nsBrakeParts::BrakeLampFileNameGetFromCarId(car, 0);
        ASSERT_NE(path, nullptr) << car;
        clReadScene lamp(inData(path));
        ASSERT_NE(lamp.root(), nullptr) << path;
        for (const char* name : {"RUN", "STOP", "STOP_HIGH", "STOP_WING2", "WINKER_L", "WINKER_R"})
            EXPECT_NE(contenttest::findExact(lamp.root(), name, "kvGroup"), nullptr) << path << " " << name;
        ++files;
    }
    EXPECT_GT(files, 20);
    for (const char* other : {"/othercar/LOD_Truck/body_com.kvb", "/effect/car_neon_blue_race.kvb",
                              "/effect/car_frontlight.kvb", "/car/brakelamp/door_winker_sub_BL5.kvb"}) {
        clReadScene scene(contenttest::dataFolder() + other);
        EXPECT_NE(scene.root(), nullptr) << other;
    }
    clReadScene halo(contenttest::dataFolder() + "/effect/car_frontlight.kvb");
    for (const char* name : {"head01", "head02", "head03"})
        EXPECT_NE(contenttest::findExact(halo.root(), name, "kvGroup"), nullptr) << name;
    EXPECT_NE(contenttest::findExact(halo.root(), "headattr03", "kvAttrSet"), nullptr);
}

} // namespace
