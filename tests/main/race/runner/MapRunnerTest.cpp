// The course inspection mode, fed through input device 0.
#include "main/io/clInputDevice.h"
#include "main/race/course/StageData.h"
#include "main/race/runner/CMapRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Vorq;

namespace {

constexpr float kStartAZ = 20000.0f;

geo::CVector3 WorldPoint(const CSlit& s) {
    return {s.vPos.y, s.fY, s.vPos.x};
}

struct Input {
    float steer = 0, stick = 0, accel = 0, brake = 0;
    uint32_t held = 0, pressed = 0;
};

class MapRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Init_AllArea();
        proc.Init(StageAry[EStage_Dev_OsAround].ppArea);
        clInputDevice::sm_device_list.push_back(std::make_unique<clInputDevice>());
        dev = clInputDevice::getInstance(0);
        runner.Init(&proc);
        runner.SetFirst(Area(), kStartAZ, 0.0f);
    }
    void TearDown() override { clInputDevice::destroy(); }

    static SAreaData* Area() { return StageAry[EStage_Dev_OsAround].ppArea[0]; }

    void Frame(const Input& in, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            dev->m_sw = in.held;
            dev->m_trg = i == 0 ? in.pressed : 0;
            dev->m_axis[0] = in.steer;
            dev->m_axis[1] = in.stick;
            dev->m_axis[4] = in.accel;
            dev->m_axis[5] = in.brake;
            runner.Drive();
        }
    }

    // the course distance and lateral offset of a world point, found afresh from it
    void Locate(const geo::CVector3& p, float* odo, float* px) const {
        CSlit s = runner.Slit;
        s.Consist(geo::CVector2(p.z, p.x));
        *odo = s.fOdo;
        *px = s.fPX;
        EXPECT_NEAR(p.y, s.fY, 1.0f);
    }

    CAreaProcessorLoop proc;
    CMapRunner runner;
    clInputDevice* dev = nullptr;
};

geo::CVector3 RowOf(const Zuz::Math::kvMatrix44f& m, int r) {
    return {m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2]};
}

} // namespace

TEST_F(MapRunnerTest, SetFirstPlacesTheMarkersAcrossTheRoad) {
    EXPECT_EQ(runner.nFrame, 0);
    EXPECT_EQ(runner.fOdo, kStartAZ);
    EXPECT_EQ(runner.fPX, 0.0f);
    EXPECT_EQ(runner.Slit.GetArea(), Area());
    EXPECT_FLOAT_EQ(runner.Slit.fOdo, kStartAZ);
    const float want[4] = {-8100, -2700, 2700, 8100};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(runner.fMarkerPX[k], want[k]);
        EXPECT_EQ(runner.vMarker[k].x, runner.Slit.vPos.y);
        EXPECT_EQ(runner.vMarker[k].z, runner.Slit.vPos.x);
    }
    EXPECT_EQ(runner.aView, runner.Slit.aPhi + geo::CAngle::FromUnits(32768));
}

TEST_F(MapRunnerTest, FliesAlongTheRoadWithTheSticks) {
    struct Case {
        Input in;
        int frames;
        float odoPerFrame, pxPerFrame;
    };
    const Case cases[] = {
        {{0.0f, 1.0f}, 10, 3500.0f, 0.0f},        {{0.0f, -0.5f}, 4, -437.5f, 0.0f},
        {{0.5f, 0.0f}, 10, 0.0f, 45.0f},          {{-1.0f, 0.0f}, 5, 0.0f, -180.0f},
        {{1.0f, 1.0f, 0.5f}, 3, 3500.0f, 180.0f}, // an accelerator at half still flies
    };
    for (const Case& c : cases) {
        runner.SetFirst(Area(), kStartAZ, 0.0f);
        Frame(c.in, c.frames);
        EXPECT_FLOAT_EQ(runner.fOdo, kStartAZ + c.frames * c.odoPerFrame);
        EXPECT_NEAR(runner.fPX, c.frames * c.pxPerFrame, 1e-3f);
        EXPECT_FLOAT_EQ(runner.Slit.fOdo, runner.fOdo);
        EXPECT_NEAR(runner.Slit.fPX, runner.fPX, 1e-2f);
        EXPECT_EQ(runner.nFrame, c.frames);
        EXPECT_EQ(runner.aView, runner.Slit.aPhi + geo::CAngle::FromUnits(32768));
    }
}

