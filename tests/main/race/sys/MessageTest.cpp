#include "main/race/sys/VorqMessage.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace Vorq;

TEST(Diagnostics, CheckSumTakesSignedBytes) {
    const unsigned char bytes[] = {0x7F, 0x80};
    EXPECT_EQ(GetCheckSum(bytes, 2), -1);
    EXPECT_EQ(GetCheckSum(bytes, 0), 0);
    EXPECT_EQ(GetCheckSum(nullptr, 5), 0);
    // the cabinet build never reports an invalid value
    EXPECT_FALSE(CheckInvalidFloat(std::numeric_limits<float>::quiet_NaN()));
}

TEST(Diagnostics, ErrorCounterFormatsOnlyUpToItsLimit) {
    ErrConfigMaxCnt(20);
    ErrResetCnt();
    for (int i = 0; i < 20; ++i)
        ErrPrint("error %d", i);
    EXPECT_STREQ(ErrText(), "error 19");
    ErrPrint("error %d", 20);
    EXPECT_EQ(ErrCount(), 21);
    EXPECT_STREQ(ErrText(), "error 19"); // counted, not formatted
    ErrResetCnt();
    ErrPrint("again");
    EXPECT_STREQ(ErrText(), "again");
    // a long message is cut to the buffer
    ErrPrint("%s", std::string(1000, 'x').c_str());
    EXPECT_EQ(std::string(ErrText()).size(), 255u);
    ErrPrintGeo(geo::CVector3{}, "v");
    EXPECT_EQ(ErrCount(), 3);
}
