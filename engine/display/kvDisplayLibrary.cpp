#include "engine/display/kvDisplayLibrary.h"

#include <cstdio>

#include "engine/core/object/kvPlatformClass.h"
#include "engine/display/kvAGLEWindow.h"
#include "engine/display/kvInterfaceManager.h"
#include "engine/gfx/kvGfxFields.h"

namespace Zuz {

namespace {
bool gDisplayStarted = false;
}

void _libKVDisplay_Init() {
    gDisplayStarted = true;
}

bool kvDisplayLibraryStarted() {
    return gDisplayStarted;
}

void libKVDisplay_arkRegister() {
    using namespace Display;
    kvAGLEController::arkRegister();
    kvAGLEControllerManager::arkRegister();
    kvAGLEKeyboard::arkRegister();
    kvAGLEWindow::arkRegister();
    kvBlankInterfaceManager::arkRegister();
    kvController::arkRegister();
    kvControllerManager::arkRegister();
    kvDefaultInterfaceManager::arkRegister();
    kvWindowStack::arkRegister();
    kvControllerStack::arkRegister();
    kvWindowList::arkRegister();
    kvControllerList::arkRegister();
    kvEventProducer::arkRegister();
    kvInterfaceManager::arkRegister();
    kvEventProducerList::arkRegister();
    kvKey::arkRegister();
    kvKeyboard::arkRegister();
    kvMouse::arkRegister();
    kvWindow::arkRegister();
    getKV_DISPLAY_STATISTICMetaEnum();
}

} // namespace Zuz

namespace Zuz::Display {

using namespace Core;
using namespace Gfx::Fields;

// Producers, windows and their lists.

KV_IMPLEMENT_ABSTRACT_CLASS(kvEventProducer, kvObject)
KV_NO_FIELDS(kvEventProducer)

KV_IMPLEMENT_OBJECT_LIST(kvEventProducerList, kvObjectList, kvEventProducer)

KV_IMPLEMENT_CLASS_EX(kvWindow, kvEventProducer, true, &kvWindow::userRegister, nullptr)
KV_NO_FIELDS(kvWindow)

void kvWindow::userRegister() {
    _libKVDisplay_Init();
    kvSetPlatformProxy(_Meta, &kvAGLEWindow::getClassTypeSafe);
    getDEVICEMetaEnum();
}

kvMetaEnum* kvWindow::getDEVICEMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"MOUSE", "KEYBOARD"};
    static const int values[] = {MOUSE, KEYBOARD};
    return kvLazyMetaEnum(&meta, "DEVICE", names, values, 2);
}

KV_IMPLEMENT_OBJECT_LIST(kvWindowList, kvObjectList, kvWindow)

KV_IMPLEMENT_CLASS(kvWindowStack, Utils::kvNonRefCountedObjectStack)
KV_NO_FIELDS(kvWindowStack)

KV_IMPLEMENT_CLASS(kvMouse, kvEventProducer)
KV_FIELDS(kvMouse)
KV_DISPLAY_LIBRARY_START;
arrayOf(KV_FIELD(_buttonDown, kvBoolArrayMetaField), 3);
KV_FIELD(_positionX, kvShortMetaField);
KV_FIELD(_positionY, kvShortMetaField);
KV_FIELD(_attachedWindow, kvRawRefMetaField);
KV_FIELD(_isNormal, kvBoolMetaField);
KV_FIELD(_normalizedX, kvFloatMetaField);
KV_FIELD(_normalizedY, kvFloatMetaField);
KV_FIELDS_END

kvMetaEnum* kvMouse::getMOUSE_BUTTONMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"LEFT_BUTTON", "RIGHT_BUTTON", "MIDDLE_BUTTON"};
    static const int values[] = {LEFT_BUTTON, RIGHT_BUTTON, MIDDLE_BUTTON};
    return kvLazyMetaEnum(&meta, "MOUSE_BUTTON", names, values, 3);
}

