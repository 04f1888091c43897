#include "main/io/clKickback.h"

#include "main/io/clSerialZub.h"
#include "main/io/clSystemZub.h"
#include "main/io/zubjvio.h"

#include "engine/core/sys/kvTimer.h"

#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

long long defaultClock() {
    if (Zuz::Core::kvTimer::_GlobalTimer)
        return Zuz::Core::kvTimer::_GlobalTimer->getTimeAsLong();
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

void defaultFrameWait() {
    timespec t{0, 16666667L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

clKickback::tdClock g_clock = defaultClock;
clKickback::tdFrameWait g_frameWait = defaultFrameWait;

constexpr float kStep = 1.0f / 60.0f;
constexpr long long kWaitLimitNs = 61LL * 1000000000LL;

const char* const kErrorReplies[] = {"E02", "E03", "E04", "E05", "E07", "E08",
                                     "E10", "E11", "E12", "E13", "E14", "E20"};

} // namespace

void clKickback::setClock(tdClock clock) {
    g_clock = clock ? clock : defaultClock;
}
void clKickback::setFrameWait(tdFrameWait wait) {
    g_frameWait = wait ? wait : defaultFrameWait;
}

void clKickback::create() {
    if (sm_instance)
        return;
    auto* k = new clKickback;
    sm_instance = k;
    k->init(511);
    k->m_lamp_view = 0;
    k->m_lamp_intrude = 0;
    k->m_lamp_count = 0;
}

void clKickback::destroy() {
    clKickback* k = sm_instance;
    if (!k)
        return;
    delete k; // the destructor waits for the power-off
    sm_instance = nullptr;
}

clKickback::~clKickback() {
    if (!m_error && m_power_type != 0 && m_state != 1 && m_state != 4)
        waitOffPower();
    delete m_port;
    m_port = nullptr;
}

void clKickback::init(unsigned int center) {
    delete m_port;
    clSerialParam p;
    p.port = 1;
    p.baudCode = 0;
    p.dataBits = 8;
    p.reserved = 0;
    p.parity = 0;
    p.rtsCts = false;
    m_port = new clSerialZub(p);
    m_lamp_view = 0;
    m_lamp_intrude = 0;
    m_lamp_count = 0;
    m_trq_scale = 0.5f;
    m_power_type = 1;
    m_center = static_cast<std::int32_t>(center & 0x3FF);
    m_center_out = 511;
    m_center_offset = 0;
    m_changed = false;
    m_state = 1;
    m_out = 0;
    m_out_sent = 0;
    m_ready = true;
    m_position_seen = true;
    m_center_base = 511;
    m_spring = 0;
    m_viscosity = 0;
    m_reflect = 0;
    m_vib_amp = 0;
    m_vib_count = 0;
    m_vib_period = 0;
    m_pulse_amp = 0;
    m_pulse_count = 0;
    m_volume = 511;
    m_power = 0.0f;
    m_power_step = 0.0f;
    m_torque_only = true;
    std::memset(m_error_code, 0, sizeof m_error_code);
    m_error = false;
    m_query = false;
    sm_reply_count = 0;
    if (m_port->open())
        for (int i = 0; i < 60; ++i)
            g_frameWait();
}

void clKickback::settingsReset() {
    m_spring = 63;
    m_viscosity = 63;
    m_reflect = 0;
    m_changed = true;
    m_center_offset = 0;
    initEffect();
    m_center = sm_default_center & 0x3FF;
}

void clKickback::wake() {
    if (m_state != 0)
        m_state = 3;
    m_out |= 0x80;
    m_power_step = kStep;
    m_torque_only = false;
    m_ready = true;
    m_position_seen = false;
    settingsReset();
    std::printf("wake\n");
}

void clKickback::powerOffRequest() {
    m_power_step = -kStep;
    m_torque_only = false;
    settingsReset();
}

void clKickback::onPower() {
    wake();
}
void clKickback::offPower() {
    powerOffRequest();
}

bool clKickback::waitState(int wanted) {
    const long long start = g_clock();
    for (;;) {
        clSystemZub::exec();
        g_frameWait();
        if (m_state == wanted)
            return true;
        if (g_clock() - start > kWaitLimitNs) {
            m_state = 4;
            m_error = true;
            return false;
        }
    }
}

bool clKickback::waitOnPower() {
    if (m_power_type == 0)
        return true;
    if (m_state == 4 || m_error)
        return false;
    wake();
    return waitState(0);
}

bool clKickback::waitOffPower() {
    if (m_error)
        return false;
    if (m_power_type == 0)
        return true;
    if (m_state == 4)
        return false;
    if (m_state == 1)
        return true;
    powerOffRequest();
    return waitState(1);
}

void clKickback::onTrq(bool reset) {
    initEffect();
    m_spring = 63;
    m_viscosity = 63;
    m_reflect = 0;
    m_changed = true;
    m_center_offset = 0;
    m_torque_only = true;
    if (reset) {
        m_power = 0.0f;
        m_power_step = kStep;
    }
}

void clKickback::offTrq(bool reset) {
    initEffect();
    m_spring = 0;
    m_viscosity = 0;
    m_reflect = 0;
    m_changed = true;
    m_center_offset = 0;
    m_torque_only = true;
    if (reset) {
        m_power = 1.0f;
        m_power_step = -kStep;
    }
}

void clKickback::requestSelfCheck() {
    if (m_power_type == 0)
        return;
    m_check_phase = 0;
    m_check_count = 3600;
    wake();
}

int clKickback::waitSelfCheck() {
    if (m_power_type == 0)
        return 1;
    const int n = m_check_count;
    m_check_count = n - 1;
    if (n <= 0) {
        m_error = true;
        m_state = 4;
        return 2;
    }
    const int c = n - 1;
    if (m_check_phase == 0) {
        if (c % 60 == 1) {
            wake();
            return 0;
        }
        if (m_state != 0)
            return 0;
        m_check_phase = 1;
        m_check_count = 3600;
        powerOffRequest();
        return 0;
    }
    if (c % 60 == 0 && m_state == 0) {
        powerOffRequest();
        return 0;
    }
    return m_state == 1 ? 1 : 0;
}

bool clKickback::chkSelf() {
    if (m_power_type == 0)
        return true;
    if (m_state == 4)
        return false;
    auto phase = [&](int wanted, bool on) {
        for (int pass = 0; pass < 3600; ++pass) {
            if (pass % 60 == 0) {
                if (on)
                    wake();
                else if (m_state == 0)
                    powerOffRequest();
            }
            clSystemZub::exec();
            g_frameWait();
            if (m_state == wanted)
                return true;
        }
        m_state = 4;
        m_error = true;
        return false;
    };
    if (!phase(0, true))
        return false;
    return phase(1, false);
}

void clKickback::exec() {
    m_out = static_cast<std::uint8_t>((m_lamp_view != 0 && (m_lamp_count & 32) == 0) ? (m_out | 0x08)
                                                                                     : (m_out & ~0x08));
    m_out = static_cast<std::uint8_t>((m_lamp_intrude != 0 && (m_lamp_count & 32) == 0) ? (m_out | 0x04)
                                                                                        : (m_out & ~0x04));
    ++m_lamp_count;
    if (m_state == 4) {
        m_out &= static_cast<std::uint8_t>(~0x80);
        sendJVS();
        return;
    }
    if (m_error) {
        sendJVS();
        return;
    }
    if (m_position_seen)
        m_center_base = m_center_out;
    else
        m_center_out = m_center_base;
    m_position_seen = false;
    int target = m_center + m_center_offset;
    target = target < 0 ? 0 : (target > 1023 ? 1023 : target);
    int d = target - m_center_base;
    const int lo = static_cast<int>(m_power * -96.0f);
    const int hi = static_cast<int>(m_power * 96.0f);
    d = d < lo ? lo : (d > hi ? hi : d);
    if (m_state == 1)
        d = 0;
    m_center_out = m_center_base + d;
    sm_block[2] = static_cast<unsigned char>(m_center_out & 0xFF);
    sm_block[3] = static_cast<unsigned char>((m_center_out >> 8) & 0x3F);

    if (m_vib_count > 0 && m_vib_period >= 1) {
        --m_vib_count;
        if (m_vib_count % m_vib_period == 0)
            m_vib_amp = static_cast<std::int8_t>(-m_vib_amp);
        m_reflect = m_vib_amp;
        m_changed = true;
        m_pulse_count = 0;
        if (m_vib_count == 0)
            m_reflect = 0;
    } else if (m_pulse_count > 0) {
        --m_pulse_count;
        m_reflect = m_pulse_amp;
        m_changed = true;
        if (m_pulse_count == 0)
            m_reflect = 0;
    }

    if (m_state == 0) {
        m_power += m_power_step;
        if (m_power_step < 0.0f && m_power <= 0.0f && !m_torque_only) {
            m_out &= static_cast<std::uint8_t>(~0x80);
            m_state = 3;
        }
    } else if (m_state == 1) {
        m_out &= static_cast<std::uint8_t>(~0x80);
    }
    m_power = m_power < 0.0f ? 0.0f : (m_power > 1.0f ? 1.0f : m_power);

    sm_block[4] =
        static_cast<unsigned char>(static_cast<int>(m_power * static_cast<float>(m_spring) * m_trq_scale));
    sm_block[5] = 0;
    sm_block[6] = static_cast<unsigned char>(
        m_trq_scale > 0.0f ? static_cast<int>(static_cast<float>(m_viscosity) * m_power) : 0);
    sm_block[7] = 0;
    sm_block[8] = static_cast<unsigned char>(
        static_cast<signed char>(static_cast<int>(static_cast<float>(m_reflect) * m_power * m_trq_scale)));
    sm_block[9] = 0;
    manage();
}

void clKickback::manage() {
    sendJVS();
    send();
    if (m_power_type != 0 && m_state != 4)
        receive();
}

void clKickback::sendJVS() {
    if (m_state == 4 || m_power_type == 0)
        m_out &= static_cast<std::uint8_t>(~0x80);
    zubjvio[1].gout[0] = m_out;
    m_out_sent = m_out;
}

void clKickback::send() {
    if ((m_query || m_state == 0) && m_changed && m_ready) {
        if (m_port->send(sm_block, 10) < 0) {
            m_error = true;
            m_state = 4;
        } else {
            m_ready = false;
        }
    }
}

void clKickback::receive() {
    unsigned char in[3];
    const int n = m_port->receive(in, 3);
    if (n < 0) {
        m_state = 4;
        m_error = true;
        return;
    }
    for (int i = 0; i < n; ++i) {
        sm_reply[sm_reply_count++] = in[i];
        if (sm_reply_count < 3)
            continue;
        if (decordResultCode(sm_reply)) {
            m_ready = true;
            sm_reply_count = 0;
        } else {
            sm_reply[0] = sm_reply[1];
            sm_reply[1] = sm_reply[2];
            sm_reply_count = 2;
        }
    }
}

bool clKickback::decordResultCode(const unsigned char* r) {
    if (m_power_type == 0 && !m_query) {
        m_volume = 511;
        m_position_seen = true;
        return true;
    }
    if (r[0] == 'E') {
        const bool ok = r[1] == '0' && r[2] == '0';
        if (!ok) {
            m_error_code[0] = 'E';
            m_error_code[1] = static_cast<char>(r[1]);
            m_error_code[2] = static_cast<char>(r[2]);
            m_error_code[3] = 0;
        }
        if (ok) {
            m_state = 0;
            m_center_out = m_center_base = 511;
            m_position_seen = false;
            return true;
        }
        for (const char* e : kErrorReplies) {
            if (std::memcmp(e, r, 3) == 0) {
                m_state = 4;
                m_error = true;
                return true;
            }
        }
        return false;
    }
    if (r[0] == 'C' && r[1] == '0' && (r[2] == '1' || r[2] == '6')) {
        m_state = r[2] == '1' ? 0 : 1;
        m_center_out = m_center_base = 511;
        return true;
    }
    if (r[0] == 'H') {
        m_volume = r[1] * 256 + r[2];
        m_position_seen = true;
        return true;
    }
    return false;
}

void clKickback::setCenter(unsigned short c) {
    m_center = c & 0x3FF;
    m_changed = true;
}
void clKickback::setCenterOffset(int o) {
    m_center_offset = o;
    m_changed = true;
}
void clKickback::setSpring(unsigned char v) {
    m_spring = v;
    m_changed = true;
}
void clKickback::setViosity(unsigned char v) {
    m_viscosity = v;
    m_changed = true;
}
void clKickback::setReflect(char v) {
    m_reflect = static_cast<std::int8_t>(v);
    m_changed = true;
}
void clKickback::setVibrate(float amplitude, int count, int period) {
    m_vib_amp = static_cast<std::int8_t>(static_cast<int>(amplitude * 127.0f) & 0xFF);
    m_vib_count = count;
    m_vib_period = period;
}
void clKickback::setReflect(float amplitude, int count) {
    m_pulse_amp = static_cast<std::int8_t>(static_cast<int>(amplitude * 127.0f) & 0xFF);
    m_pulse_count = count;
}
void clKickback::initEffect() {
    m_vib_amp = 0;
    m_vib_count = 0;
    m_pulse_amp = 0;
    m_pulse_count = 0;
}
void clKickback::setTRQPowerType(int t) {
    t = t < 0 ? 0 : (t > 2 ? 2 : t);
    m_power_type = t;
    m_trq_scale = t == 0 ? 0.0f : (t == 1 ? 0.5f : 1.0f);
}

void clKickback::setLampView(int v) {
    if (v != m_lamp_view) {
        m_lamp_view = v;
        m_lamp_count = -2;
    }
}
void clKickback::setLampIntrude(int v) {
    if (v != m_lamp_intrude) {
        m_lamp_intrude = v;
        m_lamp_count = -2;
    }
}
void clKickback::setLamp(unsigned char bits) {
    if ((bits & 0x08) && m_lamp_view != 1) {
        m_lamp_view = 1;
        m_lamp_count = -2;
    }
    if ((bits & 0x04) && m_lamp_intrude != 1) {
        m_lamp_intrude = 1;
        m_lamp_count = -2;
    }
}
void clKickback::clrLamp(unsigned char bits) {
    if ((bits & 0x08) && m_lamp_view != 0) {
        m_lamp_view = 0;
        m_lamp_count = -2;
    }
    if ((bits & 0x04) && m_lamp_intrude != 0) {
        m_lamp_intrude = 0;
        m_lamp_count = -2;
    }
}
void clKickback::initLamp() {
    m_lamp_view = 0;
    m_lamp_intrude = 0;
    m_lamp_count = 0;
}

bool clKickback::getPCBError() {
    if (m_error_code[0] == 'E' && !(m_error_code[1] == '0' && m_error_code[2] == '0'))
        return true;
    return m_error;
}

const char* clKickback::getErrorString() {
    if (!m_error)
        return "";
    if (m_error_code[0] == 'E')
        return m_error_code;
    return "E20";
}

void clKickback::setupGOUT() {
    zubJvioTxPl(0, 0x14, 0xFE, kZubJvioPlForce);
}
