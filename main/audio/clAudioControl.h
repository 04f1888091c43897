#pragma once
// Plays every sound effect: the engine and muffler layers of up to four cars,
// the 15 car loop slots, the 80 one-shots and the 8 other sounds (traffic). It
// loads the sounds the descriptor tables name, starts, stops and frees them on
// request, and once per frame applies the slot settings of clAudioManage to
// the playing sources. Everything is fixed-size; nothing is allocated per frame.
#include "main/audio/EngineSound.h"
#include "main/audio/clAudioManage.h"

#include <cstdint>

namespace nsAudio {

class clAudioControl : public clAudioManage {
public:
    static constexpr int kBindings = 24;
    static constexpr long kMaxFrequency = 180000;

    clAudioControl();
    ~clAudioControl() override;

    // Engine (car 0-3).
    void EngSndLoad(uint8_t car, long engineType);
    void EngSndStart(uint8_t car);
    void EngSndStop(uint8_t car);
    void EngSndEnd(uint8_t car);
    void EngAccelOn(uint8_t car);
    void EngAccelOff(uint8_t car);
    void EngShiftUp(uint8_t car);
    void EngShiftDown(uint8_t car);
    void EngSndCtrl(uint8_t car, long rpm);
    // The last computed value of layer 0-6 (0 outside): frequency in Hz, volume 0-5000.
    int getEngineFreq(int layer) const;
    int getMufflerFreq(int layer) const;
    int getEngineVol(int layer) const;
    int getMufflerVol(int layer) const;

    // Loops (slot 0-14, loop sound 0-14).
    bool LoopSndLoad(int slot, long loopSound);
    void LoopSndStart(int slot);
    void LoopSndStop(int slot);
    void LoopSndEnd(int slot);
    bool LoopSndStatus(int slot) const;
    void LoopSndCtrl(int slot, long frequency, long unused);

    // One-shots (id 0-79).
    void OneshotSndLoad();
    void OneshotSndEnd();
    void OneshotSndReq(long id, float pan);
    void OneshotSndStop(long id);
    void OneshotSndLooping(long id, bool on);
    bool OneshotSndStatus(long id) const;
    // The binding a request takes (0-23), or -1 when all are taken.
    int bind(long id);
    void unbind(int binding);
    void OneshotSndCtrl(long id, int unused);
    void checkOneshotEnd();
    int getBinding(int binding) const {
        return binding >= 0 && binding < kBindings ? m_bindings[binding] : -1;
    }

    // Others (slot 0-7, other sound 0-7).
    bool OtherSndLoad(int slot, long otherSound);
    void OtherSndStart(int slot);
    void OtherSndStop(int slot);
    void OtherSndEnd(int slot);
    bool OtherSndStatus(int slot) const;
    void OtherSndCtrl(int slot, long frequency, long unused);

    // Once per frame.
    void update();
    void ListenerCtrl();
    static float LimitVolume(float v);
    static long LimitFrequency(long f);

private:
    float loopGain(const stAudioSlot& slot, float baseVolume) const;
    float oneshotGain(long id) const;
    static float loopPitch(const stAudioSlot& slot, int32_t baseFrequency);
    void engineLayers(uint8_t car, long rpm, int first, int32_t* frequencies, int32_t* volumes, bool muffler);

    int32_t m_engineFreq[kEngineLayers];
    int32_t m_mufflerFreq[kEngineLayers];
    int32_t m_engineVol[kEngineLayers];
    int32_t m_mufflerVol[kEngineLayers];
    int32_t m_bindings[kBindings];
};

} // namespace nsAudio