kvMetaEnum* getKV_DISPLAY_STATISTICMetaEnum() {
    static kvMetaEnum* meta = nullptr;
#define KV_DISPLAY_STATISTIC_NAME(name) "KV_DISPLAY_STATISTIC_" #name,
#define KV_DISPLAY_STATISTIC_NUMBER(name) KV_DISPLAY_STATISTIC_##name,
    static const char* const names[] = {KV_DISPLAY_STATISTIC_LIST(KV_DISPLAY_STATISTIC_NAME)};
    static const int values[] = {KV_DISPLAY_STATISTIC_LIST(KV_DISPLAY_STATISTIC_NUMBER)};
#undef KV_DISPLAY_STATISTIC_NAME
#undef KV_DISPLAY_STATISTIC_NUMBER
    static_assert(sizeof names / sizeof names[0] == 27);
    return kvLazyMetaEnum(&meta, "KV_DISPLAY_STATISTIC", names, values, 27);
}

KV_IMPLEMENT_CLASS(kvKey, kvObject)
KV_NO_FIELDS(kvKey)

kvMetaEnum* kvKey::getKEY_VALUESMetaEnum() {
    static kvMetaEnum* meta = nullptr;
#define KV_KEY_NAME(name, value) #name,
#define KV_KEY_NUMBER(name, value) value,
    static const char* const names[] = {KV_KEY_VALUE_LIST(KV_KEY_NAME)};
    static const int values[] = {KV_KEY_VALUE_LIST(KV_KEY_NUMBER)};
#undef KV_KEY_NAME
#undef KV_KEY_NUMBER
    static_assert(sizeof names / sizeof names[0] == 105);
    return kvLazyMetaEnum(&meta, "KEY_VALUES", names, values, int(sizeof values / sizeof values[0]));
}

KV_IMPLEMENT_CLASS(kvKeyboard, kvEventProducer)
KV_FIELDS(kvKeyboard)
KV_DISPLAY_LIBRARY_START;
KV_FIELD(_attachedWindow, kvRawRefMetaField);
KV_FIELDS_END

// Controllers.

KV_IMPLEMENT_CLASS_EX(kvController, kvEventProducer, true, &kvController::userRegister, nullptr)
KV_FIELDS(kvController)
KV_DISPLAY_LIBRARY_START;
blockOf(KV_FIELD(_buttonMap, kvMemoryRefMetaField), kvIntMetaField::getMetaField());
KV_FIELD(_isMapped, kvBoolMetaField);
KV_FIELDS_END

void kvController::userRegister() {
    kvSetPlatformProxy(_Meta, &kvAGLEController::getClassTypeSafe);
    getBUTTONSMetaEnum();
    getBUTTON_MASKSMetaEnum();
}

kvMetaEnum* kvController::getBUTTONSMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const aliases[16] = {
        "SELECT_BUTTON",       "LEFT_JOYSTICK_BUTTON",   "RIGHT_JOYSTICK_BUTTON", "START_BUTTON",
        "LEFT_PAD_UP_BUTTON",  "LEFT_PAD_RIGHT_BUTTON",  "LEFT_PAD_DOWN_BUTTON",  "LEFT_PAD_LEFT_BUTTON",
        "LOWER_LEFT_TRIGGER",  "LOWER_RIGHT_TRIGGER",    "UPPER_LEFT_TRIGGER",    "UPPER_RIGHT_TRIGGER",
        "RIGHT_PAD_UP_BUTTON", "RIGHT_PAD_RIGHT_BUTTON", "RIGHT_PAD_DOWN_BUTTON", "RIGHT_PAD_LEFT_BUTTON"};
    static const char* names[49];
    static int values[49];
    static char numbered[32][12];
    if (!meta) {
        int k = 0;
        for (int n = 0; n < 32; ++n) {
            std::snprintf(numbered[n], sizeof numbered[n], "BUTTON_%d", n);
            names[k] = numbered[n];
            values[k++] = n;
            if (n < 16) {
                names[k] = aliases[n];
                values[k++] = n;
            }
        }
        names[k] = "MAX_BUTTONS";
        values[k++] = MAX_BUTTONS;
    }
    return kvLazyMetaEnum(&meta, "BUTTONS", names, values, 49);
}