TEST_F(MapRunnerTest, FliesAcrossAreasWithoutJumps) {
    runner.SetFirst(Area(), kStartAZ, 2000.0f);
    geo::CVector2 last = runner.Slit.vPos;
    int areas = 0;
    const SAreaData* area = runner.Slit.GetArea();
    for (int f = 0; f < 4000; ++f) {
        Frame({0.0f, 1.0f});
        const float d = (runner.Slit.vPos - last).Length();
        ASSERT_GT(d, 3500.0f * 0.75f) << f << " in " << runner.Slit.GetArea()->pName;
        ASSERT_LT(d, 3500.0f * 1.25f) << f << " in " << runner.Slit.GetArea()->pName;
        ASSERT_NEAR(runner.Slit.fPX, 2000.0f, 1e-2f) << f;
        last = runner.Slit.vPos;
        if (runner.Slit.GetArea() != area) {
            area = runner.Slit.GetArea();
            ++areas;
        }
    }
    EXPECT_FLOAT_EQ(runner.fOdo, kStartAZ + 4000 * 3500.0f);
    EXPECT_GE(areas, 3);
}

TEST_F(MapRunnerTest, AcceleratorStopsAndTurnsTheView) {
    struct Case {
        float steer;
        int16_t lookUnits;
    };
    // a quarter turn at full lock
    for (const Case& c : {Case{1.0f, 16384}, Case{-0.5f, -8192}, Case{0.0f, 0}}) {
        runner.SetFirst(Area(), kStartAZ, 0.0f);
        Frame({c.steer, 1.0f, 0.8f}, 5);
        EXPECT_EQ(runner.fOdo, kStartAZ);
        EXPECT_EQ(runner.fPX, 0.0f);
        EXPECT_EQ(runner.nFrame, 5);
        EXPECT_EQ(runner.aView, runner.Slit.aPhi + geo::CAngle::FromUnits(32768) + geo::CAngle(c.lookUnits));
    }
}

TEST_F(MapRunnerTest, OffsetBeyondAnEdgeIsPulledBackToIt) {
    runner.fPX = 50000.0f;
    Frame({});
    EXPECT_FLOAT_EQ(runner.fPX, runner.Slit.fPXRight);
    EXPECT_NEAR(runner.Slit.fPX, runner.fPX, 1e-2f);
    runner.fPX = -50000.0f;
    Frame({});
    EXPECT_FLOAT_EQ(runner.fPX, runner.Slit.fPXLeft);

    runner.fPX = 0.0f;
    for (int i = 0; i < 100; ++i) {
        Frame({1.0f, 0.2f});
        ASSERT_LE(runner.fPX, runner.Slit.fPXRight + 180.0f);
    }
    EXPECT_NEAR(runner.fPX, runner.Slit.fPXRight, 200.0f);
}

TEST_F(MapRunnerTest, MarkerSelectionStopsAtBothEnds) {
    struct Step {
        uint32_t pressed;
        int sel;
    };
    const Step steps[] = {{0x8, 1}, {0x8, 2}, {0x8, 3}, {0x8, 3}, {0x4, 2}, {0xC, 2},
                          {0x0, 2}, {0x4, 1}, {0x4, 0}, {0x4, 0}, {0x1, 0}};
    for (const Step& s : steps) {
        Frame({.pressed = s.pressed});
        EXPECT_EQ(runner.nMarkerSel, s.sel) << std::hex << s.pressed;
    }
    // held bits move the offset; newly pressed lever bits alone do not
    EXPECT_EQ(runner.fMarkerPX[0], -8100.0f);
}

