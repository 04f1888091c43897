#include "main/race/control/CIO.h"
#include "main/race/control/CIOSmplr.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Vorq;

namespace {

// (input gear, frames) in order; returns the output gear of every frame
std::vector<int> RunLever(CIO& io, const std::vector<std::pair<int, int>>& plan) {
    std::vector<int> out;
    clGameInput in;
    for (const auto& [gear, frames] : plan) {
        in.m_gear = gear;
        for (int i = 0; i < frames; ++i) {
            io.Drive(in);
            out.push_back(io.nGear);
        }
    }
    return out;
}

std::vector<int> Repeat(int value, int n) {
    return std::vector<int>(n, value);
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> r;
    for (const auto& p : parts)
        r.insert(r.end(), p.begin(), p.end());
    return r;
}

} // namespace

TEST(DrivingInput, ResetHoldsThirdGearUntilTheFirstFrame) {
    CIO io;
    io.fHandle = 0.3f;
    io.bStop = io.bPassing = true;
    io.Reset();
    EXPECT_EQ(io.nGear, 3);
    EXPECT_EQ(io.fHandle, 0.0f);
    EXPECT_FALSE(io.bStop);
    EXPECT_FALSE(io.bPassing);
    for (int h : io.nRunHistory)
        EXPECT_EQ(h, 10000);

    clGameInput in; // lever in no gate
    in.m_steer = 0.75f;
    in.m_gas = 0.4f;
    in.m_brake = 0.9f;
    io.Drive(in);
    EXPECT_EQ(io.nGear, 0);
    EXPECT_EQ(io.fHandle, -0.75f);
    EXPECT_EQ(io.fAccel, 0.4f);
    EXPECT_EQ(io.fBrake, 0.9f);
}

TEST(DrivingInput, GearFilter) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> plan;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"gate to gate through neutral keeps the last gate",
         {{2, 10}, {-1, 20}, {3, 5}},
         Join({Repeat(3, 10), Repeat(3, 20), Repeat(4, 5)})},
        {"lever left in neutral drops the gear on the 31st frame",
         {{1, 40}, {-1, 35}},
         Join({Repeat(2, 40), Repeat(2, 30), Repeat(0, 5)})},
        // gate changes at frames 1, 11, 21, 31 and 41: the fourth completes three short
        // runs and locks; the gate finally held must stay 51 frames before it counts
        {"rattling the lever locks neutral until one gate is held",
         {{0, 10}, {1, 10}, {0, 10}, {1, 10}, {2, 60}},
         Join({Repeat(1, 10), Repeat(2, 10), Repeat(1, 10), Repeat(0, 10), Repeat(0, 50), Repeat(3, 10)})},
        // the lock looks at three completed runs before the newest one: 59 frames lock, 60 do not
        {"three runs of 20 frames do not lock",
         {{0, 100}, {1, 20}, {0, 20}, {1, 20}, {0, 20}, {1, 20}},
         Join({Repeat(1, 100), Repeat(2, 20), Repeat(1, 20), Repeat(2, 20), Repeat(1, 20), Repeat(2, 20)})},
        {"runs of 19, 20 and 20 frames lock",
         {{0, 100}, {1, 19}, {0, 20}, {1, 20}, {0, 20}, {1, 5}},
         Join({Repeat(1, 100), Repeat(2, 19), Repeat(1, 20), Repeat(2, 20), Repeat(1, 20), Repeat(0, 5)})},
    };
    for (const Case& c : cases) {
        CIO io;
        io.Reset();
        EXPECT_EQ(RunLever(io, c.plan), c.expected) << c.name;
    }
}

TEST(DrivingInput, ReleasedLockDropsAGateLeftForNeutralAtOnce) {
    CIO io;
    io.Reset();
    const auto out = RunLever(io, {{0, 10}, {1, 10}, {0, 10}, {1, 10}, {2, 51}, {-1, 3}});
    ASSERT_EQ(out.size(), 94u);
    EXPECT_EQ(out[89], 0); // run 50 of the last gate: still locked
    EXPECT_EQ(out[90], 3); // run 51: released
    EXPECT_EQ(out[91], 0); // neutral right after the release
    EXPECT_EQ(io.nLock, 0);
    EXPECT_EQ(io.nLockOut, 0);
}

TEST(DrivingInput, PedalPlay) {
    struct Case {
        float accel, brake, wantAccel, wantBrake;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},  {0.2f, 0.26f, 0.0f, 0.0f}, {0.1f, 0.2f, 0.0f, 0.0f},
        {0.6f, 0.63f, 0.5f, 0.5f}, {1.0f, 1.0f, 1.0f, 1.0f},  {1.3f, 1.2f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        CIOBase io;
        io.fAccel = c.accel;
        io.fBrake = c.brake;
        io.MakeLoseness();
        EXPECT_NEAR(io.fAccel, c.wantAccel, 1e-6f) << c.accel;
        EXPECT_NEAR(io.fBrake, c.wantBrake, 1e-6f) << c.brake;
    }
}

TEST(InputSampler, RecordsUpToItsCapacityAndPlaysBack) {
    CIOSmplr smplr(2);
    clGameInput a;
    a.m_steer = -0.5f;
    a.m_gas = 1.0f;
    a.m_brake = 0.25f;
    a.m_gear = 4;
    a.m_intrude_trg = true;
    clGameInput b;
    b.m_view_trg = true;
    smplr.Sample(a);
    smplr.Sample(b);
    smplr.Sample(a); // full: ignored
    ASSERT_EQ(smplr.Count(), 2);

    const clGameInput back = smplr.At(1).GetInput();
    EXPECT_EQ(back.m_gear, -1);
    EXPECT_FALSE(back.m_intrude_trg);
    EXPECT_TRUE(back.m_view_trg);
    const clGameInput first = smplr.At(0).GetInput();
    EXPECT_EQ(first.m_steer, -0.5f);
    EXPECT_EQ(first.m_gas, 1.0f);
    EXPECT_EQ(first.m_brake, 0.25f);
    EXPECT_EQ(first.m_gear, 4);
    EXPECT_TRUE(first.m_intrude_trg);
    EXPECT_EQ(first.m_lever, 0);
    EXPECT_FALSE(first.m_sequential);

    const zz::test::TempFolder dir("inputsmpl");
    const std::string path = dir.file("smpl.h");
    ASSERT_TRUE(smplr.WriteFile(path.c_str()));
    std::ifstream f(path);
    std::stringstream text;
    text << f.rdbuf();
    EXPECT_EQ(text.str(), "int\tnInputSmplNum = 2 ;\n"
                          "const\tSInputSmpl\tInputSmplAry[] = {\n"
                          " {\t-0.500000,\t1.000000,\t0.250000,\t\t4,\ttrue,false },\n"
                          " {\t0.000000,\t0.000000,\t0.000000,\t\t-1,\tfalse,true },\n"
                          "};\n");

    EXPECT_FALSE(smplr.WriteFile(dir.file("missing/smpl.h").c_str()));
}
