#include "main/race/control/clGameInput.h"

#include "main/io/clInputDevice.h"
#include "main/io/clKickback.h"
#include "main/race/control/CSeq.h"

namespace {

struct stLever {
    std::uint32_t switches;
    int32_t position;
    int32_t gear;
};

// Searched in this order; switches are device 0's m_sw & 0xF.
const stLever kLever[] = {{5, 2, 0},  {1, 1, -1}, {9, 3, 1},  {4, 4, 2},  {8, 5, 3},
                          {2, 6, -1}, {6, 7, 4},  {10, 8, 5}, {15, 0, -1}};

} // namespace

void clGameInput::update() {
    const clInputDevice* d = clInputDevice::getInstance(0);
    if (!d)
        return;
    m_steer = d->m_axis[0];
    m_gas = d->m_axis[4];
    m_brake = d->m_axis[5];
    const std::uint32_t t = d->m_trg;
    if (t & 0x2000)
        m_sequential = true;
    if (t & 0x400)
        m_sequential = true;
    if (t & 0xF)
        m_sequential = false;
    m_view_trg = (t & 0x40) != 0;
    m_intrude_trg = (t & 0x80) != 0;
    if (!m_sequential) {
        m_lever = 0;
        m_gear = -1;
        for (const stLever& row : kLever) {
            if (row.switches == (d->m_sw & 0xF)) {
                m_lever = row.position;
                m_gear = row.gear;
                break;
            }
        }
    } else {
        int g = (t & 0x2000) ? m_gear + 1 : ((t & 0x400) ? m_gear - 1 : m_gear);
        g = g < -1 ? -1 : (g > 5 ? 5 : g);
        m_gear = g;
        m_lever = 0;
        if (g >= 0)
            for (const stLever& row : kLever)
                if (row.gear == g) {
                    m_lever = row.position;
                    break;
                }
    }
    clKickback* k = clKickback::getInstance();
    SReactiveParam p;
    if (Vorq::CSeq::GetReactiveParam(p) && k) {
        k->setCenterOffset(static_cast<int>(p.fCenterOffset * 511.0f));
        k->setSpring(static_cast<unsigned char>(static_cast<int>(p.fSpring * 127.0f)));
        k->setViosity(static_cast<unsigned char>(static_cast<int>(p.fViscosity * 127.0f)));
        k->setReflect(static_cast<char>(static_cast<int>(127.0f * p.fReflect)));
    }
}
