#pragma once

#include "main/util/system/teSingleton.h"

#include <cstdint>

namespace nsCarDispManager {

enum emCarControlType : int32_t { CONTROL_MY = 0, CONTROL_RIVAL = 1, CONTROL_OTHER = 2 };

// Tyre dimensions of a shown car in model units (x 100 gives mm): front x, front z, front
// rolling length, rear x, rear z, rear rolling length, the spoke count; then the suspension
// adjustment flag of the car's build.
struct stTireDimension {
    float m_value[6];
    int32_t m_spoke;
    uint8_t m_susp_adjust;
};

} // namespace nsCarDispManager

// Owner of the cars drawn in a race. Slot 0 is the player's car, slots 1..3 the rivals.
class clCarDispManager : public teSingleton<clCarDispManager> {
public:
    static constexpr int SLOT_NUM = 4;
    // The car slot drawn invisible ("INVISIBLE_CAR" of data/config.lua); 0 none.
    static inline int sm_invisible_index = 0;

    static clCarDispManager* create(int rivals, int others, int oncoming);

    bool setupMyCar();
    bool setupRivalCar(int rival);
    void freeMyCar();
    void freeRivalCar(int rival);

    // Traffic cars use the display ids 4 to 15; false when the id is out of range or taken.
    bool setupOtherCar(int displayId, int carKind);
    void freeOtherCar(int displayId);
    // Oncoming cars use six slots; 1 when the slot took the car, 0 when it already holds one.
    int setupOnComerCar(int slot, int carType);
    void freeOnComerCar(int slot);

    // The shown car's tyre dimensions; a shared record of zeros without one.
    const nsCarDispManager::stTireDimension* getMyTireParam() const;
    const nsCarDispManager::stTireDimension* getRivalTireParam(int rival) const;

    // per slot: the tyre dimensions of its car, and whether it is shown
    nsCarDispManager::stTireDimension m_tire[SLOT_NUM] = {};
    bool m_has_data[SLOT_NUM] = {};
    bool m_shown[SLOT_NUM] = {};
    // per traffic display id 0..15 (4..15 used) and per oncoming slot: the car kind shown, 0 for none
    int32_t m_other_kind[16] = {};
    int32_t m_oncomer_type[6] = {};
};
