#pragma once

// The display library's objects: event producers (the window and its input
// devices) and the interface manager they report to. Once per
// handleEvents the manager asks each producer what happened since the last
// call; producers report by calling the manager's handler of each event.

#include <cstdint>

#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/utils/kvStacks.h"

namespace Zuz::Gfx {
class kvVisualContext;
}

namespace Zuz::Display {

class kvInterfaceManager;
class kvWindow;
class kvMouse;
class kvController;

// Per-device counts and times of event handling. Declared for tools that
// show them; nothing records them yet.
// clang-format off
#define KV_DISPLAY_STATISTIC_LIST(X)                                                                            \
    X(HANDLE_EVENTS_COUNT) X(HANDLE_EVENTS_TIME) X(MOUSE_COUNT) X(MOUSE_TIME) X(KEYBOARD_COUNT)                 \
    X(KEYBOARD_TIME) X(WINDOW_COUNT) X(WINDOW_TIME) X(CONTROLLER_COUNT) X(CONTROLLER_TIME) X(CONTROLLER0_COUNT) \
    X(CONTROLLER0_TIME) X(CONTROLLER1_COUNT) X(CONTROLLER1_TIME) X(CONTROLLER2_COUNT) X(CONTROLLER2_TIME)       \
    X(CONTROLLER3_COUNT) X(CONTROLLER3_TIME) X(CONTROLLER4_COUNT) X(CONTROLLER4_TIME) X(CONTROLLER5_COUNT)      \
    X(CONTROLLER5_TIME) X(CONTROLLER6_COUNT) X(CONTROLLER6_TIME) X(CONTROLLER7_COUNT) X(CONTROLLER7_TIME)       \
    X(MAX_COUNT)
// clang-format on
#define KV_DISPLAY_STATISTIC_MEMBER(name) KV_DISPLAY_STATISTIC_##name,
enum KV_DISPLAY_STATISTIC : int32_t { KV_DISPLAY_STATISTIC_LIST(KV_DISPLAY_STATISTIC_MEMBER) };
#undef KV_DISPLAY_STATISTIC_MEMBER
Core::kvMetaEnum* getKV_DISPLAY_STATISTICMetaEnum();

class kvEventProducer : public Core::kvObject {
    KV_DECLARE_CLASS(kvEventProducer)

public:
    virtual void getEvents(kvInterfaceManager* manager) = 0;
};

KV_OBJECT_LIST_CLASS(kvEventProducerList, kvEventProducer)

class kvWindow : public kvEventProducer {
    KV_DECLARE_CLASS(kvWindow)

public:
    enum DEVICE : int32_t { MOUSE = 0, KEYBOARD = 1 };
    static Core::kvMetaEnum* getDEVICEMetaEnum();

    void getEvents(kvInterfaceManager* manager) override = 0;
    virtual bool open(const char* title, int width, int height) = 0;
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual void setTitle(const char* text) = 0;
    virtual const char* getTitle() const = 0;
    virtual void setPosition(int x, int y, bool) = 0;
    virtual void getPosition(int* x, int* y) const = 0;
    virtual void setSize(int width, int height, bool) = 0;
    virtual void getSize(int* width, int* height) const = 0;
    virtual void getScreenSize(int* width, int* height) const = 0;
    virtual bool setVideoMode(bool fullScreen, int width, int height, int bitsPerPixel) = 0;
    virtual void getVideoMode(bool* fullScreen, int* width, int* height, int* bitsPerPixel) const = 0;
    virtual void setFullScreenState(bool on) = 0;
    virtual bool getFullScreenState() const = 0;
    virtual Gfx::kvVisualContext* getVisualContext() const = 0;
    virtual bool setVisualContext(Gfx::kvVisualContext* context) = 0;
    virtual int setDeviceState(DEVICE device, bool on) = 0;
    virtual bool getDeviceState(DEVICE device) const = 0;
    virtual bool isAttached(DEVICE device) const = 0;
    virtual bool isOpen() const = 0;

    static void userRegister();
};

KV_OBJECT_LIST_CLASS(kvWindowList, kvWindow)

class kvWindowStack : public Utils::kvNonRefCountedObjectStack {
    KV_DECLARE_CLASS(kvWindowStack)
};

class kvMouse : public kvEventProducer {
    KV_DECLARE_CLASS(kvMouse)

public:
    enum MOUSE_BUTTON : int32_t { LEFT_BUTTON = 0, RIGHT_BUTTON = 1, MIDDLE_BUTTON = 2 };
    static Core::kvMetaEnum* getMOUSE_BUTTONMetaEnum();

