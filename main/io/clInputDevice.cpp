#include "main/io/clInputDevice.h"

#include "main/io/clSystemZub.h"
#include "main/io/zubjvio.h"
#include "main/race/runner/CMapRunner.h"

#include "engine/display/kvDisplayLibrary.h"
#include "engine/display/kvInterfaceManager.h"

#include <cstdint>
#include <cstdio>

using Zuz::Display::kvController;
using Zuz::Display::kvKey;

std::vector<std::unique_ptr<clInputDevice>> clInputDevice::sm_device_list;
Zuz::Display::kvWindow* clInputDevice::sm_wnd = nullptr;
Zuz::Display::kvDefaultInterfaceManager* clInputDevice::sm_im = nullptr;
Zuz::Display::kvControllerManager* clInputDevice::sm_cm = nullptr;

namespace {

// The course inspection mode of the simulation reads device 0 through this.
Vorq::SMapRunnerControls ReadMapRunnerControls() {
    Vorq::SMapRunnerControls c;
    if (const clInputDevice* d = clInputDevice::getInstance(0)) {
        c.nHeld = d->m_sw;
        c.nPressed = d->m_trg;
        c.fSteer = d->m_axis[0];
        c.fStick = d->m_axis[1];
        c.fAccel = d->m_axis[4];
        c.fBrake = d->m_axis[5];
    }
    return c;
}

[[maybe_unused]] const bool kMapRunnerReadsDevice0 =
    (Vorq::CMapRunner::pReadControls = &ReadMapRunnerControls, true);

const char* const kNames[] = {"NULL", "KEYBORD", "PAD", "JAMMA", "BOTH"};

// Pad buttons by the engine's button number; directions come as the third stick.
const std::uint32_t kPadButtons[32] = {0x100,  0x8000, 0x1000, 0x200, 0,    0, 0, 0, 0x800, 0x4000, 0x400,
                                       0x2000, 0x20,   0x10,   0x40,  0x80, 0, 0, 0, 0,     0,      0,
                                       0,      0,      0,      0,     0,    0, 0, 0, 0,     0};

std::uint32_t keyboardBit(kvKey::KEY_VALUES key) {
    switch (key) {
    case kvKey::LEFT_ARROW:
        return 0x1;
    case kvKey::RIGHT_ARROW:
        return 0x2;
    case kvKey::UP_ARROW:
        return 0x4;
    case kvKey::DOWN_ARROW:
        return 0x8;
    case kvKey::A:
        return 0x10;
    case kvKey::B:
        return 0x20;
    case kvKey::C:
        return 0x40;
    case kvKey::D:
        return 0x80;
    case kvKey::Q:
        return 0x10000;
    case kvKey::S:
        return 0x20000;
    default:
        return 0;
    }
}

float clampf(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

void setBit(std::uint32_t& w, std::uint32_t bit, bool on) {
    w = on ? (w | bit) : (w & ~bit);
}

} // namespace

int clInputDevice::create(Zuz::Display::kvWindow* window, tdInputDeviceType type) {
    if (static_cast<std::uint32_t>(type) > 4u) {
        std::printf("clInputDevice::create( 0x%X,  UNKNOWN )\n",
                    static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(window)));
        return 0;
    }
    std::printf("clInputDevice::create( 0x%X,  %s )\n",
                static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(window)), kNames[type]);
    if (!sm_im) { // first call (the managers are what is held; a headless run has an offscreen window)
        std::printf("  Initialize Manager\n");
        Zuz::libKVDisplay_arkRegister();
        sm_wnd = window;
        sm_im = static_cast<Zuz::Display::kvDefaultInterfaceManager*>(
            Zuz::Display::kvInterfaceManager::_instantiateFromPool(nullptr));
        sm_cm = static_cast<Zuz::Display::kvControllerManager*>(
            Zuz::Display::kvControllerManager::_instantiateFromPool(nullptr));
        if (sm_cm)
            sm_cm->initializeControllers(window);
        const int n = controllerCount();
        std::printf("    ManagedControllerCount : %d\n", n);
        for (int i = 0; i < n; ++i) {
            kvController* c = sm_cm->_controllers->get(i);
            std::printf("    controller %d(%p)\n", i + 1, static_cast<void*>(c));
            std::printf("      ID              : %d\n", c->getId());
            std::printf("      ConnectionState : %d\n", c->getConnectionState() ? 1 : 0);
            std::printf("      JoystickCount   : %d\n", c->getJoystickCount());
            std::printf("      ButtonCount     : %d\n", c->getButtonCount());
        }
        if (sm_im) {
            if (window)
                sm_im->addEventProducer(window);
            if (sm_cm)
                sm_im->addEventProducer(sm_cm);
            sm_im->_keyDownFunction = callbackKeyDownFunc;
            sm_im->_keyUpFunction = callbackKeyUpFunc;
            sm_im->_controllerJoystickMotionFunction = callbackJoyFunc;
            sm_im->_controllerButtonDownFunction = callbackJoyButtonDownFunc;
            sm_im->_controllerButtonUpFunction = callbackJoyButtonUpFunc;
            sm_im->_controllerButtonPressureFunction = callbackJoyButtonPressure;
        }
    }
    if (type != INPUT_DEVICE_PAD && getTypeCount(type) > 0)
        return 0;
    std::unique_ptr<clInputDevice> d;
    switch (type) {
    case INPUT_DEVICE_NULL:
        d = std::make_unique<clInputDeviceNull>();
        break;
    case INPUT_DEVICE_KEYBORD:
        d = std::make_unique<clInputDeviceKeybord>();
        break;
    case INPUT_DEVICE_JAMMA:
        if (!clInputDeviceJamma::checkUse())
            return 0;
        d = std::make_unique<clInputDeviceJamma>();
        break;
    case INPUT_DEVICE_BOTH:
        d = std::make_unique<clInputDeviceBoth>();
        break;
    case INPUT_DEVICE_PAD: {
        const int k = getTypeCount(INPUT_DEVICE_PAD);
        if (k >= controllerCount())
            return 0;
        d = std::make_unique<clInputDevicePad>(sm_cm->_controllers->get(k)->getId());
        break;
    }
    }
    sm_device_list.push_back(std::move(d));
    return 1;
}