kvMetaEnum* kvController::getBUTTON_MASKSMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* names[32];
    static int values[32];
    static char text[32][20];
    if (!meta)
        for (int n = 0; n < 32; ++n) {
            std::snprintf(text[n], sizeof text[n], "BUTTON_MASK_%d", n);
            names[n] = text[n];
            values[n] = buttonMask(n);
        }
    return kvLazyMetaEnum(&meta, "BUTTON_MASKS", names, values, 32);
}

KV_IMPLEMENT_OBJECT_LIST(kvControllerList, kvObjectList, kvController)

KV_IMPLEMENT_CLASS(kvControllerStack, Utils::kvNonRefCountedObjectStack)
KV_NO_FIELDS(kvControllerStack)

KV_IMPLEMENT_CLASS_EX(kvControllerManager, kvEventProducer, true, &kvControllerManager::userRegister, nullptr)
KV_FIELDS(kvControllerManager)
KV_DISPLAY_LIBRARY_START;
KV_OBJECT_FIELD(_controllers, kvControllerList)->_construct = true;
KV_FIELDS_END

void kvControllerManager::userRegister() {
    kvSetPlatformProxy(_Meta, &kvAGLEControllerManager::getClassTypeSafe);
}

void kvControllerManager::getEvents(kvInterfaceManager* manager) {
    for (int i = 0; _controllers && i < _controllers->getCount(); ++i)
        if (kvController* controller = _controllers->get(i))
            controller->getEvents(manager);
}

int kvControllerManager::appendController(kvController* controller) {
    if (!_controllers)
        return -1;
    const int position = _controllers->getCount();
    _controllers->append(controller);
    return position;
}

// Interface managers.

kvObject* kvInterfaceManager::_statisticContext = nullptr;

KV_IMPLEMENT_CLASS_EX(kvInterfaceManager, kvObject, true, &kvInterfaceManager::userRegister, nullptr)
KV_FIELDS(kvInterfaceManager)
KV_DISPLAY_LIBRARY_START;
KV_OBJECT_FIELD(_devices, kvEventProducerList)->_construct = true;
KV_FIELDS_END

void kvInterfaceManager::userRegister() {
    kvSetPlatformProxy(_Meta, &kvDefaultInterfaceManager::getClassTypeSafe);
    kvMetaObject::registerClassDestructor(&kvInterfaceManager::userUnregister);
}

void kvInterfaceManager::userUnregister() {
    if (_statisticContext)
        _statisticContext->release();
    _statisticContext = nullptr;
}

void kvInterfaceManager::handleEvents() {
    for (int i = 0; _devices && i < _devices->getCount(); ++i)
        if (kvEventProducer* producer = _devices->get(i))
            producer->getEvents(this);
}

void kvInterfaceManager::addEventProducer(kvEventProducer* producer) {
    if (_devices && producer)
        _devices->append(producer);
}

void kvInterfaceManager::removeAllEventProducers() {
    if (!_devices)
        return;
    _devices->setCount(0);                       // releases every producer
    _devices->setCapacity(0, sizeof(kvObject*)); // and gives back the storage
}

KV_IMPLEMENT_CLASS(kvDefaultInterfaceManager, kvInterfaceManager)
KV_FIELDS(kvDefaultInterfaceManager)
KV_DISPLAY_LIBRARY_START;
// Functions of this process: never written to or read from scene files.
notSaved(KV_FIELD(_mouseMotionFunction, kvRawRefMetaField));
notSaved(KV_FIELD(_mouseButtonDownFunction, kvRawRefMetaField));
notSaved(KV_FIELD(_mouseButtonUpFunction, kvRawRefMetaField));
notSaved(KV_FIELD(_windowMoveFunction, kvRawRefMetaField));
notSaved(KV_FIELD(_windowResizeFunction, kvRawRefMetaField));
notSaved(KV_FIELD(_windowCloseFunction, kvRawRefMetaField));
notSaved(KV_FIELD(_controllerJoystickMotionFunction, kvRawRefMetaField));
notSaved(KV_FIELD(_controllerButtonDownFunction, kvRawRefMetaField));
notSaved(KV_FIELD(_controllerButtonUpFunction, kvRawRefMetaField));
notSaved(KV_FIELD(_controllerButtonPressureFunction, kvRawRefMetaField));
notSaved(KV_FIELD(_controllerConnectionFunction, kvRawRefMetaField));
notSaved(KV_FIELD(_controllerDisconnectionFunction, kvRawRefMetaField));
notSaved(KV_FIELD(_controllerSliderFunction, kvRawRefMetaField));
notSaved(KV_FIELD(_controllerPointOfViewFunction, kvRawRefMetaField));
notSaved(KV_FIELD(_keyDownFunction, kvRawRefMetaField));
notSaved(KV_FIELD(_keyUpFunction, kvRawRefMetaField));
KV_FIELDS_END