    void getEvents(kvInterfaceManager*) override {}

    bool _buttonDown[3] = {false, false, false};
    int16_t _positionX = 0;
    int16_t _positionY = 0;
    kvWindow* _attachedWindow = nullptr;
    bool _isNormal = false;
    float _normalizedX = 0.0f;
    float _normalizedY = 0.0f;
    KV_FIELD_HANDLES(_buttonDown, _positionX, _positionY, _attachedWindow, _isNormal, _normalizedX,
                     _normalizedY)
};

class kvKey : public Core::kvObject {
    KV_DECLARE_CLASS(kvKey)

public:
// clang-format off
#define KV_KEY_VALUE_LIST(X)                                                                                    \
    X(UNKNOWN, 0) X(BACKSPACE, 8) X(TAB, 9) X(RETURN, 13) X(CAPS_LOCK, 20) X(ESCAPE, 27) X(SPACE, 32)           \
    X(APOSTROPHE, 39) X(TILDE, 96) X(COMMA, 44) X(MINUS, 45) X(DECIMAL, 46) X(SLASH, 47) X(SEMICOLON, 59)       \
    X(EQUAL, 61) X(LEFT_BRACKET, 91) X(BACKSLASH, 92) X(RIGHT_BRACKET, 93) X(KEYBOARD_0, 48) X(KEYBOARD_1, 49) \
    X(KEYBOARD_2, 50) X(KEYBOARD_3, 51) X(KEYBOARD_4, 52) X(KEYBOARD_5, 53) X(KEYBOARD_6, 54)                  \
    X(KEYBOARD_7, 55) X(KEYBOARD_8, 56) X(KEYBOARD_9, 57) X(A, 65) X(B, 66) X(C, 67) X(D, 68) X(E, 69)         \
    X(F, 70) X(G, 71) X(H, 72) X(I, 73) X(J, 74) X(K, 75) X(L, 76) X(M, 77) X(N, 78) X(O, 79) X(P, 80)         \
    X(Q, 81) X(R, 82) X(S, 83) X(T, 84) X(U, 85) X(V, 86) X(W, 87) X(X, 88) X(Y, 89) X(Z, 90)                  \
    X(LEFT_ARROW, 128) X(UP_ARROW, 129) X(RIGHT_ARROW, 130) X(DOWN_ARROW, 131) X(INSERT, 132)                  \
    X(DELETE_KEY, 133) X(HOME, 134) X(END, 135) X(PAGE_UP, 136) X(PAGE_DOWN, 137) X(KEYPAD_0, 144)             \
    X(KEYPAD_1, 145) X(KEYPAD_2, 146) X(KEYPAD_3, 147) X(KEYPAD_4, 148) X(KEYPAD_5, 149) X(KEYPAD_6, 150)      \
    X(KEYPAD_7, 151) X(KEYPAD_8, 152) X(KEYPAD_9, 153) X(KEYPAD_DECIMAL, 154) X(KEYPAD_ENTER, 155)             \
    X(KEYPAD_ADD, 156) X(KEYPAD_SUBTRACT, 157) X(KEYPAD_MULTIPLY, 158) X(KEYPAD_DIVIDE, 159) X(F1, 172)        \
    X(F2, 173) X(F3, 174) X(F4, 175) X(F5, 176) X(F6, 177) X(F7, 178) X(F8, 179) X(F9, 180) X(F10, 181)        \
    X(F11, 182) X(F12, 183) X(NUM_LOCK, 184) X(PRINT_SCREEN, 185) X(SCROLL_LOCK, 186) X(BREAK, 187)           \
    X(LEFT_ALT, 200) X(RIGHT_ALT, 201) X(LEFT_SHIFT, 202) X(RIGHT_SHIFT, 203) X(LEFT_CTRL, 204)                \
    X(RIGHT_CTRL, 205) X(LEFT_WINDOWSKEY, 206) X(RIGHT_WINDOWSKEY, 207) X(CONTEXTMENU_WINDOWSKEY, 208)
// clang-format on
#define KV_KEY_VALUE_MEMBER(name, value) name = value,
    enum KEY_VALUES : int32_t { KV_KEY_VALUE_LIST(KV_KEY_VALUE_MEMBER) };
#undef KV_KEY_VALUE_MEMBER
    static Core::kvMetaEnum* getKEY_VALUESMetaEnum();
};

class kvKeyboard : public kvEventProducer {
    KV_DECLARE_CLASS(kvKeyboard)

public:
    void getEvents(kvInterfaceManager*) override {}

