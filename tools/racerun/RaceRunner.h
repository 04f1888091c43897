#pragma once
// Runs whole races headless through the race facade: reads the developer play text, drives
// the player's car with the auto-pilot, not at all, or from a script, and reports every frame.
#include "main/race/control/CSeq.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace racerun {

enum class EDrive { Pilot, Idle, Script };

// From its frame on, the cabinet input this step holds (until the next step).
struct SScriptStep {
    int32_t nFrame;
    float fSteer;  // -1..1
    float fGas;    // 0..1
    float fBrake;  // 0..1
    int32_t nGear; // -2 reverse, -1 neutral, 0..5 gears 1 to 6
};

struct SOptions {
    EDrive eDrive = EDrive::Pilot;
    float fPilotKmh = 200.0f; // the auto-pilot's target speed
    float fPilotPX = 0.0f;    // and lateral offset, mm
    std::vector<SScriptStep> Script;
    int32_t nMaxFrames = 60 * 60 * 15;
    uint32_t nSeed = 1; // the race's random draws; never 0
    // keep stepping this many frames after the race has reached a final state
    int32_t nFramesAfterEnd = 0;
};

// One frame as the facade reports it after the step.
struct SFrame {
    int32_t nFrame;
    EPlayState eState;
    float fOdo[4];      // the running order's odometers by car id, 0 for an empty slot
    int32_t nRank[4];   // the running order's places by car id
    float fMcOdo;       // the player's odometer after the step
    float fRivalOdo[3]; // each rival car's odometer after the step, 0 without one
    bool bPlaced;       // cars were placed anew in this frame (a Ten rival's rolling start)
    float fPX;
    float fSpeed; // mm/s
    float fRest;
    float fCountDown;
    float fTime;
    int32_t nNext;
    int32_t nTenPhase;
    int32_t nRivals; // rival cars present
    bool bFinite;    // every value of the player's car and the records is finite
};

struct SSummary {
    int32_t nFrames = 0;
    EPlayState eFinal = EPlayState_NONE;
    bool bResult = false;
    SPlayResult Result = {};
    std::vector<float> Splits; // the elapsed time at each checkpoint passed
    uint64_t nTraceHash = 0;
    int32_t nMaxTenPhase = -1;
    std::string sError; // why the race was not set up (empty: it ran)
};

// A play configuration from the developer play text; false with a reason when the text
// cannot be read or names no game mode. File names the text gives are left out (no ghosts, targets or
// recorders).
bool LoadConfig(const std::string& path, SConfigPlay* out, std::string* error);
// "frame steer gas brake gear" lines, frames rising; '#' starts a comment.
bool ParseScript(const std::string& text, std::vector<SScriptStep>* out, std::string* error);

std::string FormatFrame(const SFrame& f);
std::string FormatSummary(const SSummary& s);
bool IsFinal(EPlayState s);

// Sets up the race, steps it until it reaches a final state (and the frames after it) or the
// frame limit, ends it. The hook sees every frame while the race is still set up.
SSummary Run(const SConfigPlay& config, const SOptions& options,
             const std::function<void(const SFrame&)>& hook = nullptr);

} // namespace racerun
