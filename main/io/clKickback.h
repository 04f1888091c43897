#pragma once
// The steering wheel's force-feedback and lamp board. It hangs on its own
// serial line (9600 baud, 8N1) and takes 10-byte command blocks: a centre
// position and three forces; it answers each block with three characters
// (C01 running, C06 off, E<nn> an error, H and two bytes the wheel position).
// The motor power and the two button lamps are bits of the JVS board's first
// general output byte, which this class owns.
//
// exec() runs once per JVS tick on the main thread. Power ramps over 60
// updates; every force is scaled by the power level.
#include "main/io/clSerialInterface.h"

#include <cstdint>

class clKickback {
public:
    static void create();
    static clKickback* getInstance() { return sm_instance; }
    static void destroy();

    ~clKickback();
    clKickback(const clKickback&) = delete;
    clKickback& operator=(const clKickback&) = delete;

    void init(unsigned int center);
    void onPower();
    void offPower();
    bool waitOnPower();
    bool waitOffPower();
    void onTrq(bool reset);
    void offTrq(bool reset);
    void requestSelfCheck();
    int waitSelfCheck();
    bool chkSelf();
    void exec();

    void setCenter(unsigned short c);
    void setCenterOffset(int o);
    void setSpring(unsigned char v);
    void setViosity(unsigned char v);
    void setReflect(char v);
    void setVibrate(float amplitude, int count, int period);
    void setReflect(float amplitude, int count);
    void initEffect();
    void requestTrans() { m_changed = true; }
    void setTRQPowerType(int t);
    int getTRQPowerType() const { return m_power_type; }
    float getTRQScale() const { return m_trq_scale; }
    int getVolume() const { return m_volume; }
    static void setDefaultCenter(unsigned short c) { sm_default_center = c; }

    void setLampView(int v);
    void setLampIntrude(int v);
    void setLamp(unsigned char bits);
    void clrLamp(unsigned char bits);
    void initLamp();
    int getLampView() const { return m_lamp_view; }
    int getLampIntrude() const { return m_lamp_intrude; }

    bool chkStatus(int s) const { return m_state == s; }
    bool getPCBError();
    const char* getErrorString();

    void sendJVS();
    void send();
    void receive();
    void manage();
    bool decordResultCode(const unsigned char* reply);
    void setupGOUT();

    // Where the blocking waits read the time (nanoseconds); the engine's
    // global timer when it runs, else the monotonic clock. Tests set their own.
    using tdClock = long long (*)();
    static void setClock(tdClock clock);
    // What the blocking waits do between two service steps (a 1/60 s wait by
    // default); tests set their own.
    using tdFrameWait = void (*)();
    static void setFrameWait(tdFrameWait wait);

    static inline clKickback* sm_instance = nullptr;
    static inline int sm_default_center = 511;

    clSerialInterface* m_port = nullptr;
    std::int32_t m_lamp_view = 0;
    std::int32_t m_lamp_intrude = 0;
    std::int32_t m_lamp_count = 0;
    float m_trq_scale = 0.5f;
    std::int32_t m_power_type = 1;
    std::int32_t m_center = 0;
    std::int32_t m_center_out = 511;
    std::int32_t m_center_offset = 0;
    bool m_changed = false;
    std::int32_t m_state = 1;
    std::uint8_t m_out = 0;
    std::uint8_t m_out_sent = 0;
    bool m_ready = true;
    bool m_position_seen = true;
    std::int32_t m_center_base = 511;
    std::uint8_t m_spring = 0;
    std::uint8_t m_viscosity = 0;
    std::int8_t m_reflect = 0;
    std::int8_t m_vib_amp = 0;
    std::int32_t m_vib_count = 0;
    std::int32_t m_vib_period = 0;
    std::int8_t m_pulse_amp = 0;
    std::int32_t m_pulse_count = 0;
    std::int32_t m_volume = 511;
    float m_power = 0.0f;
    float m_power_step = 0.0f;
    bool m_torque_only = true;
    std::int32_t m_check_phase = 0;
    std::int32_t m_check_count = 0;
    char m_error_code[4] = {};
    bool m_error = false;
    bool m_query = false;

    // The command block and the reply being collected.
    static inline unsigned char sm_block[10] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    static inline unsigned char sm_reply[3] = {};
    static inline int sm_reply_count = 0;

private:
    clKickback() = default;
    void wake();
    void settingsReset();
    void powerOffRequest();
    bool waitState(int wanted);
};
