#include "main/util/text/teBound.h"

#include <gtest/gtest.h>

TEST(teBound, DefaultAndClamp) {
    teBound<int, 0, 255, 0, 255> b;
    EXPECT_EQ(b.get(), 0);
    b = 300;
    EXPECT_EQ(b.get(), 255);
    b = -4;
    EXPECT_EQ(b.get(), 0);
    b = 17;
    EXPECT_EQ(static_cast<int>(b), 17);
    teBound<int, 0, 96, 96, 96> closing;
    EXPECT_EQ(closing.get(), 96);
    teBound<int, 0, 96, 96, 96> c2(120);
    EXPECT_EQ(c2.get(), 96);
}

TEST(teBound, BitWidths) {
    EXPECT_EQ((teBound<bool, false, true, false, true>::bitWidth()), 1);
    EXPECT_EQ((teBound<unsigned char, 0, 3, 0, 3>::bitWidth()), 2);
    EXPECT_EQ((teBound<unsigned char, 0, 5, 0, 5>::bitWidth()), 3);
    EXPECT_EQ((teBound<unsigned char, 0, 7, 0, 7>::bitWidth()), 3);
    EXPECT_EQ((teBound<signed char, 0, 23, 0, 23>::bitWidth()), 5);
    EXPECT_EQ((teBound<int, 0, 96, 96, 96>::bitWidth()), 7);
    EXPECT_EQ((teBound<unsigned char, 0, 255, 0, 255>::bitWidth()), 8);
    EXPECT_EQ((teBound<unsigned short, 0, 9999, 0, 9999>::bitWidth()), 14);
    EXPECT_EQ((teBound<unsigned short, 0, 65535, 0, 65535>::bitWidth()), 16);
    EXPECT_EQ((teBound<unsigned long, 0, 999999, 0, 999999>::bitWidth()), 20);
    EXPECT_EQ((teBound<unsigned long, 0, 16777215, 0, 16777215>::bitWidth()), 24);
    EXPECT_EQ((teBound<unsigned long, 0, 99999999, 0, 99999999>::bitWidth()), 27);
}

TEST(teBound, SignedTypesAndBool) {
    teBound<signed char, -5, 5, 0, 5> s(-100);
    EXPECT_EQ(s.get(), -5);
    teBound<bool, false, true, false, true> f;
    EXPECT_FALSE(f.get());
    f = true;
    EXPECT_TRUE(f.get());
}
