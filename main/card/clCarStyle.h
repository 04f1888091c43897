#pragma once
// The player's car as the card carries it.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "main/car/clEffCarType.h"
#include "main/car/nsCarParts.h"
#include "main/util/text/teBound.h"

class clCarStyle {
public:
    clEffCarType car_;
    teBound<signed char, 0, 12, 0, 12> custom_color_;
    teBound<unsigned char, 0, 47, 0, 47> vinyl_;
    teBound<signed char, 0, 3, 0, 3> bonnet_;
    teBound<signed char, 0, 4, 0, 4> wing_;
    teBound<int, 0, 3, 0, 3> aero_;
    teBound<signed char, 0, 1, 0, 1> aero_mirror_;
    teBound<int, 0, 138, 138, 138> wheel_;
    teBound<signed char, 0, 3, 0, 3> neon_;
    teTuneLevel tune_power_;
    teTuneLevel tune_handling_;
    teBound<unsigned short, 0, 65535, 0, 65535> dress_;
    teBound<unsigned char, 0, 255, 0, 255> dress_x_;

    // Never stored: a time-attack run with a car other than the card's own
    // uses this pair in place of the car's own levels.
    bool fixed_tune_ = false;
    teTuneLevel fixed_tune_power_ = 17;
    teTuneLevel fixed_tune_handling_ = 16;

    teTuneLevel getTunePower() const { return fixed_tune_ ? fixed_tune_power_ : tune_power_; }
    teTuneLevel getTuneHandling() const { return fixed_tune_ ? fixed_tune_handling_ : tune_handling_; }
    void setTunePower(teTuneLevel v) { (fixed_tune_ ? fixed_tune_power_ : tune_power_) = v; }
    void setTuneHandling(teTuneLevel v) { (fixed_tune_ ? fixed_tune_handling_ : tune_handling_) = v; }

    int getHorsePower() const { return GetHorsePower(car_, getTunePower()); }
    teHandlingGrade getHandling() const { return GetHandling(getTunePower(), getTuneHandling()); }
    const char* getHandlingStr() const { return GetHandlingStr(getTunePower(), getTuneHandling()); }
    int getTargetHorsePower() const { return GetTargetHorsePower(car_, tuneSum()); }
    int getTargetLevel(int winCount) const;

    bool isTunedBoostControler() const { return tuned(TUNE_BOOST_CONTROLER); }
    bool isTunedTurbineKit() const { return tuned(TUNE_TURBINE_KIT); }
    bool isTunedEngineChange() const { return tuned(TUNE_ENGINE_CHANGE); }
    bool isTunedMufflerChange() const { return tuned(TUNE_MUFFLER_CHANGE); }
    bool isTunedEcuChange() const { return tuned(TUNE_ECU_CHANGE); }
    bool isTunedTurbineChange() const { return tuned(TUNE_TURBINE_CHANGE); }
    bool isTunedExhaustManiFoldChange() const { return tuned(TUNE_EXHAUST_MANIFOLD_CHANGE); }
    bool isTunedEcuReseting() const { return tuned(TUNE_ECU_RESETING); }
    bool isTunedSuspesionKit() const { return tuned(TUNE_SUSPENSION_KIT); }
    bool isTunedClearTail() const { return tuned(TUNE_CLEAR_TAIL); }
    bool isTunedAirSuspensionControler() const { return tuned(TUNE_AIR_SUSPENSION_CONTROLER); }
    bool isTunedGoldEnblem() const { return tuned(TUNE_GOLD_EMBLEM); }
    bool isTunedRollCage() const { return tuned(TUNE_ROLL_CAGE); }
    bool isTunedGlassFullSmoke() const { return tuned(TUNE_GLASS_FULL_SMOKE); }
    bool isTunedMachSticker() const { return tuned(TUNE_MACH_STICKER); }

    bool isGalWing() const { return car_.get() <= 14 && wing_.get() != 0; }

    // dress_ and the fixed pair take no part.
    bool operator==(const clCarStyle& o) const;

    std::ostream& operator<<(std::ostream& out);

    template <class Ar> void apply(Ar& ar) {
        ar("-- " + modelName());
        ar(car_, "car_", 8);
        ar(custom_color_, "custom_color_", 5);
        ar(vinyl_, "vinyl_", 8);
        ar(bonnet_, "bonnet_", 3);
        ar(wing_, "wing_", 3);
        ar(aero_, "aero_", 3);
        ar(aero_mirror_, "aero_mirror_", 2);
        ar(wheel_, "wheel_", 8);
        ar(neon_, "neon_", 3);
        ar(tune_power_, "tune_power_", 5);
        ar(tune_handling_, "tune_handling_", 5);
        ar(dress_, "dress_", 16);
        ar(dress_x_, "dress_x_", 8);
    }

    std::string modelName() const { return gemCarModelIDName[car_.get()]; }

private:
    teTuneSum tuneSum() const {
        return static_cast<signed char>(std::min(33, getTunePower() + getTuneHandling()));
    }
    bool tuned(TUNE_ID part) const { return IsTuned(car_, getTunePower(), getTuneHandling(), part); }
};

// Prints a car style's walk: "-- <model>" then "<key> = <value>" lines.
class clCarStyleOut {
public:
    static constexpr bool kReading = false;
    explicit clCarStyleOut(std::ostream& out) : out_(out) {}

    void operator()(const std::string& comment) { out_ << prefix() << comment << '\n' << std::flush; }
    template <class B> void operator()(const B& value, const std::string& key, int = 0) {
        out_ << prefix() << key << " = " << +value.get() << '\n' << std::flush;
    }
    void push(const std::string& p) { prefixes_.push_back(p); }
    void pop() { prefixes_.pop_back(); }
    std::string prefix() const;

private:
    std::ostream& out_;
    std::vector<std::string> prefixes_;
};