#define KV_FORWARD(function, ...)                                                                            \
    if (function)                                                                                            \
        function(__VA_ARGS__);

void kvDefaultInterfaceManager::mouseMotion(kvWindow* w, kvMouse* m) {
    KV_FORWARD(_mouseMotionFunction, w, m)
}
void kvDefaultInterfaceManager::mouseButtonDown(kvWindow* w, kvMouse* m, MOUSE_BUTTON b) {
    KV_FORWARD(_mouseButtonDownFunction, w, m, b)
}
void kvDefaultInterfaceManager::mouseButtonUp(kvWindow* w, kvMouse* m, MOUSE_BUTTON b) {
    KV_FORWARD(_mouseButtonUpFunction, w, m, b)
}
void kvDefaultInterfaceManager::windowMove(kvWindow* w, int x, int y) {
    KV_FORWARD(_windowMoveFunction, w, x, y)
}
void kvDefaultInterfaceManager::windowResize(kvWindow* w, int x, int y) {
    KV_FORWARD(_windowResizeFunction, w, x, y)
}
void kvDefaultInterfaceManager::windowClose(kvWindow* w) {
    const bool closeIt = _windowCloseFunction ? _windowCloseFunction(w) : true;
    if (closeIt && w)
        w->close();
}
void kvDefaultInterfaceManager::controllerJoystickMotion(kvWindow* w, kvController* c, uint16_t stick,
                                                         float x, float y) {
    KV_FORWARD(_controllerJoystickMotionFunction, w, c, stick, x, y)
}
void kvDefaultInterfaceManager::controllerButtonDown(kvWindow* w, kvController* c, BUTTONS b) {
    KV_FORWARD(_controllerButtonDownFunction, w, c, b)
}
void kvDefaultInterfaceManager::controllerButtonUp(kvWindow* w, kvController* c, BUTTONS b) {
    KV_FORWARD(_controllerButtonUpFunction, w, c, b)
}
void kvDefaultInterfaceManager::controllerButtonPressure(kvWindow* w, kvController* c, BUTTONS b, float p) {
    KV_FORWARD(_controllerButtonPressureFunction, w, c, b, p)
}
void kvDefaultInterfaceManager::controllerConnection(kvWindow* w, kvController* c) {
    KV_FORWARD(_controllerConnectionFunction, w, c)
}
void kvDefaultInterfaceManager::controllerDisconnection(kvWindow* w, kvController* c) {
    KV_FORWARD(_controllerDisconnectionFunction, w, c)
}
void kvDefaultInterfaceManager::controllerSlider(kvWindow* w, kvController* c, int i, float v) {
    KV_FORWARD(_controllerSliderFunction, w, c, i, v)
}
void kvDefaultInterfaceManager::controllerPointOfView(kvWindow* w, kvController* c, int i, float v) {
    KV_FORWARD(_controllerPointOfViewFunction, w, c, i, v)
}
void kvDefaultInterfaceManager::keyDown(kvWindow* w, KEY_VALUES k) {
    KV_FORWARD(_keyDownFunction, w, k)
}
void kvDefaultInterfaceManager::keyUp(kvWindow* w, KEY_VALUES k){KV_FORWARD(_keyUpFunction, w, k)}

#undef KV_FORWARD

KV_IMPLEMENT_CLASS(kvBlankInterfaceManager, kvInterfaceManager) KV_NO_FIELDS(kvBlankInterfaceManager)

} // namespace Zuz::Display