    kvWindow* _attachedWindow = nullptr;
    KV_FIELD_HANDLES(_attachedWindow)
};

class kvController : public kvEventProducer {
    KV_DECLARE_CLASS(kvController)

public:
    enum BUTTONS : int32_t {
        BUTTON_0 = 0,
        SELECT_BUTTON = 0,
        BUTTON_1 = 1,
        LEFT_JOYSTICK_BUTTON = 1,
        BUTTON_2 = 2,
        RIGHT_JOYSTICK_BUTTON = 2,
        BUTTON_3 = 3,
        START_BUTTON = 3,
        BUTTON_4 = 4,
        LEFT_PAD_UP_BUTTON = 4,
        BUTTON_5 = 5,
        LEFT_PAD_RIGHT_BUTTON = 5,
        BUTTON_6 = 6,
        LEFT_PAD_DOWN_BUTTON = 6,
        BUTTON_7 = 7,
        LEFT_PAD_LEFT_BUTTON = 7,
        BUTTON_8 = 8,
        LOWER_LEFT_TRIGGER = 8,
        BUTTON_9 = 9,
        LOWER_RIGHT_TRIGGER = 9,
        BUTTON_10 = 10,
        UPPER_LEFT_TRIGGER = 10,
        BUTTON_11 = 11,
        UPPER_RIGHT_TRIGGER = 11,
        BUTTON_12 = 12,
        RIGHT_PAD_UP_BUTTON = 12,
        BUTTON_13 = 13,
        RIGHT_PAD_RIGHT_BUTTON = 13,
        BUTTON_14 = 14,
        RIGHT_PAD_DOWN_BUTTON = 14,
        BUTTON_15 = 15,
        RIGHT_PAD_LEFT_BUTTON = 15,
        BUTTON_16 = 16,
        BUTTON_17,
        BUTTON_18,
        BUTTON_19,
        BUTTON_20,
        BUTTON_21,
        BUTTON_22,
        BUTTON_23,
        BUTTON_24,
        BUTTON_25,
        BUTTON_26,
        BUTTON_27,
        BUTTON_28,
        BUTTON_29,
        BUTTON_30,
        BUTTON_31,
        MAX_BUTTONS = 32
    };
    // Bit n for button n (BUTTON_MASK_31 is the sign bit).
    static constexpr int32_t buttonMask(int n) { return int32_t(uint32_t(1) << n); }
    static Core::kvMetaEnum* getBUTTONSMetaEnum();
    static Core::kvMetaEnum* getBUTTON_MASKSMetaEnum();

    void getEvents(kvInterfaceManager* manager) override = 0;
    virtual unsigned int getButtonCount() const = 0;
    virtual void setButtonCount(unsigned int count) = 0;
    virtual uint16_t getJoystickCount() const = 0;
    virtual void setJoystickCount(uint16_t count) = 0;
    virtual bool getButtonState(BUTTONS button) const = 0;
    virtual float getButtonPressure(BUTTONS button) const = 0;
    virtual uint32_t getButtonsState() const = 0;
    virtual void getJoystick(unsigned int stick, float* x, float* y) const = 0;
    virtual uint16_t getId() const = 0;
    virtual void setId(uint16_t id) = 0;
    virtual bool getConnectionState() const = 0;
    virtual kvWindow* getWindow() const = 0;
    virtual void setWindow(kvWindow* window) = 0;
    virtual void setMotor(int motor, float speed) = 0;

    static void userRegister();

    int32_t* _buttonMap = nullptr;
    bool _isMapped = false;
    KV_FIELD_HANDLES(_buttonMap, _isMapped)
};

KV_OBJECT_LIST_CLASS(kvControllerList, kvController)

class kvControllerStack : public Utils::kvNonRefCountedObjectStack {
    KV_DECLARE_CLASS(kvControllerStack)
};

class kvControllerManager : public kvEventProducer {
    KV_DECLARE_CLASS(kvControllerManager)

public:
    void getEvents(kvInterfaceManager* manager) override;
    virtual void initializeControllers(kvWindow* window) = 0;
    virtual unsigned int getMaxSupportedControllerCount(kvWindow* window) const = 0;

    // Appends the controller; answers its position.
    int appendController(kvController* controller);

    static void userRegister();

    kvControllerList* _controllers = nullptr;
    KV_FIELD_HANDLES(_controllers)
};

} // namespace Zuz::Display