TEST_F(MapRunnerTest, HeldBitsMoveTheSelectedMarkerWithinLimits) {
    Frame({.pressed = 0x8}); // marker 1
    Frame({.held = 0x1}, 10);
    EXPECT_EQ(runner.fMarkerPX[1], -3200.0f);
    Frame({.held = 0x2}, 20);
    EXPECT_EQ(runner.fMarkerPX[1], -2200.0f);
    Frame({.held = 0x3}, 5);
    EXPECT_EQ(runner.fMarkerPX[1], -2200.0f);
    EXPECT_EQ(runner.fMarkerPX[0], -8100.0f);
    EXPECT_EQ(runner.fMarkerPX[2], 2700.0f);

    Frame({.pressed = 0x8});
    Frame({.pressed = 0x8}); // marker 3
    Frame({.held = 0x2}, 500);
    EXPECT_EQ(runner.fMarkerPX[3], 30000.0f);
    Frame({.pressed = 0x4}); // marker 2
    Frame({.held = 0x1}, 700);
    EXPECT_EQ(runner.fMarkerPX[2], -30000.0f);
    EXPECT_EQ(runner.fMarkerPX[3], 30000.0f);
}

TEST_F(MapRunnerTest, MarkersStandAtTheirOffsetsOrOnTheLaneCentres) {
    Frame({0.0f, 1.0f}, 7);
    Frame({.pressed = 0x8});
    Frame({.held = 0x2}, 10); // marker 1 at -2200
    const float want[4] = {-8100, -2200, 2700, 8100};
    for (int k = 0; k < 4; ++k) {
        float odo, px;
        Locate(runner.vMarker[k], &odo, &px);
        EXPECT_NEAR(odo, runner.fOdo, 1.0f) << k;
        EXPECT_NEAR(px, want[k], 1.0f) << k;
    }
    EXPECT_NEAR(runner.Slit.fPX, runner.fPX, 1e-2f); // the position itself is back

    Frame({.brake = 0.9f});
    const SLaneData lane = runner.Slit.GetArea()->GetLaneData(runner.Slit.GetAZ());
    for (int k = 0; k < 4; ++k) {
        float odo, px;
        Locate(runner.vMarker[k], &odo, &px);
        EXPECT_NEAR(px, lane.fLanePX[k], 1.0f) << k;
    }
    Frame({.brake = 0.5f});
    for (int k = 0; k < 4; ++k) {
        float odo, px;
        Locate(runner.vMarker[k], &odo, &px);
        EXPECT_NEAR(px, want[k], 1.0f) << k;
    }
}

TEST_F(MapRunnerTest, ShowsOneMarkerPerFrameAndFlipsTheSelectedOne) {
    runner.nMarkerSel = 2;
    std::vector<int> flipped;
    for (int f = 1; f <= 24; ++f) {
        Frame({0.0f, 0.3f});
        ASSERT_EQ(runner.nFrame, f);
        SInfoCarDisp disp{};
        disp.bPassing = true;
        runner.GetInfoCarDisp(&disp);
        const int k = f % 4;
        const geo::CVector3 pos = RowOf(disp.mBody, 3);
        EXPECT_NEAR(pos.x, runner.vMarker[k].x * 0.01f, 1e-3f);
        EXPECT_NEAR(pos.y, runner.vMarker[k].y * 0.01f, 1e-3f);
        EXPECT_NEAR(pos.z, runner.vMarker[k].z * 0.01f, 1e-3f);
        EXPECT_NEAR(RowOf(disp.mBody, 0).Length(), 0.15f, 1e-5f);
        EXPECT_NEAR(RowOf(disp.mBody, 1).y, 0.15f, 1e-5f);
        const float h = runner.Slit.aPhi.Rad();
        const geo::CVector3 back = RowOf(disp.mBody, 2) * (1.0f / 0.15f);
        const float along = back.x * std::sin(h) + back.z * std::cos(h);
        EXPECT_NEAR(std::fabs(along), 1.0f, 1e-3f);
        if (along < 0)
            flipped.push_back(f);
        EXPECT_TRUE(disp.bDisp);
        EXPECT_FALSE(disp.bBrakeLamp);
        EXPECT_FALSE(disp.bLampSub);
        EXPECT_TRUE(disp.bPassing); // left as the caller had it
        for (int w = 0; w < 4; ++w) {
            EXPECT_EQ(disp.mTireAry[w], disp.mBody);
            EXPECT_EQ(disp.mTireLocalAry[w], Zuz::Math::kvMatrix44f::identityMatrix);
            EXPECT_EQ(disp.fTireSpinAry[w], 0.0f);
        }
    }
    EXPECT_EQ(flipped, (std::vector<int>{2, 14}));
}

