#pragma once
// Lookups of the compiled-in sound descriptors by number, and the work records
// that hold the loaded sounds. Nothing is checked: callers keep numbers in range.
#include "main/audio/EngineSound.h"
#include "main/audio/emAudioTypes.h"
#include "tables/audio/AudioTables.h"

#include <cstdint>

namespace nsAudio {

class clAudioPerformance;

struct stLoopWork {
    int32_t frequency;
    float volume;
    clAudioPerformance* sound;
};

struct stOneshotWork {
    float volume;
    clAudioPerformance* sound;
};

class clAudioDataManage {
public:
    static const stEngineTypeDesc* GetTypeDescPtr(unsigned long type);
    static const engine_table* GetEngineDescPtr(unsigned long block, unsigned long layer);
    static const engine_table* GetMufflerDescPtr(unsigned long block, unsigned long layer);
    static const stWaveDesc* GetWaveDescPtr(unsigned long wave);
    static const stOneshotWaveDesc* GetOneshotWaveDescPtr(unsigned long id);
    static const stLoopWaveDesc* GetLoopWaveDescPtr(unsigned long n);
    static const stLoopWaveDesc* GetOtherWaveDescPtr(unsigned long n);
    static engine_player* GetPlayerDescPtr(unsigned long car);
    static stLoopWork* GetLoopDescPtr(unsigned long slot);
    static stOneshotWork* GetOneshotDescPtr(unsigned long id);
    static stLoopWork* GetOtherDescPtr(unsigned long slot);

    static engine_player ms_workPlayer[kEngineCount];
    static stLoopWork ms_workLoop[kLoopCount];
    static stOneshotWork ms_workOneshot[kOneshotCount];
    static stLoopWork ms_workOther[kOtherCount];
};

} // namespace nsAudio
