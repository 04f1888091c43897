#pragma once

// The interface manager: the list of event producers and the handlers they
// report to. The default manager forwards each event to a plain function
// the application stores in it; the blank one drops everything.

#include <cstdint>

#include "engine/display/kvEventProducer.h"

namespace Zuz::Display {

class kvInterfaceManager : public Core::kvObject {
    KV_DECLARE_CLASS(kvInterfaceManager)

public:
    using KEY_VALUES = kvKey::KEY_VALUES;
    using BUTTONS = kvController::BUTTONS;
    using MOUSE_BUTTON = kvMouse::MOUSE_BUTTON;

    virtual void mouseMotion(kvWindow* window, kvMouse* mouse) = 0;
    virtual void mouseButtonDown(kvWindow* window, kvMouse* mouse, MOUSE_BUTTON button) = 0;
    virtual void mouseButtonUp(kvWindow* window, kvMouse* mouse, MOUSE_BUTTON button) = 0;
    virtual void windowMove(kvWindow* window, int x, int y) = 0;
    virtual void windowResize(kvWindow* window, int width, int height) = 0;
    virtual void windowClose(kvWindow* window) = 0;
    virtual void controllerJoystickMotion(kvWindow* window, kvController* controller, uint16_t stick, float x,
                                          float y) = 0;
    virtual void controllerButtonDown(kvWindow* window, kvController* controller, BUTTONS button) = 0;
    virtual void controllerButtonUp(kvWindow* window, kvController* controller, BUTTONS button) = 0;
    virtual void controllerButtonPressure(kvWindow* window, kvController* controller, BUTTONS button,
                                          float pressure) = 0;
    virtual void controllerConnection(kvWindow* window, kvController* controller) = 0;
    virtual void controllerDisconnection(kvWindow* window, kvController* controller) = 0;
    virtual void controllerSlider(kvWindow* window, kvController* controller, int index, float value) = 0;
    virtual void controllerPointOfView(kvWindow* window, kvController* controller, int index,
                                       float value) = 0;
    virtual void keyDown(kvWindow* window, KEY_VALUES key) = 0;
    virtual void keyUp(kvWindow* window, KEY_VALUES key) = 0;
    virtual void handleEvents();
    virtual void addEventProducer(kvEventProducer* producer);
    virtual void removeAllEventProducers();

    static void userRegister();
    static void userUnregister();

    kvEventProducerList* _devices = nullptr;
    KV_FIELD_HANDLES(_devices)

    // Class-wide statistics context (empty in this system).
    static Core::kvObject* _statisticContext;
};

class kvDefaultInterfaceManager : public kvInterfaceManager {
    KV_DECLARE_CLASS(kvDefaultInterfaceManager)

public:
    void mouseMotion(kvWindow* window, kvMouse* mouse) override;
    void mouseButtonDown(kvWindow* window, kvMouse* mouse, MOUSE_BUTTON button) override;
    void mouseButtonUp(kvWindow* window, kvMouse* mouse, MOUSE_BUTTON button) override;
    void windowMove(kvWindow* window, int x, int y) override;
    void windowResize(kvWindow* window, int width, int height) override;
    void windowClose(kvWindow* window) override;
    void controllerJoystickMotion(kvWindow* window, kvController* controller, uint16_t stick, float x,
                                  float y) override;
    void controllerButtonDown(kvWindow* window, kvController* controller, BUTTONS button) override;
    void controllerButtonUp(kvWindow* window, kvController* controller, BUTTONS button) override;
    void controllerButtonPressure(kvWindow* window, kvController* controller, BUTTONS button,
                                  float pressure) override;
    void controllerConnection(kvWindow* window, kvController* controller) override;
    void controllerDisconnection(kvWindow* window, kvController* controller) override;
    void controllerSlider(kvWindow* window, kvController* controller, int index, float value) override;
    void controllerPointOfView(kvWindow* window, kvController* controller, int index, float value) override;
    void keyDown(kvWindow* window, KEY_VALUES key) override;
    void keyUp(kvWindow* window, KEY_VALUES key) override;

    void (*_mouseMotionFunction)(kvWindow*, kvMouse*) = nullptr;
    void (*_mouseButtonDownFunction)(kvWindow*, kvMouse*, MOUSE_BUTTON) = nullptr;
    void (*_mouseButtonUpFunction)(kvWindow*, kvMouse*, MOUSE_BUTTON) = nullptr;
    void (*_windowMoveFunction)(kvWindow*, int, int) = nullptr;
    void (*_windowResizeFunction)(kvWindow*, int, int) = nullptr;
    bool (*_windowCloseFunction)(kvWindow*) = nullptr;
    void (*_controllerJoystickMotionFunction)(kvWindow*, kvController*, uint16_t, float, float) = nullptr;
    void (*_controllerButtonDownFunction)(kvWindow*, kvController*, BUTTONS) = nullptr;
    void (*_controllerButtonUpFunction)(kvWindow*, kvController*, BUTTONS) = nullptr;
    void (*_controllerButtonPressureFunction)(kvWindow*, kvController*, BUTTONS, float) = nullptr;
    void (*_controllerConnectionFunction)(kvWindow*, kvController*) = nullptr;
    void (*_controllerDisconnectionFunction)(kvWindow*, kvController*) = nullptr;
    void (*_controllerSliderFunction)(kvWindow*, kvController*, int, float) = nullptr;
    void (*_controllerPointOfViewFunction)(kvWindow*, kvController*, int, float) = nullptr;
    void (*_keyDownFunction)(kvWindow*, KEY_VALUES) = nullptr;
    void (*_keyUpFunction)(kvWindow*, KEY_VALUES) = nullptr;
    KV_FIELD_HANDLES(_mouseMotionFunction, _mouseButtonDownFunction, _mouseButtonUpFunction,
                     _windowMoveFunction, _windowResizeFunction, _windowCloseFunction,
                     _controllerJoystickMotionFunction, _controllerButtonDownFunction,
                     _controllerButtonUpFunction, _controllerButtonPressureFunction,
                     _controllerConnectionFunction, _controllerDisconnectionFunction,
                     _controllerSliderFunction, _controllerPointOfViewFunction, _keyDownFunction,
                     _keyUpFunction)
};

class kvBlankInterfaceManager : public kvInterfaceManager {
    KV_DECLARE_CLASS(kvBlankInterfaceManager)

public:
    void mouseMotion(kvWindow*, kvMouse*) override {}
    void mouseButtonDown(kvWindow*, kvMouse*, MOUSE_BUTTON) override {}
    void mouseButtonUp(kvWindow*, kvMouse*, MOUSE_BUTTON) override {}
    void windowMove(kvWindow*, int, int) override {}
    void windowResize(kvWindow*, int, int) override {}
    void windowClose(kvWindow*) override {}
    void controllerJoystickMotion(kvWindow*, kvController*, uint16_t, float, float) override {}
    void controllerButtonDown(kvWindow*, kvController*, BUTTONS) override {}
    void controllerButtonUp(kvWindow*, kvController*, BUTTONS) override {}
    void controllerButtonPressure(kvWindow*, kvController*, BUTTONS, float) override {}
    void controllerConnection(kvWindow*, kvController*) override {}
    void controllerDisconnection(kvWindow*, kvController*) override {}
    void controllerSlider(kvWindow*, kvController*, int, float) override {}
    void controllerPointOfView(kvWindow*, kvController*, int, float) override {}
    void keyDown(kvWindow*, KEY_VALUES) override {}
    void keyUp(kvWindow*, KEY_VALUES) override {}
};

} // namespace Zuz::Display