TEST_F(MapRunnerTest, CameraFollowsBehindAndAbove) {
    Frame({0.0f, 1.0f}, 3);
    SInfoCarCamera cam{};
    runner.GetInfoCarCamera(&cam);
    EXPECT_FLOAT_EQ(cam.fFovY, 73.0f * 0.017453294f);
    EXPECT_EQ(cam.fNear, 5.0f);
    EXPECT_EQ(cam.fSpeedEffect1, 0.0f);
    EXPECT_EQ(cam.fSpeedEffect2, 0.0f);

    const float h = runner.Slit.aPhi.Rad();
    const geo::CVector3 fwd(std::sin(h), 0.0f, std::cos(h));
    const geo::CVector3 road = WorldPoint(runner.Slit);
    const geo::CVector3 eye = (road - fwd * 8000.0f + geo::CVector3(0, 2100, 0)) * 0.01f;
    const auto toView = [&](const geo::CVector3& p) {
        const float* m = cam.mView.m;
        return geo::CVector3(p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12],
                             p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                             p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]);
    };
    const geo::CVector3 e = toView(eye);
    EXPECT_NEAR(e.Length(), 0.0f, 1e-2f);
    const geo::CVector3 ahead = toView((road + fwd * 100000.0f + geo::CVector3(0, 2100, 0)) * 0.01f);
    EXPECT_NEAR(ahead.x, 0.0f, 1e-2f);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-2f);
    EXPECT_NEAR(ahead.z, -1080.0f, 1e-1f); // 8 m behind the runner, 100 m ahead of it
}

TEST_F(MapRunnerTest, InfoLinesShowPlaceAndMarkers) {
    Frame({0.5f, 0.0f}, 10); // 450 mm to the right
    Frame({.pressed = 0x8});
    CMapRunner::SInfoLine lines[CMapRunner::kInfoLineNum];
    runner.GetInfoLines(lines);
    struct Want {
        int x, y;
        std::string text;
    };
    const Want want[] = {
        {45, 0, " LZ:   20.0"},
        {46, 1, std::string(" ") + Area()->pName + "           "},
        {46, 2, " az:   20.0  / px:  450  "},
        {50, 3, "   [ -8100 ]  "},
        {50, 4, ">> [ -2700 ]  "},
        {50, 5, "   [  2700 ]  "},
        {50, 6, "   [  8100 ]  "},
    };
    for (int i = 0; i < CMapRunner::kInfoLineNum; ++i) {
        EXPECT_EQ(lines[i].nX, want[i].x) << i;
        EXPECT_EQ(lines[i].nY, want[i].y) << i;
        EXPECT_EQ(lines[i].Text, want[i].text) << i;
    }
    runner.DispInfo(); // silent in this build
}

TEST_F(MapRunnerTest, WithoutInputDeviceTheRunnerStandsStill) {
    clInputDevice::destroy();
    runner.Drive();
    runner.Drive();
    EXPECT_EQ(runner.nFrame, 2);
    EXPECT_EQ(runner.fOdo, kStartAZ);
    EXPECT_EQ(runner.fPX, 0.0f);
    EXPECT_EQ(runner.nMarkerSel, 0);
}