void clInputDevice::update() {
    for (auto& d : sm_device_list) {
        d->m_sw_old = d->m_sw;
        if (d->m_type == INPUT_DEVICE_KEYBORD)
            d->m_sw = 0;
    }
    if (sm_im)
        sm_im->handleEvents();
    for (auto& d : sm_device_list) {
        d->handleEvents();
        d->m_trg = d->m_sw & ~d->m_sw_old;
        d->m_rep = d->m_trg;
        if ((d->m_sw & d->m_rep_mask) == (d->m_sw_old & d->m_rep_mask)) {
            if (--d->m_rep_count == 0) {
                d->m_rep |= d->m_sw & d->m_rep_mask;
                d->m_rep_count = 8;
            }
        } else {
            d->m_rep_count = 30;
        }
    }
}

void clInputDevice::destroy() {
    while (!sm_device_list.empty())
        sm_device_list.erase(sm_device_list.begin());
    if (sm_im)
        sm_im->removeAllEventProducers();
    if (sm_im)
        sm_im->release();
    if (sm_cm)
        sm_cm->release();
    sm_im = nullptr;
    sm_cm = nullptr;
    sm_wnd = nullptr;
}

int clInputDevice::controllerCount() {
    return sm_cm && sm_cm->_controllers ? sm_cm->_controllers->getCount() : 0;
}

clInputDevice* clInputDevice::getInstance(int index) {
    if (index < 0 || index >= getCount())
        return nullptr;
    return sm_device_list[static_cast<size_t>(index)].get();
}

int clInputDevice::getCount() {
    return static_cast<int>(sm_device_list.size());
}

int clInputDevice::getType(int index) {
    const clInputDevice* d = getInstance(index);
    return d ? d->m_type : -1;
}

int clInputDevice::getTypeCount(tdInputDeviceType type) {
    int n = 0;
    for (auto& d : sm_device_list)
        n += d->m_type == type ? 1 : 0;
    return n;
}

int clInputDevice::getIndex(tdInputDeviceType type, int n) {
    for (int i = 0; i < getCount(); ++i)
        if (sm_device_list[static_cast<size_t>(i)]->m_type == type && n-- == 0)
            return i;
    return -1;
}

clInputDevice* clInputDevice::getInstanceOfType(tdInputDeviceType type, int n) {
    return getInstance(getIndex(type, n));
}

