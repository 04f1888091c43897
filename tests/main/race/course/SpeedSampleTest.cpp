#include "main/race/course/CSlit.h"
#include "main/race/course/CSpeedKeyer.h"
#include "main/race/course/CSpeedSampler.h"
#include "main/race/course/StageData.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace Vorq;

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A course position placed by hand: the samplers read only its area, odo and offset.
struct Pos {
    CSlit slit;
    Pos& At(EAreaId area, float az, float px = 0.0f) {
        slit.AreaInfo.pArea = pAreaAry[area];
        slit.fSigmaAZMax = 1000000.0f;
        slit.fOdo = slit.fSigmaAZMax + az;
        slit.fPX = px;
        return *this;
    }
};

class SpeedFile : public ::testing::Test {
protected:
    void SetUp() override { Init_AllArea(); }
    void TearDown() override {
        CSpeedKeyer::FileClose();
        CSpeedSampler::FileClose();
    }
    zz::test::TempFolder folder{"speed"};
    std::string path = folder.file("speed.txt");
    Pos pos;
};

} // namespace

TEST(CSpeedKeyer, StepBySpeedAndCourse) {
    struct {
        float speed;
        ECourse course;
        float step;
    } const cases[] = {
        {70000.0f, ECourse_Hakone, 833.3333f},  {61111.11f, ECourse_Hakone, 1388.8889f},
        {60000.0f, ECourse_Hakone, 1388.8889f}, {55555.555f, ECourse_Hakone, 2500.0f},
        {40000.0f, ECourse_Hakone, 2500.0f},    {36111.11f, ECourse_Hakone, 1388.8889f},
        {90000.0f, ECourse_Metro, 833.3333f},   {84722.22f, ECourse_Metro, 1666.6666f},
        {80000.0f, ECourse_Osaka, 1666.6666f},  {76388.89f, ECourse_Metro, 2222.2222f},
        {70000.0f, ECourse_Metro, 2222.2222f},  {66666.664f, ECourse_Metro, 1388.8889f},
        {0.0f, ECourse_Metro, 1388.8889f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSpeedKeyer::GetSpeedStep(c.speed, c.course), c.step) << c.speed << " course " << c.course;
}

// Keys come at most once per 20 m bucket and only when the speed has moved on by more
// than the step since the last key; an area change closes one block and opens the next.
TEST_F(SpeedFile, KeyerWritesKeysAndAreaBlocks) {
    ASSERT_TRUE(CSpeedKeyer::FileOpen(path.c_str()));
    const float step = CSpeedKeyer::GetSpeedStep(1388.8889f, ECourse_Metro);
    CSpeedKeyer::Sampling(pos.At(EAreaId(3), 1000).slit, 20000);           // first sample: nothing
    CSpeedKeyer::Sampling(pos.At(EAreaId(3), 21000).slit, step);           // exactly the step: no key
    CSpeedKeyer::Sampling(pos.At(EAreaId(3), 41000, 1500.7f).slit, 25000); // key in bucket 2
    CSpeedKeyer::Sampling(pos.At(EAreaId(3), 45000).slit, 50000);          // same bucket: no key
    CSpeedKeyer::Sampling(pos.At(EAreaId(3), 61000).slit, 26000);          // only 1000 from the last key
    CSpeedKeyer::Sampling(pos.At(EAreaId(3), 81000, -300).slit, 27000);    // 2000 from the last key
    CSpeedKeyer::Sampling(pos.At(EAreaId(4), 500, -250.9f).slit, 30000);   // next area
    CSpeedKeyer::FileClose();
    const std::string a = AreaId_To_AreaName(EAreaId(3)), b = AreaId_To_AreaName(EAreaId(4));
    EXPECT_EQ(Slurp(path), "SampleStart\tNONE_AREA\n"
                           "\t 40000.000000f // 90\t, 1500\n"
                           "\t 80000.000000f // 97\t, -300\n"
                           "SampleFinish\t" +
                               a + "\n\nSampleStart\t" + b +
                               "\n"
                               "\t 0.000000f // 108\t, -250\n"
                               "SampleFinish\tNONE_AREA\t//====================\n\n\n");
}

TEST_F(SpeedFile, KeyerJustAboveTheStepWritesAKey) {
    ASSERT_TRUE(CSpeedKeyer::FileOpen(path.c_str()));
    const float step = CSpeedKeyer::GetSpeedStep(1000.0f, ECourse_Metro);
    CSpeedKeyer::Sampling(pos.At(EAreaId(3), 1000).slit, 0);
    CSpeedKeyer::Sampling(pos.At(EAreaId(3), 21000).slit, std::nextafter(step, 1e9f));
    CSpeedKeyer::FileClose();
    EXPECT_NE(Slurp(path).find("\t 20000.000000f // 5\t, 0\n"), std::string::npos);
}

// The sampler writes a line each time a speed-cell key has been passed since the last sample.
TEST_F(SpeedFile, SamplerWritesAtPassedCellKeys) {
    const SAreaData* area = pAreaAry[3];
    ASSERT_GE(area->nSpeed, 3);
    const float k1 = area->pSpeed[1].fAZ;
    ASSERT_TRUE(CSpeedSampler::FileOpen(path.c_str()));
    CSpeedSampler::Sampling(pos.At(EAreaId(3), k1 - 10).slit, 10000);
    CSpeedSampler::Sampling(pos.At(EAreaId(3), k1 + 10).slit, 20000); // passed k1
    CSpeedSampler::Sampling(pos.At(EAreaId(3), k1 + 20).slit, 30000); // k1 already written
    CSpeedSampler::Sampling(pos.At(EAreaId(4), 100).slit, 40000);
    CSpeedSampler::FileClose();
    char line[64];
    std::snprintf(line, sizeof line, "\t 72 // %f \n", double(k1));
    const std::string a = AreaId_To_AreaName(EAreaId(3)), b = AreaId_To_AreaName(EAreaId(4));
    EXPECT_EQ(Slurp(path), " // SampleStart\tNONE_AREA\n" + std::string(line) + "\t 144 // VorqMaxAZ_" + a +
                               " ,\n"
                               "SampleFinish\t" +
                               a + "\n\nSampleStart\t" + b +
                               "\n"
                               "\t 144 // 0.000000 \n"
                               "SampleFinish\tNONE_AREA\t//====================\n\n\n");
}

// Opening appends, and a second open keeps the open file; sampling or closing with no file
// open does nothing.
TEST_F(SpeedFile, OpenAppendsAndClosedFileIsSafe) {
    CSpeedKeyer::Sampling(pos.At(EAreaId(3), 1000).slit, 1);
    CSpeedSampler::Sampling(pos.At(EAreaId(3), 1000).slit, 1);
    CSpeedKeyer::FileClose();
    ASSERT_TRUE(CSpeedKeyer::FileOpen(path.c_str()));
    CSpeedKeyer::FileClose();
    ASSERT_TRUE(CSpeedKeyer::FileOpen(path.c_str()));
    ASSERT_TRUE(CSpeedKeyer::FileOpen("/nonexistent-dir/x.txt"));
    CSpeedKeyer::FileClose();
    const std::string one = "SampleStart\tNONE_AREA\nSampleFinish\tNONE_AREA\t//====================\n\n\n";
    EXPECT_EQ(Slurp(path), one + "SampleStart\tNONE_AREA\nSampleStart\tNONE_AREA\n"
                                 "SampleFinish\tNONE_AREA\t//====================\n\n\n");
    EXPECT_FALSE(CSpeedSampler::FileOpen("/nonexistent-dir/x.txt"));
    EXPECT_FALSE(CSpeedSampler::FileOpen(nullptr));
    Pos none;
    CSpeedSampler::Sampling(none.slit, 1); // a position never placed
}
