#pragma once
// The engine sound of one car: seven engine and seven muffler (exhaust)
// layers, each a looping recording at one rpm. The rpm sets every layer's
// level (layers cross-fade over rpm ranges) and pitch (doubling every 3205 rpm
// above the layer's recorded rpm); the muffler layers are further scaled by a
// level that follows the accelerator and jumps on gear shifts. Levels run on a
// 0-5000 scale, 5000 being a gain of 1.0.
#include "tables/audio/AudioTables.h"

#include <cstdint>

namespace nsAudio {

class clAudioPerformance;

inline constexpr int kEngineLevelFull = 5000;
inline constexpr int kEngineSounds = 2 * kEngineLayers;

// The work record of one car's engine sound.
struct engine_player {
    uint8_t accel;                        // 0 off, 1 on
    int32_t baseFrequency[kEngineSounds]; // Hz of each loaded layer: 0-6 engine, 7-13 muffler
    float mufflerLevel;                   // 0-5000
    float mufflerTarget;
    float mufflerStep;                // per update
    const engine_table* engineTable;  // 7 rows; null until a type is loaded
    const engine_table* mufflerTable; // 7 rows
    clAudioPerformance* sounds[kEngineSounds];
};

// One layer at one rpm: its volume (0-5000) and playback frequency (Hz).
void engine_calc(const engine_table* row, long rpm, long baseFrequency, long& volume, long& frequency);
// Moves the muffler level one step toward its target.
void muffler_calc(engine_player* car);
// The volume curve alone: lifts quiet levels.
long volume_adjust(long level);

} // namespace nsAudio
