#include "main/race/course/CFloatEdit.h"
#include "main/race/course/CPaceMaker.h"
#include "main/race/course/CRampDB.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

using namespace Vorq;

// The compiled ramp lists are what the route generator gives on this network, except the
// one ramp whose stated count it does not reproduce.
TEST(RampDB, RoutesMatchTheCompiledRampLists) {
    Init_AllArea();
    CRampDB db;
    db.Init();
    ASSERT_EQ(db.nRamp, ERamp_TERMINAL - 1);
    for (int r = 0; r < db.nRamp; ++r) {
        const SRampData& ramp = RampAry[r + 1];
        SCOPED_TRACE(ramp.pName);
        float sum = 0;
        for (int i = db.RouteBegin(r); i < db.RouteEnd(r); ++i)
            sum += db.Branch[i].fProbab;
        EXPECT_FLOAT_EQ(sum, 1.0f);
        if (r + 1 == ERamp_KgDown_Shibaura) {
            EXPECT_EQ(db.RouteEnd(r) - db.RouteBegin(r), 1);
            continue;
        }
        ASSERT_EQ(db.RouteEnd(r) - db.RouteBegin(r), ramp.nStage);
        for (int i = db.RouteBegin(r); i < db.RouteEnd(r); ++i) {
            const SStageProbab& sp = ramp.pStage[i - db.RouteBegin(r)];
            EXPECT_EQ(sp.fProbab, db.Branch[i].fProbab);
            SAreaData* const* list = StageAry[sp.eStage].ppArea;
            for (int k = 0; k < db.Branch[i].nArea; ++k)
                EXPECT_EQ(list[k]->eAreaId, db.Branch[i].pArea[k]);
            EXPECT_EQ(list[db.Branch[i].nArea], nullptr);
        }
    }
    db.End();
    EXPECT_TRUE(db.Branch.empty());
}

TEST(RampDB, WritesTheStageTablesAsText) {
    Init_AllArea();
    CRampDB db;
    db.Init();
    const zz::test::TempFolder folder("ramp");
    const std::string path = folder.file("ramp_areas.txt");
    ASSERT_EQ(db.Write_StagesAreaAry(path.c_str()), 1);
    std::ifstream in(path);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "static SAreaData  * const       Target_Os_Tonbori01_Ary[] = {");
    EXPECT_EQ(second, "\t\t\t\t\t\t& Area_OsTonbori,");
    EXPECT_EQ(db.Write_RampEnum("/nonexistent-folder/x.txt"), 0);
}

TEST(PaceMaker, WeightsFromTuneCountsAndLevels) {
    struct Case {
        int power, handling;
        float norm, h10, p10, ps600, h22, p22;
    } cases[] = {
        {0, 0, 1, 0, 0, 0, 0, 0},
        {10, 10, 0, 0, 0, 1, 0, 0},
        {10, 11, 0, 0, 0, 1.0f - 1.0f / 13, 1.0f / 13, 0},
        {23, 23, 0, 0, 0, -1, 1, 1},
        {-5, 3, 1, 0, -0.3f, 0.3f, 0, 0},
        {0, 10, 1, 0, -1, 1, 0, 0},
        {6, 2, 0.8f, -0.4f, 0, 0.6f, 0, 0},
    };
    for (const Case& c : cases) {
        CPaceMaker m;
        m.Init(c.power, c.handling);
        SCOPED_TRACE(std::to_string(c.power) + "," + std::to_string(c.handling));
        EXPECT_NEAR(m.fRateNorm, c.norm, 1e-6f);
        EXPECT_NEAR(m.fRate10Handle, c.h10, 1e-6f);
        EXPECT_NEAR(m.fRate10Pow, c.p10, 1e-6f);
        EXPECT_NEAR(m.fRate600ps, c.ps600, 1e-6f);
        EXPECT_NEAR(m.fRate22Handle, c.h22, 1e-6f);
        EXPECT_NEAR(m.fRate22Pow, c.p22, 1e-6f);
        const float speeds[6] = {100, 100, 100, 100, 100, 100};
        EXPECT_NEAR(m.Blend(speeds), 100.0f, 1e-3f); // the weights sum to one
    }
    CPaceMaker r;
    r.Init(0.6f, 0.0f);
    EXPECT_NEAR(r.fRate22Pow, 0.3f, 1e-6f);
    EXPECT_NEAR(r.fRate22Handle, 0.3f, 1e-6f);
    EXPECT_NEAR(r.fRateNorm, 0.4f, 1e-6f);
}

TEST(FloatEdit, KeepsThirtyTwoEntriesButStillSetsAndAdvances) {
    CFloatEdit e;
    float values[40] = {};
    for (int i = 0; i < 33; ++i)
        e.Regist(float(i), &values[i], 0.0f, 100.0f, 1.0f, "v");
    EXPECT_EQ(e.nEntry, 32);
    EXPECT_EQ(values[32], 32.0f); // the 33rd is not stored but its value is set
    EXPECT_EQ(e.nRowNext, 33);
    EXPECT_EQ(e.Entry[5].nY, 5);
    e.Regist(8, 11, 3.0f, &values[35], 0.0f, 111111.11f, 5.0f, "VPre");
    EXPECT_EQ(values[35], 3.0f);
    e.Disp(0, 0);
    e.Disp(0, 0);
    EXPECT_EQ(e.nFrame, 2);
}