void clInputDevice::callbackKeyDownFunc(Zuz::Display::kvWindow*, kvKey::KEY_VALUES key) {
    if (key == kvKey::Q && !sm_device_list.empty())
        sm_device_list.front()->m_sw |= 0x10000;
    for (auto& d : sm_device_list)
        d->keyDown(key);
}
void clInputDevice::callbackKeyUpFunc(Zuz::Display::kvWindow*, kvKey::KEY_VALUES key) {
    for (auto& d : sm_device_list)
        d->keyUp(key);
}
void clInputDevice::callbackJoyFunc(Zuz::Display::kvWindow*, kvController* c, unsigned short stick, float x,
                                    float y) {
    for (auto& d : sm_device_list)
        d->joyStick(c, stick, x, y);
}
void clInputDevice::callbackJoyButtonDownFunc(Zuz::Display::kvWindow*, kvController* c,
                                              kvController::BUTTONS b) {
    for (auto& d : sm_device_list)
        d->joyButtonDown(c, b);
}
void clInputDevice::callbackJoyButtonUpFunc(Zuz::Display::kvWindow*, kvController* c,
                                            kvController::BUTTONS b) {
    for (auto& d : sm_device_list)
        d->joyButtonUp(c, b);
}
void clInputDevice::callbackJoyButtonPressure(Zuz::Display::kvWindow*, kvController* c,
                                              kvController::BUTTONS b, float v) {
    for (auto& d : sm_device_list)
        d->joyButtonPressure(c, b, v);
}

// --- null and keyboard

clInputDeviceNull::clInputDeviceNull() : clInputDevice(INPUT_DEVICE_NULL) {
    std::printf("clInputDeviceNull()\n");
}
clInputDeviceNull::~clInputDeviceNull() {
    std::printf("~clInputDeviceNull()\n");
}

clInputDeviceKeybord::clInputDeviceKeybord() : clInputDevice(INPUT_DEVICE_KEYBORD) {
    std::printf("clInputDeviceKeybord()\n");
}
clInputDeviceKeybord::~clInputDeviceKeybord() {
    std::printf("~clInputDeviceKeybord()\n");
}
void clInputDeviceKeybord::keyDown(kvKey::KEY_VALUES key) {
    std::printf("_[%d]\n", static_cast<int>(key));
    m_sw |= keyboardBit(key);
}
void clInputDeviceKeybord::keyUp(kvKey::KEY_VALUES key) {
    std::printf("^[%d]\n", static_cast<int>(key));
}

// --- cabinet controls

clInputDeviceJamma::clInputDeviceJamma() : clInputDevice(INPUT_DEVICE_JAMMA) {
    std::printf("clInputDeviceJamma()\n");
}
clInputDeviceJamma::~clInputDeviceJamma() {
    std::printf("~clInputDeviceJamma()\n");
}

bool clInputDeviceJamma::checkUse() {
    return clSystemZub::sm_jamma_flag;
}

void clInputDeviceJamma::handleEvents() {
    if (!checkUse()) {
        std::printf("*** error clInputDeviceJamma is clSystemZub::init( true ) // jamma request used. ***\n");
        return;
    }
    const stZubJvioPublic& r = zubjvio[1];
    const std::uint8_t testsw = r.testsw;
    const std::uint16_t sw = r.sw[0][0];
    const float steer =
        static_cast<float>(static_cast<int>(r.analogue_in[0]) - m_center) / static_cast<float>(m_w);
    const float gas = static_cast<float>(static_cast<int>(r.analogue_in[1]) - m_right_pedal_std) /
                      static_cast<float>(m_right_pedal_w);
    const float brake = static_cast<float>(static_cast<int>(r.analogue_in[2]) - m_left_pedal_std) /
                        static_cast<float>(m_left_pedal_w);
    m_axis[1] = 0.0f;
    m_axis[0] = clampf(steer, -1.0f, 1.0f);
    m_axis[4] = clampf(gas, 0.0f, 1.0f);
    m_axis[5] = clampf(brake, 0.0f, 1.0f);
    setBit(m_sw, 0x80, sw & 0x0001);
    setBit(m_sw, 0x40, sw & 0x0002);
    setBit(m_sw, 0x01, sw & 0x0020);
    setBit(m_sw, 0x02, sw & 0x0010);
    setBit(m_sw, 0x04, sw & 0x0080);
    setBit(m_sw, 0x08, sw & 0x0040);
    setBit(m_sw, 0x80000000u, sw & 0x4000);
    setBit(m_sw, 0x20000000u, (testsw & 0x80) || (sw & 0x8000));
    setBit(m_sw, 0x10, m_axis[4] > 0.6f);
    setBit(m_sw, 0x20, m_axis[5] > 0.6f);
}

