#include "main/car/clCarDispManager.h"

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
