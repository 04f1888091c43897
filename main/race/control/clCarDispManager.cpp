#include "main/race/control/clCarDispManager.h"

#include <cstdio>

namespace {
const nsCarDispManager::stTireDimension kZeroTire = {};
} // namespace

clCarDispManager* clCarDispManager::create(int, int, int) {
    if (!sm_instance)
        sm_instance = new clCarDispManager;
    return sm_instance;
}

bool clCarDispManager::setupMyCar() {
    if (m_has_data[0])
        m_shown[0] = true;
    return true;
}

bool clCarDispManager::setupRivalCar(int rival) {
    if (rival < 1 || rival > 3) {
        std::printf("err no assgin rival id %d\n", rival);
        return false;
    }
    if (!m_has_data[rival] || m_shown[rival])
        return false;
    m_shown[rival] = true;
    return true;
}

void clCarDispManager::freeMyCar() {
    m_shown[0] = false;
}

void clCarDispManager::freeRivalCar(int rival) {
    if (rival >= 1 && rival <= 3)
        m_shown[rival] = false;
}

const nsCarDispManager::stTireDimension* clCarDispManager::getMyTireParam() const {
    return m_shown[0] ? &m_tire[0] : &kZeroTire;
}

const nsCarDispManager::stTireDimension* clCarDispManager::getRivalTireParam(int rival) const {
    if (rival < 1 || rival > 3 || !m_shown[rival])
        return &kZeroTire;
    return &m_tire[rival];
}

bool clCarDispManager::setupOtherCar(int displayId, int carKind) {
    if (displayId < 4 || displayId > 15 || carKind == 0 || m_other_kind[displayId] != 0)
        return false;
    m_other_kind[displayId] = carKind;
    return true;
}

void clCarDispManager::freeOtherCar(int displayId) {
    if (displayId >= 4 && displayId <= 15)
        m_other_kind[displayId] = 0;
}

int clCarDispManager::setupOnComerCar(int slot, int carType) {
    if (slot < 0 || slot > 5 || carType == 0 || m_oncomer_type[slot] != 0)
        return 0;
    m_oncomer_type[slot] = carType;
    return 1;
}

void clCarDispManager::freeOnComerCar(int slot) {
    if (slot >= 0 && slot <= 5)
        m_oncomer_type[slot] = 0;
}
