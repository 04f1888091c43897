#pragma once
// Least form of the display layer's game controller: an id, its counts and
// the button names its events carry.
namespace Zuz::Display {

class kvController {
public:
    enum BUTTONS : int {
        BUTTON_0 = 0,
        BUTTON_1,
        BUTTON_2,
        BUTTON_3,
        BUTTON_4,
        BUTTON_5,
        BUTTON_6,
        BUTTON_7,
        BUTTON_8,
        BUTTON_9,
        BUTTON_10,
        BUTTON_11,
        BUTTON_12,
        BUTTON_13,
        BUTTON_14,
        BUTTON_15,
        BUTTON_16,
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
        SELECT_BUTTON = 0,
        LEFT_JOYSTICK_BUTTON = 1,
        RIGHT_JOYSTICK_BUTTON = 2,
        START_BUTTON = 3,
        LEFT_PAD_UP_BUTTON = 4,
        LEFT_PAD_RIGHT_BUTTON = 5,
        LEFT_PAD_DOWN_BUTTON = 6,
        LEFT_PAD_LEFT_BUTTON = 7,
        LOWER_LEFT_TRIGGER = 8,
        LOWER_RIGHT_TRIGGER = 9,
        UPPER_LEFT_TRIGGER = 10,
        UPPER_RIGHT_TRIGGER = 11,
        RIGHT_PAD_UP_BUTTON = 12,
        RIGHT_PAD_RIGHT_BUTTON = 13,
        RIGHT_PAD_DOWN_BUTTON = 14,
        RIGHT_PAD_LEFT_BUTTON = 15,
    };

    explicit kvController(unsigned short id = 0, int joysticks = 3, int buttons = 16)
        : _id(id), _joysticks(joysticks), _buttons(buttons) {}
    virtual ~kvController() = default;

    unsigned short getId() const { return _id; }
    int getConnectionState() const { return 1; }
    int getJoystickCount() const { return _joysticks; }
    int getButtonCount() const { return _buttons; }

private:
    unsigned short _id;
    int _joysticks;
    int _buttons;
};

} // namespace Zuz::Display
