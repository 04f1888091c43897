#include "main/io/clInputDevice.h"

std::vector<std::unique_ptr<clInputDevice>> clInputDevice::sm_device_list;

clInputDevice* clInputDevice::getInstance(int index) {
    if (index < 0 || index >= getCount())
        return nullptr;
    return sm_device_list[static_cast<size_t>(index)].get();
}

int clInputDevice::getCount() {
    return static_cast<int>(sm_device_list.size());
}

void clInputDevice::destroy() {
    sm_device_list.clear();
}
