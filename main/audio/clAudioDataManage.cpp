#include "main/audio/clAudioDataManage.h"

namespace nsAudio {

engine_player clAudioDataManage::ms_workPlayer[kEngineCount] = {};
stLoopWork clAudioDataManage::ms_workLoop[kLoopCount] = {};
stOneshotWork clAudioDataManage::ms_workOneshot[kOneshotCount] = {};
stLoopWork clAudioDataManage::ms_workOther[kOtherCount] = {};

const stEngineTypeDesc* clAudioDataManage::GetTypeDescPtr(unsigned long type) {
    return &kEngineTypeDescs[type];
}
const engine_table* clAudioDataManage::GetEngineDescPtr(unsigned long block, unsigned long layer) {
    return &kEngineRows[block][layer];
}
const engine_table* clAudioDataManage::GetMufflerDescPtr(unsigned long block, unsigned long layer) {
    return &kMufflerRows[block][layer];
}
const stWaveDesc* clAudioDataManage::GetWaveDescPtr(unsigned long wave) {
    return &kEngineWaveDescs[wave];
}
const stOneshotWaveDesc* clAudioDataManage::GetOneshotWaveDescPtr(unsigned long id) {
    return &kOneshotWaveDescs[id];
}
const stLoopWaveDesc* clAudioDataManage::GetLoopWaveDescPtr(unsigned long n) {
    return &kLoopWaveDescs[n];
}
const stLoopWaveDesc* clAudioDataManage::GetOtherWaveDescPtr(unsigned long n) {
    return &kOtherWaveDescs[n];
}
engine_player* clAudioDataManage::GetPlayerDescPtr(unsigned long car) {
    return &ms_workPlayer[car];
}
stLoopWork* clAudioDataManage::GetLoopDescPtr(unsigned long slot) {
    return &ms_workLoop[slot];
}
stOneshotWork* clAudioDataManage::GetOneshotDescPtr(unsigned long id) {
    return &ms_workOneshot[id];
}
stLoopWork* clAudioDataManage::GetOtherDescPtr(unsigned long slot) {
    return &ms_workOther[slot];
}

} // namespace nsAudio
