#include "main/io/clInputDevice.h"
#include "main/io/clMenuInput.h"
#include "main/io/clSystemZub.h"
#include "main/io/zubjvio.h"
#include "main/race/control/CSeq.h"
#include "main/race/control/clGameInput.h"

#include "engine/core/object/kvSmartPointer.h"
#include "engine/display/kvAGLEWindow.h"
#include "engine/display/kvDisplayLibrary.h"
#include "engine/display/kvInterfaceManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "tests/support/TempFolder.h"
#include "tests/support/engine/RunningEngine.h"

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

class Devices : public zz::test::RunningEngine {
protected:
    void SetUp() override {
        RunningEngine::SetUp();
        Zuz::libKVDisplay_arkRegister();
        // No joystick of this machine is opened: the devices are named in the test's folder.
        Zuz::Display::kvAGLEController::setDevicePrefix((m_folder.path() + "/js").c_str());
    }
    void TearDown() override {
        clInputDevice::destroy();
        if (m_joystick >= 0)
            close(m_joystick);
        Zuz::Display::kvAGLEController::setDevicePrefix(nullptr);
        clSystemZub::sm_jamma_flag = false;
        clInputDevicePad::sm_isDebug = nullptr;
        delete teSingleton<clMenuInput>::sm_instance;
        teSingleton<clMenuInput>::sm_instance = nullptr;
        Vorq::CSeq::SetReactiveSource(nullptr);
        RunningEngine::TearDown();
    }
    // Joystick 0 as a pipe the test writes the kernel's joystick events into (8 bytes each: time,
    // value, type, number, little-endian).
    void plugJoystick() {
        const std::string path = m_folder.path() + "/js0";
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        m_reader = open(path.c_str(), O_RDONLY | O_NONBLOCK); // held so the writer's open does not wait
        m_joystick = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        close(m_reader);
        ASSERT_GE(m_joystick, 0);
    }
    void joystickEvent(unsigned type, unsigned number, std::int16_t value) {
        const auto v = static_cast<std::uint16_t>(value);
        const unsigned char record[8] = {0,
                                         0,
                                         0,
                                         0,
                                         static_cast<unsigned char>(v & 0xFF),
                                         static_cast<unsigned char>(v >> 8),
                                         static_cast<unsigned char>(type),
                                         static_cast<unsigned char>(number)};
        ASSERT_EQ(write(m_joystick, record, sizeof record), 8);
    }
    zz::test::TempFolder m_folder{"devices"};
    int m_reader = -1;
    int m_joystick = -1;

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
    clInputDevice::destroy();
    // Two joysticks (0 and 1; a gap at 2 ends nothing, 3 is found too): one pad each.
    for (const char* name : {"/js0", "/js1", "/js3"})
        ASSERT_EQ(mkfifo((m_folder.path() + name).c_str(), 0600), 0);
    EXPECT_EQ(clInputDevice::create(nullptr, INPUT_DEVICE_PAD), 1);
    EXPECT_EQ(clInputDevice::controllerCount(), 3);
    EXPECT_EQ(clInputDevice::create(nullptr, INPUT_DEVICE_PAD), 1);
    EXPECT_EQ(clInputDevice::create(nullptr, INPUT_DEVICE_PAD), 1);
    EXPECT_EQ(clInputDevice::create(nullptr, INPUT_DEVICE_PAD), 0);
    EXPECT_EQ(static_cast<clInputDevicePad*>(clInputDevice::getInstance(2))->m_id, 2u);
    EXPECT_EQ(clInputDevice::create(nullptr, INPUT_DEVICE_NULL), 1);
    EXPECT_EQ(clInputDevice::create(nullptr, INPUT_DEVICE_NULL), 0);
    EXPECT_EQ(clInputDevice::create(nullptr, static_cast<tdInputDeviceType>(9)), 0);
    EXPECT_EQ(clInputDevice::getTypeCount(INPUT_DEVICE_PAD), 3);
    EXPECT_EQ(clInputDevice::getIndex(INPUT_DEVICE_NULL, 0), 3);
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
    plugJoystick();
    ASSERT_EQ(clInputDevice::create(nullptr, INPUT_DEVICE_PAD), 1);
    EXPECT_EQ(clInputDevice::controllerCount(), 1);
    auto* pad = static_cast<clInputDevicePad*>(clInputDevice::getInstanceOfType(INPUT_DEVICE_PAD, 0));
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(clInputDevice::create(nullptr, INPUT_DEVICE_PAD), 0); // one joystick, one pad

    constexpr unsigned kButton = 1;
    constexpr unsigned kAxis = 2;
    joystickEvent(kAxis, 5, -32767); // the direction pad's first report with y 1.0 is dropped
    joystickEvent(kButton, 1, 1);    // right pad right
    clInputDevice::update();
    EXPECT_EQ(pad->m_sw & 0xF, 0u);
    EXPECT_EQ(pad->m_sw & 0x30, 0x10u);
    EXPECT_FLOAT_EQ(pad->m_axis[4], 1.0f);
    joystickEvent(kAxis, 5, 0);
    joystickEvent(kAxis, 5, -32767);
    clInputDevice::update();
    EXPECT_EQ(pad->m_sw & 0xF, 0x4u);

    joystickEvent(kButton, 4, 1); // lower left trigger
    joystickEvent(kButton, 5, 1); // lower right trigger
    clInputDevice::update();
    EXPECT_EQ(pad->m_sw & 0x20000000u, 0u); // outside debug mode: nothing
    clInputDevicePad::sm_isDebug = [] { return true; };
    clInputDevice::update();
    EXPECT_EQ(pad->m_sw & 0x20000000u, 0x20000000u);
}

TEST_F(Devices, KeyboardBitsLastOneFrame) {
    // The window's keyboard reads standard input: a pipe here.
    int keys[2];
    ASSERT_EQ(pipe(keys), 0);
    const int savedInput = dup(STDIN_FILENO);
    ASSERT_EQ(dup2(keys[0], STDIN_FILENO), STDIN_FILENO);
    close(keys[0]);
    {
        Zuz::Core::kvSmartPointer<Zuz::Display::kvWindow> window;
        window.adopt(
            static_cast<Zuz::Display::kvWindow*>(Zuz::Display::kvWindow::_instantiateFromPool(nullptr)));
        ASSERT_NE(window.get(), nullptr);
        ASSERT_EQ(clInputDevice::create(window.get(), INPUT_DEVICE_KEYBORD), 1);
        clInputDevice* k = clInputDevice::getInstance(0);
        ASSERT_EQ(write(keys[1], "c", 1), 1);
        clInputDevice::update();
        EXPECT_EQ(k->m_sw, 0x40u);
        EXPECT_EQ(k->m_trg, 0x40u);
        clInputDevice::update();
        EXPECT_EQ(k->m_sw, 0u);
        clInputDevice::destroy();
    }
    close(keys[1]);
    dup2(savedInput, STDIN_FILENO);
    close(savedInput);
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
