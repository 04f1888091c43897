#include "main/io/clGameInput.h"
#include "main/io/clInputDevice.h"

#include <gtest/gtest.h>

#include <memory>

TEST(InputDevice, LookupByIndexIsBounded) {
    EXPECT_EQ(clInputDevice::getInstance(0), nullptr);
    clInputDevice::sm_device_list.push_back(std::make_unique<clInputDevice>());
    clInputDevice::sm_device_list.push_back(std::make_unique<clInputDevice>(INPUT_DEVICE_PAD));
    ASSERT_EQ(clInputDevice::getCount(), 2);
    EXPECT_EQ(clInputDevice::getInstance(0)->m_type, INPUT_DEVICE_NULL);
    EXPECT_EQ(clInputDevice::getInstance(1)->m_type, INPUT_DEVICE_PAD);
    EXPECT_EQ(clInputDevice::getInstance(-1), nullptr);
    EXPECT_EQ(clInputDevice::getInstance(2), nullptr);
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
