#pragma once
// Least form of the display layer's controller manager: the controllers found
// for a window. This form finds none by itself; tests add their own.
#include "engine/display/kvController.h"
#include "engine/display/kvWindow.h"

#include <memory>
#include <vector>

namespace Zuz::Display {

class kvControllerManager : public kvEventProducer {
public:
    static kvControllerManager* _instantiateFromPool(void* = nullptr) { return new kvControllerManager; }

    int initializeControllers(kvWindow*) { return static_cast<int>(_controllers.size()); }
    int getControllerCount() const { return static_cast<int>(_controllers.size()); }
    kvController* getController(int i) const {
        return i >= 0 && i < getControllerCount() ? _controllers[static_cast<std::size_t>(i)].get() : nullptr;
    }
    void addController(std::unique_ptr<kvController> c) { _controllers.push_back(std::move(c)); }

    // Controllers the next manager made will hold (development and tests).
    static inline std::vector<unsigned short> sm_presetIds;

    kvControllerManager() {
        for (unsigned short id : sm_presetIds)
            _controllers.push_back(std::make_unique<kvController>(id));
    }

private:
    std::vector<std::unique_ptr<kvController>> _controllers;
};

} // namespace Zuz::Display
