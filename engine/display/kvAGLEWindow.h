#pragma once

// The cabinet's display classes: the window that owns the render context's
// screen destination, the terminal keyboard (standard input as a raw
// terminal) and the Linux joystick controllers.

#include <cstdint>
#include <string>

#include "engine/core/object/kvStringRef.h"
#include "engine/display/kvEventProducer.h"

namespace Zuz::Display {

class kvAGLEKeyboard : public kvKeyboard {
    KV_DECLARE_CLASS(kvAGLEKeyboard)

public:
    void userConstruct() override;
    void userRelease() override;
    void getEvents(kvInterfaceManager* manager) override;

    int32_t _fd = 0;
    int _escapeState = 0;
    int _escapeNumber = 0;
    KV_FIELD_HANDLES(_fd)
};

class kvAGLEWindow : public kvWindow {
    KV_DECLARE_CLASS(kvAGLEWindow)

public:
    void getEvents(kvInterfaceManager* manager) override;
    bool open(const char* title, int width, int height) override;
    bool open() override;
    void close() override;
    void setTitle(const char* text) override;
    const char* getTitle() const override { return _winName.c_str(); }
    void setPosition(int, int, bool) override {}
    void getPosition(int* x, int* y) const override;
    void setSize(int, int, bool) override {}
    void getSize(int* width, int* height) const override;
    void getScreenSize(int* width, int* height) const override;
    bool setVideoMode(bool fullScreen, int width, int height, int bitsPerPixel) override;
    void getVideoMode(bool* fullScreen, int* width, int* height, int* bitsPerPixel) const override;
    void setFullScreenState(bool) override {}
    bool getFullScreenState() const override { return true; }
    Gfx::kvVisualContext* getVisualContext() const override { return _vc; }
    bool setVisualContext(Gfx::kvVisualContext* context) override;
    int setDeviceState(DEVICE, bool) override;
    bool getDeviceState(DEVICE) const override { return false; }
    bool isAttached(DEVICE) const override { return false; }
    bool isOpen() const override { return _open; }

    void userInstantiate(bool construct) override;

    static void userRegister();

    int32_t _width = 640;
    int32_t _height = 480;
    int32_t _originX = 0;
    int32_t _originY = 0;
    Core::kvStringRef _winName;
    Gfx::kvVisualContext* _vc = nullptr;
    bool _open = false;
    int32_t _renderDestinationHandle = -1;
    int32_t _bpp = 24;
    int32_t _alpha = 8;
    int32_t _bppDepth = 32;
    kvAGLEKeyboard* _keyboad = nullptr;
    KV_FIELD_HANDLES(_width, _height, _originX, _originY, _winName, _vc, _open, _renderDestinationHandle,
                     _bpp, _alpha, _bppDepth, _keyboad)

private:
    bool createScreenDestination(int width, int height);
};

class kvAGLEController : public kvController {
    KV_DECLARE_CLASS(kvAGLEController)

public:
    void userResetFields(bool byReference) override;
    void userRelease() override;
    void getEvents(kvInterfaceManager* manager) override;
    unsigned int getButtonCount() const override { return _buttonCount; }
    void setButtonCount(unsigned int) override {}
    uint16_t getJoystickCount() const override { return _axisCount; }
    void setJoystickCount(uint16_t) override {}
    bool getButtonState(BUTTONS button) const override;
    float getButtonPressure(BUTTONS button) const override { return getButtonState(button) ? 1.0f : 0.0f; }
    uint32_t getButtonsState() const override;
    void getJoystick(unsigned int stick, float* x, float* y) const override;
    uint16_t getId() const override { return _id; }
    void setId(uint16_t id) override { _id = id; }
    bool getConnectionState() const override { return _device > 0; }
    kvWindow* getWindow() const override { return _window; }
    void setWindow(kvWindow* window) override;
    void setMotor(int, float) override {}

    // Opens joystick device n (the device path prefix followed by n).
    bool openDevice(int n);

    // The joystick device path prefix, "/dev/input/js" unless changed (for
    // installations that keep the devices elsewhere, and for tests).
    static void setDevicePrefix(const char* prefix);
    static const std::string& getDevicePrefix();
    // The engine button of a device button (0 to 31).
    static BUTTONS mapButton(unsigned number);

    kvWindow* _window = nullptr;
    int32_t _device = 0;
    uint16_t _id = 0;
    uint32_t _buttonCount = 0;
    uint16_t _axisCount = 0;
    uint8_t _buttons[32] = {};
    float _axes[8] = {};
    KV_FIELD_HANDLES(_window)
};

class kvAGLEControllerManager : public kvControllerManager {
    KV_DECLARE_CLASS(kvAGLEControllerManager)

public:
    void initializeControllers(kvWindow* window) override;
    unsigned int getMaxSupportedControllerCount(kvWindow*) const override { return 4; }
    void userRelease() override;
};

} // namespace Zuz::Display
