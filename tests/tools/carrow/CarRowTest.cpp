// The operators' car row printer, run as a program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Programs.h"

namespace {

struct ToolRun {
    int status;
    std::string out;
};

ToolRun carRow(std::vector<std::string> args) {
    args.insert(args.begin(), CAR_ROW_PATH);
    const zz::test::RunResult r = zz::test::runProgram(args);
    return {r.status, r.output};
}

TEST(CarRowTool, PrintsACarAndItsModels) {
    const ToolRun r = carRow({"4"});
    EXPECT_EQ(0, r.status);
    EXPECT_NE(std::string::npos, r.out.find("car 4 CAR_ID_FD3S\n")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("first own model 21, colour set 21..26, maker-wide 5, record 3"))
        << r.out;
    EXPECT_NE(std::string::npos, r.out.find("factory wing on body types: 0 1 2 3\n"));
    EXPECT_NE(std::string::npos, r.out.find("brake lamp 0 data/car/brakelamp/brakelamp_maz_FD3S.kvb\n"));
    EXPECT_NE(std::string::npos,
              r.out.find("model 22 FD3S_INNOCENT_BLUE_MICA nick maz_FD3S-innocent_blue_mica"));
    EXPECT_NE(std::string::npos, r.out.find("maker \"Mazda RX－7 \" model \"Type R [FD3S]\""));
    EXPECT_EQ(std::string::npos, r.out.find("model 21 ")); // the grade's own model
}

TEST(CarRowTool, PrintsAModelAndRefusesBadIds) {
    const ToolRun m = carRow({"--model", "194"});
    EXPECT_EQ(0, m.status);
    EXPECT_NE(std::string::npos,
              m.out.find("model 194 JZS161_TAXI_DARK_GREEN_MICA nick toy_JZS161-taxi_dark_green_mica"
                         " maker-wide 32 car 43/43"))
        << m.out;
    EXPECT_EQ(1, carRow({"90"}).status);
    EXPECT_EQ(1, carRow({"-1"}).status);
    EXPECT_EQ(1, carRow({"--model", "245"}).status);
    EXPECT_EQ(2, carRow({"x"}).status);
    EXPECT_EQ(2, carRow({}).status);
}

} // namespace