// --- game pad

clInputDevicePad::clInputDevicePad(unsigned int id) : clInputDevice(INPUT_DEVICE_PAD), m_id(id) {
    std::printf("clInputDevicePad()\n");
}
clInputDevicePad::~clInputDevicePad() {
    std::printf("~clInputDevicePad()\n");
}

void clInputDevicePad::joyButtonDown(kvController* c, kvController::BUTTONS b) {
    if (!c || c->getId() != m_id || static_cast<unsigned>(b) > 31u)
        return;
    m_sw |= kPadButtons[b];
}
void clInputDevicePad::joyButtonUp(kvController* c, kvController::BUTTONS b) {
    if (!c || c->getId() != m_id || static_cast<unsigned>(b) > 31u)
        return;
    m_sw &= ~kPadButtons[b];
}
void clInputDevicePad::joyStick(kvController* c, unsigned short stick, float x, float y) {
    if (!c || c->getId() != m_id)
        return;
    if (stick < 2) {
        m_stick[stick][0] = x;
        m_stick[stick][1] = y;
        return;
    }
    if (y == 1.0f && !m_pov_seen) {
        m_pov_seen = true;
        return;
    }
    m_pov_y = y;
    m_pov_x = x;
    m_pov_seen = true;
}
void clInputDevicePad::joyButtonPressure(kvController* c, kvController::BUTTONS b, float v) {
    if (!c || c->getId() != m_id || static_cast<unsigned>(b) > 31u)
        return;
    std::printf("PAD%d : Joy [%d, %f]\n", m_id, static_cast<int>(b), static_cast<double>(v));
    m_pressure[b] = v;
}

void clInputDevicePad::handleEvents() {
    setBit(m_sw, 0x01, m_pov_x < -0.4f);
    setBit(m_sw, 0x02, m_pov_x > 0.4f);
    setBit(m_sw, 0x08, m_pov_y < -0.4f);
    setBit(m_sw, 0x04, m_pov_y > 0.4f);
    m_axis[0] = m_stick[0][0];
    m_axis[1] = m_stick[0][1];
    m_axis[2] = m_stick[1][0];
    m_axis[3] = m_stick[1][1];
    const std::uint32_t bits[4] = {0x10, 0x20, 0x40, 0x80};
    for (int i = 0; i < 4; ++i) {
        float& v = m_axis[4 + i];
        v = (m_sw & bits[i]) ? (v + 1.0f < 1.0f ? v + 1.0f : 1.0f) : (v - 1.0f > 0.0f ? v - 1.0f : 0.0f);
    }
    m_sw &= ~(0x10000u | 0x20000u | 0x20000000u | 0x40000000u | 0x80000000u);
    if (sm_isDebug && sm_isDebug()) {
        if (m_sw & 0x800) {
            if (m_sw & 0x4000)
                m_sw |= 0x20000000u;
            if (m_sw & 0x2000)
                m_sw |= 0x80000000u;
            if (m_sw & 0x400)
                m_sw |= 0x40000000u;
            if ((m_sw & 0x200) && (m_trg & 0x100))
                m_sw |= 0x10000u;
        } else if (m_sw & 0x4000) {
            m_sw |= 0x20000u;
        }
    }
}

// --- combined device

void clInputDeviceBoth::handleEvents() {
    m_sw = 0;
    for (float& a : m_axis)
        a = 0.0f;
    if (!m_jamma)
        m_jamma = getInstanceOfType(INPUT_DEVICE_JAMMA, 0);
    if (!m_pad)
        m_pad = getInstanceOfType(INPUT_DEVICE_PAD, 0);
    both(m_jamma);
    both(m_pad);
}

void clInputDeviceBoth::both(clInputDevice* s) {
    if (!s)
        return;
    m_sw |= s->m_sw;
    for (int i = 0; i < 4; ++i)
        m_axis[i] = clampf(m_axis[i] + s->m_axis[i], -1.0f, 1.0f);
    for (int i = 4; i < 8; ++i)
        m_axis[i] = clampf(m_axis[i] + s->m_axis[i], 0.0f, 1.0f);
}
