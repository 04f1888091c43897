#pragma once
// The player's controls as every screen and the race read them: a list of
// input devices, each turning one source (the cabinet's I/O board, a game
// pad, the development keyboard, or nothing) into one picture: a 32-bit word
// of buttons with its previous value, newly pressed and auto-repeat words,
// and eight analogue values. Device 0 is the driving controls.
//
// Button bits: 0x1 0x2 0x4 0x8 shift lever left, right, forward, back (cursor
// moves in menus), 0x10 gas pressed, 0x20 brake pressed, 0x40 VIEW CHANGE,
// 0x80 INTRUDE CHANGE, 0x100..0x8000 pad buttons, 0x10000 development coin,
// 0x20000 development signal, 0x20000000 TEST, 0x40000000 pad coin,
// 0x80000000 SERVICE.
#include "engine/display/kvEventProducer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Zuz::Display {
class kvDefaultInterfaceManager;
} // namespace Zuz::Display

enum tdInputDeviceType : int32_t {
    INPUT_DEVICE_NULL = 0,
    INPUT_DEVICE_KEYBORD = 1,
    INPUT_DEVICE_PAD = 2,
    INPUT_DEVICE_JAMMA = 3,
    INPUT_DEVICE_BOTH = 4,
};

class clInputDevice {
public:
    explicit clInputDevice(tdInputDeviceType type = INPUT_DEVICE_NULL) : m_type(type) {}
    virtual ~clInputDevice() = default;

    virtual void handleEvents() {}
    virtual void keyDown(Zuz::Display::kvKey::KEY_VALUES) {}
    virtual void keyUp(Zuz::Display::kvKey::KEY_VALUES) {}
    virtual void joyButtonDown(Zuz::Display::kvController*, Zuz::Display::kvController::BUTTONS) {}
    virtual void joyButtonUp(Zuz::Display::kvController*, Zuz::Display::kvController::BUTTONS) {}
    virtual void joyStick(Zuz::Display::kvController*, unsigned short, float, float) {}
    virtual void joyButtonPressure(Zuz::Display::kvController*, Zuz::Display::kvController::BUTTONS, float) {}

    // 1 when a device was added, else 0. The first call sets up the engine's input managers.
    static int create(Zuz::Display::kvWindow* window, tdInputDeviceType type);
    static void update();
    static void destroy();
    static clInputDevice* getInstance(int index);
    static int getCount();
    static int getType(int index);
    static int getTypeCount(tdInputDeviceType type);
    // Controllers the controller manager found (0 without one).
    static int controllerCount();
    static int getIndex(tdInputDeviceType type, int n);
    static clInputDevice* getInstanceOfType(tdInputDeviceType type, int n);

    static void callbackKeyDownFunc(Zuz::Display::kvWindow*, Zuz::Display::kvKey::KEY_VALUES key);
    static void callbackKeyUpFunc(Zuz::Display::kvWindow*, Zuz::Display::kvKey::KEY_VALUES key);
    static void callbackJoyFunc(Zuz::Display::kvWindow*, Zuz::Display::kvController* c, unsigned short stick,
                                float x, float y);
    static void callbackJoyButtonDownFunc(Zuz::Display::kvWindow*, Zuz::Display::kvController* c,
                                          Zuz::Display::kvController::BUTTONS b);
    static void callbackJoyButtonUpFunc(Zuz::Display::kvWindow*, Zuz::Display::kvController* c,
                                        Zuz::Display::kvController::BUTTONS b);
    static void callbackJoyButtonPressure(Zuz::Display::kvWindow*, Zuz::Display::kvController* c,
                                          Zuz::Display::kvController::BUTTONS b, float v);

    tdInputDeviceType m_type;
    uint32_t m_sw = 0;
    uint32_t m_sw_old = 0;
    uint32_t m_trg = 0;
    uint32_t m_rep = 0;
    int32_t m_rep_count = 30;
    uint32_t m_rep_mask = 0xF;
    float m_axis[8] = {};

    static std::vector<std::unique_ptr<clInputDevice>> sm_device_list;
    static Zuz::Display::kvWindow* sm_wnd;
    static Zuz::Display::kvDefaultInterfaceManager* sm_im;
    static Zuz::Display::kvControllerManager* sm_cm;
};

class clInputDeviceNull : public clInputDevice {
public:
    clInputDeviceNull();
    ~clInputDeviceNull() override;
};

class clInputDeviceKeybord : public clInputDevice {
public:
    clInputDeviceKeybord();
    ~clInputDeviceKeybord() override;
    void handleEvents() override {}
    void keyDown(Zuz::Display::kvKey::KEY_VALUES key) override;
    void keyUp(Zuz::Display::kvKey::KEY_VALUES key) override;
};

// The cabinet's controls through the I/O board's public record of node 1.
class clInputDeviceJamma : public clInputDevice {
public:
    clInputDeviceJamma();
    ~clInputDeviceJamma() override;
    void handleEvents() override;
    void joyButtonDown(Zuz::Display::kvController*, Zuz::Display::kvController::BUTTONS) override {}
    void joyButtonUp(Zuz::Display::kvController*, Zuz::Display::kvController::BUTTONS) override {}
    void joyStick(Zuz::Display::kvController*, unsigned short, float, float) override {}
    static bool checkUse();

    // Calibration: offsets and spans of the steering, gas and brake readings.
    static inline int m_center = 31100;
    static inline int m_w = 24576;
    static inline int m_right_pedal_std = 35000;
    static inline int m_right_pedal_w = 20480;
    static inline int m_left_pedal_std = 29000;
    static inline int m_left_pedal_w = 20480;
};

class clInputDevicePad : public clInputDevice {
public:
    explicit clInputDevicePad(unsigned int id = 0);
    ~clInputDevicePad() override;
    void handleEvents() override;
    void joyButtonDown(Zuz::Display::kvController* c, Zuz::Display::kvController::BUTTONS b) override;
    void joyButtonUp(Zuz::Display::kvController* c, Zuz::Display::kvController::BUTTONS b) override;
    void joyStick(Zuz::Display::kvController* c, unsigned short stick, float x, float y) override;
    void joyButtonPressure(Zuz::Display::kvController* c, Zuz::Display::kvController::BUTTONS b,
                           float v) override;

    // Whether the program runs in debug mode (started without arguments); the
    // application sets it at start. The pad's development combinations need it.
    static inline bool (*sm_isDebug)() = nullptr;

    uint32_t m_id;
    float m_stick[2][2] = {};
    float m_pressure[32] = {};
    float m_pov_x = 0.0f;
    float m_pov_y = 0.0f;
    bool m_pov_seen = false;
};

// The cabinet device and the first pad merged into one.
class clInputDeviceBoth : public clInputDevice {
public:
    clInputDeviceBoth() : clInputDevice(INPUT_DEVICE_BOTH) {}
    void handleEvents() override;
    void both(clInputDevice* source);

    clInputDevice* m_jamma = nullptr;
    clInputDevice* m_pad = nullptr;
};
