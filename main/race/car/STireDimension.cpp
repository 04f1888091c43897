#include "main/race/car/STireDimension.h"

#include "main/race/control/clCarDispManager.h"
#include "main/race/sys/VorqMessage.h"

namespace Vorq {

namespace {

bool Within(float v, float lo, float hi) {
    return v >= lo && v <= hi;
}

bool HeightOk(float v) {
    return v > 100.0f && v <= 3000.0f;
}

} // namespace

bool STireDimension::IsInvalid() const {
    return !(Within(vFront.x, 400.0f, 3000.0f) && HeightOk(vFront.y) && Within(vFront.z, 400.0f, 3000.0f) &&
             Within(vRear.x, 400.0f, 3000.0f) && HeightOk(vRear.y) && Within(vRear.z, -3000.0f, -400.0f) &&
             nPattern >= 1 && nPattern <= 100);
}

bool GetTireDimension(STireDimension* out, int slot) {
    const nsCarDispManager::stTireDimension* p = nullptr;
    const clCarDispManager* mgr = clCarDispManager::getInstance();
    if (mgr != nullptr) {
        if (slot == 0)
            p = mgr->getMyTireParam();
        else if (slot >= 1 && slot <= 3)
            p = mgr->getRivalTireParam(slot);
    }
    if (p == nullptr) {
        MesPrint(" !!!!!!!!!!! ERROR ! Can't Get TireDim at GetTireDimension() (id=%d)\n", slot);
        return false;
    }
    const float* v = p->m_value;
    out->vFront = {v[0] * 100.0f, v[2] * 100.0f, v[1] * 100.0f};
    out->vRear = {v[3] * 100.0f, v[5] * 100.0f, v[4] * 100.0f};
    out->nPattern = p->m_spoke;
    if (!out->IsInvalid())
        return true;
    MesPrintGeo(out->vFront, "front:", true);
    MesPrintGeo(out->vRear, " rear:", true);
    MesPrint(" !!!!!!!!!!! ERROR ! TireDim INVALID at GetTireDimension() (id=%d)\n", slot);
    return false;
}

} // namespace Vorq
