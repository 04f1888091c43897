#pragma once
// The compiled-in sound descriptors: which file makes each sound, its own
// playback frequency and base volume, the engine types with their layer waves
// and rpm rows, the car-type and tuning choices and the music track table.
// Generated at build time from the data files beside this header.
#include <cstdint>

namespace nsAudio {

// One engine or muffler layer's rpm row.
struct engine_table {
    int16_t fadeInStart;  // below: silent
    int16_t fadeInEnd;    // level rises linearly from fadeInStart to here
    int16_t baseRpm;      // the recording plays at its own frequency here
    int16_t fadeOutStart; // full level from fadeInEnd to here (inclusive)
    int16_t fadeOutEnd;   // level falls linearly to 0 from fadeOutStart to here
};

inline constexpr int kEngineLayers = 7;

struct stEngineTypeDesc {
    int16_t engineBlock;
    int16_t mufflerBlock;
    int16_t waves[2 * kEngineLayers]; // 7 engine layers, then 7 muffler layers; -1 none
};

struct stWaveDesc {
    int32_t frequency;
    const char* path;
};

struct stOneshotWaveDesc {
    int32_t frequency;
    const char* path;
    float volume;
    int32_t positional; // 1: keeps the position the game gives it; 0: follows the listener
};

struct stLoopWaveDesc {
    int32_t frequency;
    const char* path;
    float volume;
};

struct stCarTypeRow {
    int32_t carType;
    int32_t engineType[4]; // by engine column
};

struct stTuningRow {
    int32_t engineColumn;
    int32_t airSound;
    int32_t turbineSound;
    int32_t brakeSound;
};

struct stBgmTrack {
    const char* path;
    float relativeVolume;
    const wchar_t* title;
};

inline constexpr int kEngineTypeCount = 27;
inline constexpr int kEngineWaveCount = 120;
inline constexpr int kCarTypeRowCount = 42;
inline constexpr int kValveTableCount = 48;
inline constexpr int kTuningRowCount = 12;
inline constexpr int kLoopSoundCount = 15;
inline constexpr int kOtherSoundCount = 8;
inline constexpr int kOneshotSoundCount = 80;
inline constexpr int kBgmTrackCount = 102;

extern const stEngineTypeDesc kEngineTypeDescs[kEngineTypeCount];
extern const stWaveDesc kEngineWaveDescs[kEngineWaveCount];
extern const engine_table kEngineRows[kEngineTypeCount][kEngineLayers];
extern const engine_table kMufflerRows[kEngineTypeCount][kEngineLayers];
extern const stOneshotWaveDesc kOneshotWaveDescs[kOneshotSoundCount];
extern const stLoopWaveDesc kLoopWaveDescs[kLoopSoundCount];
extern const stLoopWaveDesc kOtherWaveDescs[kOtherSoundCount];
extern const stCarTypeRow kCarTypeRows[kCarTypeRowCount];
extern const int32_t kValveOneshot[kValveTableCount];
extern const stTuningRow kTuningRows[kTuningRowCount];
extern const stBgmTrack kBgmTracks[kBgmTrackCount];

} // namespace nsAudio
