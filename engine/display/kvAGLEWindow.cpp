#include "engine/display/kvAGLEWindow.h"

#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/core/object/kvPlatformClass.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/display/kvDisplayLibrary.h"
#include "engine/display/kvInterfaceManager.h"
#include "engine/gfx/kvGfxFields.h"
#include "engine/gfx/kvVisualContext.h"

namespace Zuz::Display {

using namespace Core;
using namespace Gfx::Fields;
using Gfx::kvVisualContext;

// Terminal keyboard.

namespace {
// Standard input as it was when a keyboard was last made.
termios gSavedTerminal{};
bool gTerminalSaved = false;
int gSavedFileFlags = -1;
} // namespace

KV_IMPLEMENT_CLASS(kvAGLEKeyboard, kvKeyboard)
KV_FIELDS(kvAGLEKeyboard)
KV_DISPLAY_LIBRARY_START;
KV_FIELD(_fd, kvIntMetaField);
KV_FIELDS_END

void kvAGLEKeyboard::userConstruct() {
    kvKeyboard::userConstruct();
    gTerminalSaved = tcgetattr(STDIN_FILENO, &gSavedTerminal) == 0;
    gSavedFileFlags = fcntl(STDIN_FILENO, F_GETFL);
    if (gTerminalSaved) {
        termios raw = gSavedTerminal;
        raw.c_lflag &= tcflag_t(~(ICANON | ECHO));
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    if (gSavedFileFlags != -1)
        fcntl(STDIN_FILENO, F_SETFL, O_NONBLOCK);
    _escapeState = 0;
    _escapeNumber = 0;
}

void kvAGLEKeyboard::userRelease() {
    if (getMeta() && getMeta()->_instanceCount == 0) {
        if (gSavedFileFlags != -1)
            fcntl(STDIN_FILENO, F_SETFL, gSavedFileFlags);
        if (gTerminalSaved)
            tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
    }
    kvKeyboard::userRelease();
}

namespace {
kvKey::KEY_VALUES tildeKey(int number) {
    switch (number) {
    case 1:
        return kvKey::HOME;
    case 2:
        return kvKey::INSERT;
    case 3:
        return kvKey::DELETE_KEY;
    case 4:
        return kvKey::END;
    case 5:
        return kvKey::PAGE_UP;
    case 6:
        return kvKey::PAGE_DOWN;
    default:
        break;
    }
    if (number >= 11 && number <= 15)
        return kvKey::KEY_VALUES(kvKey::F1 + (number - 11));
    if (number >= 17 && number <= 21)
        return kvKey::KEY_VALUES(kvKey::F6 + (number - 17));
    if (number == 23 || number == 24)
        return kvKey::KEY_VALUES(kvKey::F11 + (number - 23));
    return kvKey::UNKNOWN;
}
} // namespace

void kvAGLEKeyboard::getEvents(kvInterfaceManager* manager) {
    unsigned char c = 0;
    if (read(STDIN_FILENO, &c, 1) != 1 || c == 4)
        return;
    int key = -1;
    switch (_escapeState) {
    case 0:
        if (c == 27) {
            _escapeState = 1;
            break;
        }
        key = std::toupper(c);
        if (key == 127)
            key = kvKey::BACKSPACE;
        else if (key == 10)
            key = kvKey::RETURN;
        break;
    case 1:
        _escapeState = c == '[' ? 2 : 0;
        break;
    case 2:
        if (std::isdigit(c)) {
            _escapeState = 3;
            _escapeNumber = c - '0';
            break;
        }
        _escapeState = 0;
        if (c == 'A')
            key = kvKey::UP_ARROW;
        else if (c == 'B')
            key = kvKey::DOWN_ARROW;
        else if (c == 'C')
            key = kvKey::RIGHT_ARROW;
        else if (c == 'D')
            key = kvKey::LEFT_ARROW;
        break;
    default:
        if (std::isdigit(c)) {
            // Numbers beyond any key's stay beyond it.
            if (_escapeNumber < 1000)
                _escapeNumber = _escapeNumber * 10 + (c - '0');
            break;
        }
        _escapeState = 0;
        if (c == '~' && tildeKey(_escapeNumber) != kvKey::UNKNOWN)
            key = tildeKey(_escapeNumber);
        break;
    }
    if (key >= 0 && manager)
        manager->keyDown(_attachedWindow, kvKey::KEY_VALUES(key));
}

// Window.

KV_IMPLEMENT_CLASS_EX(kvAGLEWindow, kvWindow, false, &kvAGLEWindow::userRegister, nullptr)
KV_FIELDS(kvAGLEWindow)
KV_DISPLAY_LIBRARY_START;
KV_FIELD(_width, kvIntMetaField)->setDefault(640);
KV_FIELD(_height, kvIntMetaField)->setDefault(480);
KV_FIELD(_originX, kvIntMetaField);
KV_FIELD(_originY, kvIntMetaField);
KV_FIELD(_winName, kvStringMetaField);
KV_OBJECT_FIELD(_vc, kvVisualContext);
KV_FIELD(_open, kvBoolMetaField);
KV_FIELD(_renderDestinationHandle, kvIntMetaField)->setDefault(-1);
KV_FIELD(_bpp, kvIntMetaField)->setDefault(24);
KV_FIELD(_alpha, kvIntMetaField)->setDefault(8);
KV_FIELD(_bppDepth, kvIntMetaField)->setDefault(32);
KV_OBJECT_FIELD(_keyboad, kvAGLEKeyboard)->_construct = true;
KV_FIELDS_END

void kvAGLEWindow::userRegister() {
    kvSetWriteProxy(_Meta, &kvWindow::getClassTypeSafe);
}

void kvAGLEWindow::userInstantiate(bool construct) {
    kvWindow::userInstantiate(construct);
    if (_keyboad)
        _keyboad->_attachedWindow = this;
}

void kvAGLEWindow::getEvents(kvInterfaceManager* manager) {
    if (_keyboad)
        _keyboad->getEvents(manager);
}

bool kvAGLEWindow::createScreenDestination(int width, int height) {
    Gfx::kvRenderDestinationFormat format;
    format._type = Gfx::KV_GFX_RENDERDESTINATION_TYPE(1);
    format._width = width;
    format._height = height;
    format._colorBits = _bpp;
    format._alphaBits = _alpha;
    format._depthBits = _bppDepth;
    format._stencilBits = 0;
    format._pixelAspectRatio = 1.0f;
    format._reserved0 = -1;
    _renderDestinationHandle = _vc->createRenderDestination(&format);
    return true;
}

bool kvAGLEWindow::open(const char* title, int width, int height) {
    _winName.set(title ? title : "Kelvane");
    _width = width;
    _height = height;
    if (_vc) {
        _renderDestinationHandle = _vc->getCurrentRenderDestination();
        if (_renderDestinationHandle == -1)
            createScreenDestination(width, height);
        _vc->getRenderDestinationSize(_renderDestinationHandle, &_width, &_height);
    } else {
        kvVisualContext* made = kvVisualContext::_instantiateFromPool(getMemoryPool());
        if (!made) {
            std::printf("error creating visual context\n");
            std::fflush(stdout);
            return false;
        }
        kvSmartPointerAssignNoRef(_vc, made);
        createScreenDestination(width, height);
    }
    _vc->open();
    _open = true;
    return true;
}

bool kvAGLEWindow::open() {
    return open(_winName.get(), _width, _height);
}

void kvAGLEWindow::close() {
    _renderDestinationHandle = -1;
    kvSmartPointerAssign(_vc, static_cast<kvVisualContext*>(nullptr));
    _winName.set(nullptr);
    _open = false;
}

void kvAGLEWindow::setTitle(const char* text) {
    if (text && *text)
        _winName.set(text);
}

void kvAGLEWindow::getPosition(int* x, int* y) const {
    if (x)
        *x = 0;
    if (y)
        *y = 0;
}

void kvAGLEWindow::getSize(int* width, int* height) const {
    if (width)
        *width = 640;
    if (height)
        *height = 448;
}

void kvAGLEWindow::getScreenSize(int* width, int* height) const {
    getSize(width, height);
}

bool kvAGLEWindow::setVideoMode(bool, int width, int height, int bitsPerPixel) {
    _width = width;
    _height = height;
    _bpp = bitsPerPixel;
    return true;
}

void kvAGLEWindow::getVideoMode(bool* fullScreen, int* width, int* height, int* bitsPerPixel) const {
    if (fullScreen)
        *fullScreen = true;
    if (width)
        *width = _width;
    if (height)
        *height = _height;
    if (bitsPerPixel)
        *bitsPerPixel = _bpp;
}

bool kvAGLEWindow::setVisualContext(kvVisualContext* context) {
    if (!context)
        return false;
    kvSmartPointerAssign(_vc, context);
    return true;
}

int kvAGLEWindow::setDeviceState(DEVICE, bool) {
    return Core::kFailure;
}

// Joystick controllers.

namespace {
std::string& devicePrefix() {
    static std::string prefix = "/dev/input/js";
    return prefix;
}
} // namespace

KV_IMPLEMENT_CLASS(kvAGLEController, kvController)
KV_FIELDS(kvAGLEController)
KV_DISPLAY_LIBRARY_START;
KV_OBJECT_FIELD(_window, kvWindow);
KV_FIELDS_END

void kvAGLEController::setDevicePrefix(const char* prefix) {
    devicePrefix() = prefix ? prefix : "/dev/input/js";
}

const std::string& kvAGLEController::getDevicePrefix() {
    return devicePrefix();
}

kvController::BUTTONS kvAGLEController::mapButton(unsigned number) {
    static const BUTTONS first16[16] = {
        RIGHT_PAD_UP_BUTTON, RIGHT_PAD_RIGHT_BUTTON, RIGHT_PAD_DOWN_BUTTON, RIGHT_PAD_LEFT_BUTTON,
        LOWER_LEFT_TRIGGER,  LOWER_RIGHT_TRIGGER,    UPPER_LEFT_TRIGGER,    UPPER_RIGHT_TRIGGER,
        SELECT_BUTTON,       START_BUTTON,           RIGHT_JOYSTICK_BUTTON, LEFT_JOYSTICK_BUTTON,
        LEFT_PAD_UP_BUTTON,  LEFT_PAD_RIGHT_BUTTON,  LEFT_PAD_DOWN_BUTTON,  LEFT_PAD_LEFT_BUTTON};
    return number < 16 ? first16[number] : BUTTONS(number);
}

void kvAGLEController::userResetFields(bool byReference) {
    kvController::userResetFields(byReference);
    _device = 0;
    _id = 0;
    _buttonCount = 0;
    _axisCount = 0;
    std::memset(_buttons, 0, sizeof _buttons);
    std::memset(_axes, 0, sizeof _axes);
}

void kvAGLEController::userRelease() {
    if (_device > 0)
        ::close(_device);
    _device = 0;
    kvSmartPointerAssign(_window, static_cast<kvWindow*>(nullptr));
    kvController::userRelease();
}

void kvAGLEController::setWindow(kvWindow* window) {
    kvSmartPointerAssign(_window, window);
}

bool kvAGLEController::openDevice(int n) {
    const std::string path = devicePrefix() + std::to_string(n);
    // Non-blocking from the start, so that opening never waits.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (_device > 0)
        ::close(_device);
    _device = fd;
    unsigned char axes = 0, buttons = 0;
    _axisCount = ioctl(fd, JSIOCGAXES, &axes) < 0 ? 2 : axes;
    _buttonCount = ioctl(fd, JSIOCGBUTTONS, &buttons) < 0 ? 2 : buttons;
    return true;
}

bool kvAGLEController::getButtonState(BUTTONS button) const {
    return unsigned(button) < 32 && _buttons[button] != 0;
}

uint32_t kvAGLEController::getButtonsState() const {
    uint32_t mask = 0;
    for (unsigned n = 0; n < 32; ++n)
        if (_buttons[n])
            mask |= 1u << n;
    return mask;
}

void kvAGLEController::getJoystick(unsigned int stick, float* x, float* y) const {
    if (stick >= 4)
        return;
    if (x)
        *x = _axes[2 * stick];
    if (y)
        *y = _axes[2 * stick + 1];
}

void kvAGLEController::getEvents(kvInterfaceManager* manager) {
    if (_device <= 0)
        return;
    float before[8];
    std::memcpy(before, _axes, sizeof before);
    bool moved[4] = {false, false, false, false};
    unsigned char buffer[256];
    for (;;) {
        const ssize_t got = ::read(_device, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at + 8 <= got; at += 8) {
            const unsigned char* record = buffer + at;
            const int16_t value = int16_t(uint16_t(record[4] | record[5] << 8));
            const unsigned type = record[6] & 0x7Fu;
            const unsigned number = record[7];
            if (type == 1 && number < 32) {
                const BUTTONS button = mapButton(number);
                const bool pressed = value != 0;
                const bool was = _buttons[button] != 0;
                if (!was && pressed && manager)
                    manager->controllerButtonDown(_window, this, button);
                else if (was && !pressed && manager)
                    manager->controllerButtonUp(_window, this, button);
                _buttons[button] = pressed ? 1 : 0;
            } else if (type == 2 && number < 8) {
                float v = float(value) / 32767.0f;
                if (v < -1.0f)
                    v = -1.0f;
                if (v > 1.0f)
                    v = 1.0f;
                if (number & 1u)
                    v = -v;
                _axes[number] = v;
                if (v != before[number])
                    moved[number / 2] = true;
                before[number] = v;
            }
        }
    }
    for (uint16_t stick = 0; stick < 4; ++stick)
        if (moved[stick] && manager)
            manager->controllerJoystickMotion(_window, this, stick, _axes[2 * stick], _axes[2 * stick + 1]);
}

KV_IMPLEMENT_CLASS(kvAGLEControllerManager, kvControllerManager)
KV_NO_FIELDS(kvAGLEControllerManager)

void kvAGLEControllerManager::initializeControllers(kvWindow* window) {
    for (int n = 0; n < 4; ++n) {
        kvAGLEController* controller = kvAGLEController::_instantiateFromPool(getMemoryPool());
        if (!controller)
            continue;
        if (controller->openDevice(n)) {
            controller->setId(uint16_t(_controllers ? _controllers->getCount() : 0));
            controller->setWindow(window);
            appendController(controller);
        }
        controller->release();
    }
}

void kvAGLEControllerManager::userRelease() {
    if (_controllers)
        _controllers->setCount(0);
    kvControllerManager::userRelease();
}

} // namespace Zuz::Display
