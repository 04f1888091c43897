#include "main/io/clInputDevice.h"
#include "main/io/clMenuInput.h"
#include "main/io/clSystemZub.h"
#include "main/io/zubjvio.h"
#include "main/race/control/CSeq.h"
#include "main/race/control/clGameInput.h"

#include "engine/display/kvControllerManager.h"
#include "engine/display/kvDefaultInterfaceManager.h"

#include <gtest/gtest.h>

#include <memory>

using Zuz::Display::kvController;
using Zuz::Display::kvKey;

namespace {

TEST(InputDevice, LookupByIndexIsBounded) {
    EXPECT_EQ(clInputDevice::getInstance(0), nullptr);
    clInputDevice::sm_device_list.push_back(std::make_unique<clInputDevice>());
    clInputDevice::sm_device_list.push_back(std::make_unique<clInputDevice>(INPUT_DEVICE_PAD));
    ASSERT_EQ(clInputDevice::getCount(), 2);
    EXPECT_EQ(clInputDevice::getInstance(0)->m_type, INPUT_DEVICE_NULL);
    EXPECT_EQ(clInputDevice::getInstance(1)->m_type, INPUT_DEVICE_PAD);
    EXPECT_EQ(clInputDevice::getInstance(-1), nullptr);
    EXPECT_EQ(clInputDevice::getInstance(2), nullptr);
    EXPECT_EQ(clInputDevice::getIndex(INPUT_DEVICE_PAD, 1), -1);
    EXPECT_EQ(clInputDevice::getInstanceOfType(static_cast<tdInputDeviceType>(5), 0), nullptr);
    EXPECT_EQ(clInputDevice::getType(7), -1);
    clInputDevice::destroy();
    EXPECT_EQ(clInputDevice::getCount(), 0);
    EXPECT_EQ(clInputDevice::getInstance(0), nullptr);
}

TEST(GameInput, StartsInNoGate) {
    const clGameInput in;
    EXPECT_EQ(in.m_gear, -1);
    EXPECT_EQ(in.m_steer, 0.0f);
    EXPECT_FALSE(in.m_intrude_trg);
    EXPECT_FALSE(in.m_view_trg);
}

class Devices : public ::testing::Test {
protected:
    void TearDown() override {
        clInputDevice::destroy();
        Zuz::Display::kvControllerManager::sm_presetIds.clear();
        clSystemZub::sm_jamma_flag = false;
        clInputDevicePad::sm_isDebug = nullptr;
        delete teSingleton<clMenuInput>::sm_instance;
        teSingleton<clMenuInput>::sm_instance = nullptr;
        Vorq::CSeq::SetReactiveSource(nullptr);
    }
    // A cabinet device fed from node 1's public record.
    clInputDevice* cabinet() {
        clSystemZub::sm_jamma_flag = true;
        EXPECT_EQ(clInputDevice::create(nullptr, INPUT_DEVICE_JAMMA), 1);
        return clInputDevice::getInstance(0);
    }
    void analogue(int steer, int gas, int brake) {
        zubjvio[1].analogue_in[0] = static_cast<std::uint16_t>(steer);
        zubjvio[1].analogue_in[1] = static_cast<std::uint16_t>(gas);
        zubjvio[1].analogue_in[2] = static_cast<std::uint16_t>(brake);
    }
};

TEST_F(Devices, CreationRules) {
    EXPECT_EQ(clInputDevice::create(nullptr, INPUT_DEVICE_JAMMA), 0); // cabinet I/O off
    Zuz::Display::kvControllerManager::sm_presetIds = {7, 9};
    clInputDevice::destroy();
    EXPECT_EQ(clInputDevice::create(nullptr, INPUT_DEVICE_PAD), 1);
    EXPECT_EQ(clInputDevice::create(nullptr, INPUT_DEVICE_PAD), 1);
    EXPECT_EQ(clInputDevice::create(nullptr, INPUT_DEVICE_PAD), 0);
    EXPECT_EQ(static_cast<clInputDevicePad*>(clInputDevice::getInstance(1))->m_id, 9u);
    EXPECT_EQ(clInputDevice::create(nullptr, INPUT_DEVICE_NULL), 1);
    EXPECT_EQ(clInputDevice::create(nullptr, INPUT_DEVICE_NULL), 0);
    EXPECT_EQ(clInputDevice::create(nullptr, static_cast<tdInputDeviceType>(9)), 0);
    EXPECT_EQ(clInputDevice::getTypeCount(INPUT_DEVICE_PAD), 2);
    EXPECT_EQ(clInputDevice::getIndex(INPUT_DEVICE_NULL, 0), 2);
}

TEST_F(Devices, CabinetReadingsMapToAxesAndBits) {
    clInputDevice* d = cabinet();
    struct stCase {
        int steer, gas, brake;
        float axis0, axis4, axis5;
        std::uint32_t pedalBits;
    };
    const int c = clInputDeviceJamma::m_center, w = clInputDeviceJamma::m_w;
    const stCase cases[] = {
        {c, 35000, 29000, 0.0f, 0.0f, 0.0f, 0},
        {65535, 35000 - 100, 29000, 1.0f, 0.0f, 0.0f, 0}, // limited
        {c - w / 2, 35000 + 20480, 29000 + 20480, -0.5f, 1.0f, 1.0f, 0x30},
        {c, 35000 + 12288, 29000, 0.0f, 0.6f, 0.0f, 0}, // exactly 0.6: no bit
        {c, 35000 + 12289, 29000, 0.0f, 12289.0f / 20480.0f, 0.0f, 0x10},
    };
    for (const auto& k : cases) {
        analogue(k.steer, k.gas, k.brake);
        clInputDevice::update();
        EXPECT_FLOAT_EQ(d->m_axis[0], k.axis0);
        EXPECT_FLOAT_EQ(d->m_axis[4], k.axis4);
        EXPECT_FLOAT_EQ(d->m_axis[5], k.axis5);
        EXPECT_EQ(d->m_sw & 0x30, k.pedalBits);
    }
    zubjvio[1].sw[0][0] = 0x0020 | 0x0080 | 0x0002 | 0x4000;
    zubjvio[1].testsw = 0x80;
    clInputDevice::update();
    EXPECT_EQ(d->m_sw & 0xA00000CFu, 0x1u | 0x4u | 0x40u | 0x80000000u | 0x20000000u);
    zubjvio[1].sw[0][0] = 0;
    zubjvio[1].testsw = 0;
}

TEST_F(Devices, HeldLeverRepeatsAfterThirtyThenEveryEight) {
    clInputDevice* d = cabinet();
    analogue(clInputDeviceJamma::m_center, 35000, 29000);
    clInputDevice::update();
    zubjvio[1].sw[0][0] = 0x0020; // lever left
    std::vector<int> repeats;
    for (int f = 0; f < 60; ++f) {
        clInputDevice::update();
        if (d->m_rep & 0x1)
            repeats.push_back(f);
    }
    EXPECT_EQ(repeats, (std::vector<int>{0, 30, 38, 46, 54}));
    zubjvio[1].sw[0][0] = 0;
}

TEST_F(Devices, CombinedDeviceMergesOneFrameBehind) {
    clSystemZub::sm_jamma_flag = true;
    ASSERT_EQ(clInputDevice::create(nullptr, INPUT_DEVICE_BOTH), 1);
    ASSERT_EQ(clInputDevice::create(nullptr, INPUT_DEVICE_JAMMA), 1);
    analogue(clInputDeviceJamma::m_center + clInputDeviceJamma::m_w / 2, 35000, 29000);
    clInputDevice::update();
    EXPECT_FLOAT_EQ(clInputDevice::getInstance(0)->m_axis[0], 0.0f);
    clInputDevice::update();
    EXPECT_FLOAT_EQ(clInputDevice::getInstance(0)->m_axis[0], 0.5f);
}

TEST_F(Devices, PadEventsAndDebugCombinations) {
    Zuz::Display::kvControllerManager::sm_presetIds = {3};
    ASSERT_EQ(clInputDevice::create(nullptr, INPUT_DEVICE_PAD), 1);
    auto* pad = static_cast<clInputDevicePad*>(clInputDevice::getInstance(0));
    kvController* ctl = clInputDevice::sm_cm->getController(0);
    kvController other(4);
    using E = Zuz::Display::kvDefaultInterfaceManager::stEvent;
    auto post = [&](E::Kind k, kvController* c, int code, unsigned short stick = 0, float x = 0,
                    float y = 0) {
        clInputDevice::sm_im->post(E{k, nullptr, c, code, stick, x, y});
    };
    post(E::Stick, ctl, 0, 2, 0.0f, 1.0f); // first direction-pad report with y 1.0 is dropped
    post(E::ButtonDown, ctl, kvController::RIGHT_PAD_RIGHT_BUTTON);
    post(E::ButtonDown, &other, kvController::RIGHT_PAD_UP_BUTTON); // another controller
    clInputDevice::update();
    EXPECT_EQ(pad->m_sw & 0xF, 0u);
    EXPECT_EQ(pad->m_sw & 0x30, 0x10u);
    EXPECT_FLOAT_EQ(pad->m_axis[4], 1.0f);
    post(E::Stick, ctl, 0, 2, 0.0f, 1.0f);
    clInputDevice::update();
    EXPECT_EQ(pad->m_sw & 0xF, 0x4u);

    post(E::ButtonDown, ctl, kvController::LOWER_LEFT_TRIGGER);
    post(E::ButtonDown, ctl, kvController::LOWER_RIGHT_TRIGGER);
    clInputDevice::update();
    EXPECT_EQ(pad->m_sw & 0x20000000u, 0u); // outside debug mode: nothing
    clInputDevicePad::sm_isDebug = [] { return true; };
    clInputDevice::update();
    EXPECT_EQ(pad->m_sw & 0x20000000u, 0x20000000u);
}

TEST_F(Devices, KeyboardBitsLastOneFrame) {
    ASSERT_EQ(clInputDevice::create(nullptr, INPUT_DEVICE_KEYBORD), 1);
    clInputDevice* k = clInputDevice::getInstance(0);
    using E = Zuz::Display::kvDefaultInterfaceManager::stEvent;
    clInputDevice::sm_im->post(E{E::KeyDown, nullptr, nullptr, kvKey::C, 0, 0, 0});
    clInputDevice::update();
    EXPECT_EQ(k->m_sw, 0x40u);
    EXPECT_EQ(k->m_trg, 0x40u);
    clInputDevice::update();
    EXPECT_EQ(k->m_sw, 0u);
}

TEST_F(Devices, MenuCursorTiming) {
    clInputDevice::sm_device_list.push_back(std::make_unique<clInputDevice>());
    clInputDevice* d = clInputDevice::getInstance(0);
    clMenuInput* m = clMenuInput::create();
    m->setEnable(true);
    auto run = [&](float steer, int frames) {
        std::vector<int> moves;
        for (int f = 0; f < frames; ++f) {
            d->m_axis[0] = steer;
            m->exec();
            if (m->getMoveCursor() != 0)
                moves.push_back(f);
        }
        return moves;
    };
    // Half a turn: a move in the second frame, then after 72, then every 12.
    EXPECT_EQ(run(0.5f, 100), (std::vector<int>{1, 73, 85, 97}));
    EXPECT_TRUE(m->chkSW(0x2) || m->getMoveCursor() == 0);
    run(0.0f, 1);
    // Straight to full lock: the walk through zone 2 moves at once; at full
    // lock the next move comes 9 frames later, then every 9.
    EXPECT_EQ(run(1.0f, 30), (std::vector<int>{0, 9, 18, 27}));
    run(0.0f, 1);
    // From the centre straight to zone 2: a move in that frame.
    EXPECT_EQ(run(0.9f, 1), (std::vector<int>{0}));
    EXPECT_EQ(m->m_ffb_count, 4); // the click (no cabinet I/O)
}

TEST_F(Devices, MenuButtonsNeedAFreshPress) {
    clInputDevice::sm_device_list.push_back(std::make_unique<clInputDevice>());
    clInputDevice* d = clInputDevice::getInstance(0);
    clMenuInput* m = clMenuInput::create();
    d->m_axis[4] = 1.0f; // gas held while the screen starts
    m->setEnable(true);
    m->exec();
    EXPECT_EQ(m->getButton(), 0);
    d->m_axis[4] = 0.0f;
    m->exec();
    d->m_axis[4] = 0.8f;
    m->exec();
    EXPECT_EQ(m->getButton(), 1);
    EXPECT_TRUE(m->chkSW(0x10));
    m->exec();
    EXPECT_FALSE(m->chkSW(0x10));
    // Gas and VIEW CHANGE held at enable: the latch is the gas, exec sees VIEW CHANGE.
    d->m_sw = 0x40;
    d->m_axis[4] = 1.0f;
    m->setEnable(true);
    EXPECT_EQ(m->m_button_latch, 1);
    m->exec();
    EXPECT_EQ(m->getButton(), 3);
}

TEST_F(Devices, LeverTableAndSequentialShift) {
    clInputDevice::sm_device_list.push_back(std::make_unique<clInputDevice>());
    clInputDevice* d = clInputDevice::getInstance(0);
    clGameInput in;
    struct stCase {
        std::uint32_t sw;
        int lever, gear;
    };
    const stCase cases[] = {{5, 2, 0}, {1, 1, -1}, {9, 3, 1},   {4, 4, 2},   {8, 5, 3},  {2, 6, -1},
                            {6, 7, 4}, {10, 8, 5}, {15, 0, -1}, {12, 0, -1}, {0, 0, -1}, {3, 0, -1}};
    for (const auto& c : cases) {
        d->m_sw = c.sw;
        d->m_trg = 0;
        in.update();
        EXPECT_EQ(in.m_lever, c.lever) << c.sw;
        EXPECT_EQ(in.m_gear, c.gear) << c.sw;
    }
    d->m_sw = 0;
    d->m_trg = 0x2000; // upper right trigger: sequential, one up
    in.m_gear = 4;
    in.update();
    EXPECT_TRUE(in.m_sequential);
    EXPECT_EQ(in.m_gear, 5);
    EXPECT_EQ(in.m_lever, 8);
    in.update(); // still at the top
    EXPECT_EQ(in.m_gear, 5);
    d->m_trg = 0x2000 | 0x400; // both: up wins
    in.m_gear = 1;
    in.update();
    EXPECT_EQ(in.m_gear, 2);
    d->m_trg = 0x400;
    in.m_gear = -1;
    in.update();
    EXPECT_EQ(in.m_gear, -1);
    d->m_trg = 0x40;
    in.update();
    EXPECT_TRUE(in.m_view_trg);
    d->m_trg = 0;
    in.update();
    EXPECT_FALSE(in.m_view_trg);
}

} // namespace
