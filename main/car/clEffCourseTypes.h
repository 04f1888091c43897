#pragma once
// Places on the expressway as values: a course area, an entry ramp, a route
// from a ramp, a stage (the simulation's stage number) and an area id of the
// simulation, with the compiled-in tables behind them; and the junction signs.
#include "main/car/BoundOf.h"
#include "main/race/course/CourseIds.h"
#include "main/util/text/teBound.h"

class clEffRampType;

class clEffStageType {
public:
    struct stData {
        int enabled;
        int area;
        int ramp;            // the ramp of a target-route stage, else 0
        const char* daytime; // scene scripts of the stage
        const char* night;
    };
    static constexpr int kCount = 338;
    static const stData* const data_;
    // The simulation's areas of each stage in driving order, blank-separated.
    static const char* const* const param_;

    teBound<short, 0, 337, 0, 337> stage_;

    clEffStageType() = default;
    explicit clEffStageType(int stage) : stage_(boundOf<decltype(stage_)>(stage)) {}
    // The ramp's first stage plus the route (clamped to the ramp's routes).
    clEffStageType(const clEffRampType& ramp, const class clEffRouteType& route);

    int get() const { return stage_.get(); }
    bool isEnable() const { return data_[get()].enabled != 0; }
    static void test() {}
};

class clEffRouteType {
public:
    teBound<signed char, 0, 58, 0, 58> route_;
    clEffRouteType() = default;
    explicit clEffRouteType(int route) : route_(boundOf<decltype(route_)>(route)) {}
    int get() const { return route_.get(); }
};

class clEffRampType {
public:
    struct stData {
        const char* name;
        int area;
        int eramp; // the simulation's ramp id
        int firstStage, lastStage;
        int routes;
        int extra;
    };
    static constexpr int kCount = 17;
    static const stData* const data_;
    // Per simulation ramp id 0-17: the areas reachable from it, blank-separated.
    static const char* const* const map_ramp_;

    teBound<signed char, 0, 16, 0, 16> ramp_;

    clEffRampType() = default;
    explicit clEffRampType(int ramp) : ramp_(boundOf<decltype(ramp_)>(ramp)) {}

    int get() const { return ramp_.get(); }
    const stData& data() const { return data_[get()]; }
    EAreaId getStartAreaId() const;
    float getStartAz() const;
    bool isEnable() const;
    clEffRouteType getRandomRoute() const;
    static void test() {}
};

class clEffAreaType {
public:
    struct stData {
        const char* name;
        int firstRamp, lastRamp;
    };
    static constexpr int kCount = 6;
    static const stData* const data_;

    teBound<signed char, 0, 5, 0, 5> area_;

    clEffAreaType() = default;
    explicit clEffAreaType(int area) : area_(boundOf<decltype(area_)>(area)) {}

    int get() const { return area_.get(); }
    bool isEnable() const;
    bool hasRamp(const clEffRampType& ramp) const;
    static clEffAreaType getRandom();
    clEffRampType getRandomRamp() const;
    static void test() {}
};

class clEffEAreaType {
public:
    static constexpr int kCount = 63;
    // The simulation's area names "EAreaId_NONE" ... in area id order.
    static const char* const* const data_;

    teBound<int, 0, 62, 0, 62> area_;
    clEffEAreaType() = default;
    explicit clEffEAreaType(int area) : area_(area) {}
    int get() const { return area_.get(); }
    static void test() {}
};

namespace nsJunctionData {

struct tdJunctionDestData {
    int slot; // sign slot of the junction-sign animation (0-3)
    int uv;   // sub-image row of the sign's picture
};

// The two signs before the junction whose destinations are first and second.
void JunctionDestGetAnimeUVFromAreaId(EAreaId first, EAreaId second, tdJunctionDestData& firstSign,
                                      tdJunctionDestData& secondSign);

} // namespace nsJunctionData
