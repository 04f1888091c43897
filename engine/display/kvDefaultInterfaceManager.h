#pragma once
// Least form of the display layer's interface manager: event producers are
// registered, queued events are delivered by handleEvents() to the installed
// handlers, each called with the window first.
#include "engine/display/kvController.h"
#include "engine/display/kvKey.h"
#include "engine/display/kvWindow.h"

#include <deque>
#include <vector>

namespace Zuz::Display {

class kvDefaultInterfaceManager {
public:
    using tdKey = void (*)(kvWindow*, kvKey::KEY_VALUES);
    using tdStick = void (*)(kvWindow*, kvController*, unsigned short, float, float);
    using tdButton = void (*)(kvWindow*, kvController*, kvController::BUTTONS);
    using tdPressure = void (*)(kvWindow*, kvController*, kvController::BUTTONS, float);

    static kvDefaultInterfaceManager* _instantiateFromPool(void* = nullptr) {
        return new kvDefaultInterfaceManager;
    }

    void addEventProducer(kvEventProducer* p) { _producers.push_back(p); }
    void removeAllEventProducers() { _producers.clear(); }
    int getEventProducerCount() const { return static_cast<int>(_producers.size()); }

    void setKeyDownHandler(tdKey f) { _keyDown = f; }
    void setKeyUpHandler(tdKey f) { _keyUp = f; }
    void setControllerStickHandler(tdStick f) { _stick = f; }
    void setControllerButtonDownHandler(tdButton f) { _buttonDown = f; }
    void setControllerButtonUpHandler(tdButton f) { _buttonUp = f; }
    void setButtonPressureHandler(tdPressure f) { _pressure = f; }

    struct stEvent {
        enum Kind { KeyDown, KeyUp, Stick, ButtonDown, ButtonUp, Pressure } kind;
        kvWindow* window;
        kvController* controller;
        int code;
        unsigned short stick;
        float x, y;
    };
    void post(const stEvent& e) { _queue.push_back(e); }

    void handleEvents() {
        while (!_queue.empty()) {
            const stEvent e = _queue.front();
            _queue.pop_front();
            switch (e.kind) {
            case stEvent::KeyDown:
                if (_keyDown)
                    _keyDown(e.window, static_cast<kvKey::KEY_VALUES>(e.code));
                break;
            case stEvent::KeyUp:
                if (_keyUp)
                    _keyUp(e.window, static_cast<kvKey::KEY_VALUES>(e.code));
                break;
            case stEvent::Stick:
                if (_stick)
                    _stick(e.window, e.controller, e.stick, e.x, e.y);
                break;
            case stEvent::ButtonDown:
                if (_buttonDown)
                    _buttonDown(e.window, e.controller, static_cast<kvController::BUTTONS>(e.code));
                break;
            case stEvent::ButtonUp:
                if (_buttonUp)
                    _buttonUp(e.window, e.controller, static_cast<kvController::BUTTONS>(e.code));
                break;
            case stEvent::Pressure:
                if (_pressure)
                    _pressure(e.window, e.controller, static_cast<kvController::BUTTONS>(e.code), e.x);
                break;
            }
        }
    }

private:
    std::vector<kvEventProducer*> _producers;
    std::deque<stEvent> _queue;
    tdKey _keyDown = nullptr;
    tdKey _keyUp = nullptr;
    tdStick _stick = nullptr;
    tdButton _buttonDown = nullptr;
    tdButton _buttonUp = nullptr;
    tdPressure _pressure = nullptr;
};

} // namespace Zuz::Display
