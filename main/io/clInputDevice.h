#pragma once

#include <cstdint>
#include <memory>
#include <vector>

enum tdInputDeviceType : int32_t {
    INPUT_DEVICE_NULL = 0,
    INPUT_DEVICE_KEYBORD = 1,
    INPUT_DEVICE_PAD = 2,
    INPUT_DEVICE_JAMMA = 3,
    INPUT_DEVICE_BOTH = 4,
};

// One source of the player's controls. Index 0 of the device list is the driving controls.
class clInputDevice {
public:
    explicit clInputDevice(tdInputDeviceType type = INPUT_DEVICE_NULL) : m_type(type) {}
    virtual ~clInputDevice() = default;

    static clInputDevice* getInstance(int index);
    static int getCount();
    static void destroy();

    tdInputDeviceType m_type;
    uint32_t m_sw = 0;     // held now
    uint32_t m_sw_old = 0; // held in the previous update
    uint32_t m_trg = 0;    // newly pressed
    uint32_t m_rep = 0;    // newly pressed or repeated
    int32_t m_rep_count = 30;
    uint32_t m_rep_mask = 0xF;
    // [0] steering, [1] first stick's second axis, [2] [3] second stick, [4] gas, [5] brake, [6] [7] spare
    float m_axis[8] = {};

    static std::vector<std::unique_ptr<clInputDevice>> sm_device_list;
};
