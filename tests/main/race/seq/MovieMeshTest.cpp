// The movie player's handle and the debug course mesh.
#include "RaceFixture.h"

#include "main/debug/mesh/CDispMesh.h"
#include "main/race/seq/CMovieEditWraps.h"
#include "main/render/clDrawPrimitive.h"

#include <cstring>

using namespace Vorq;

class Movie : public racetest::Race {};

TEST_F(Movie, ALiveCarDrivesSlotZeroAndIsRecordedWhileTheOthersReplay) {
    const std::string files[4] = {(dir / "car0.trail").string(), (dir / "car1.trail").string(),
                                  (dir / "car2.trail").string(), (dir / "car3.trail").string()};
    const char* names[4] = {files[0].c_str(), files[1].c_str(), files[2].c_str(), files[3].c_str()};
    const float inter[4] = {10.0f, 11.0f, 12.0f, 13.0f};
    CMovieEditWraps m;
    const EAreaId area = GetConfigRaceField_TimeAttack(EStage_TA_C1In).eStartAreaId;
    m.Init(area, 100.0f, false, names, true);
    m.RecMode_Start(2, inter);
    ASSERT_TRUE(CSeq::bIsInitialized);
    const int order[4] = {2, 0, 1, 3};
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(m.nCarOfSlot[s], order[s]);
        EXPECT_EQ(m.nSlotOfCar[order[s]], s);
    }
    const SConfigPlay& c = *CSeq::pConfig;
    EXPECT_EQ(c.eGameMode, EGameMode_MovieEdit);
    EXPECT_EQ(c.RaceField.eStage, EStage_Only_Left);
    EXPECT_FLOAT_EQ(c.RaceField.fStartAZ, 100000.0f);
    EXPECT_EQ(c.MyCar.eCarType, ECarType_SW20);
    EXPECT_EQ(c.Movie.pTrailNameAry[0], nullptr);
    EXPECT_STREQ(c.Movie.pTrailNameAry[1], names[0]);
    EXPECT_STREQ(c.Movie.pTrailNameAry[3], names[3]);
    EXPECT_FLOAT_EQ(c.Movie.fGhostInterAry[2], 11.0f);
    EXPECT_STREQ(c.Sampling.pFileNameAry[0], names[2]);
    EXPECT_EQ(CSeq::eSampleExtState, 1); // waits for the take
    m.MovieRecStart();
    EXPECT_EQ(CSeq::eSampleExtState, 2);
    m.SetMovieInter(2, 42.0f);
    EXPECT_FLOAT_EQ(CSeq::fGhostInterAry[0], 42.0f);
    for (int f = 0; f < 30; ++f)
        CSeq::Exec(clGameInput{});
    EXPECT_EQ(CSeq::ePlayView, EPlayView_3rd);
    m.MovieRecFinish();
    m.RecMode_Finish();
    EXPECT_FALSE(CSeq::bIsInitialized);
    EXPECT_TRUE(std::filesystem::exists(files[2])); // the live car's run was written
    m.End();
}

TEST_F(Movie, PlaybackKeepsTheCarNumbersAsSlots) {
    CMovieEditWraps m;
    const EAreaId area = GetConfigRaceField_TimeAttack(EStage_TA_C1In).eStartAreaId;
    m.Init(area, 50.0f, true, nullptr, false);
    m.PlayMode_Start(nullptr);
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(m.nCarOfSlot[s], s);
    EXPECT_EQ(CSeq::pConfig->RaceField.eStage, EStage_Only_Right);
    EXPECT_EQ(CSeq::pSamplerAry[0], nullptr);
    m.PlayMode_Finish();
    m.End();
}

TEST(DebugMesh, DrawsTheWindowOnRequestOnly) {
    Init_AllArea();
    const EAreaId id = GetConfigRaceField_TimeAttack(EStage_TA_C1In).eStartAreaId;
    SAreaData* a = pAreaAry[id];
    ASSERT_GT(a->nSection, 60);
    clDrawPrimitive* p = clDrawPrimitive::create(nullptr, nullptr);
    p->begin();
    CDispMesh::Disp(); // no request
    EXPECT_TRUE(p->road().empty());

    CDispMesh::bRequested = true;
    CDispMesh::pAreaData = a;
    CDispMesh::nSectionCur = 20;
    CDispMesh::Disp();
    EXPECT_FALSE(CDispMesh::bRequested);
    // 12 back and 32 ahead: 44 intervals, two road triangles and two walls of two each
    EXPECT_EQ(p->road().size(), 44u * 2 * 3);
    EXPECT_GE(p->wall().size(), 44u * 4 * 3);
    // the first road quad runs from the left edge of section 8 to its right edge
    const geo::CVector3 L = a->pSection[8].GetV3Left() * 0.01f;
    EXPECT_NEAR(p->road()[0].x, L.x, 1e-3f);
    EXPECT_NEAR(p->road()[0].z, L.z, 1e-3f);

    p->begin();
    CDispMesh::bRequested = true;
    CDispMesh::nSectionCur = 2; // the tail of the area before is drawn too
    CDispMesh::Disp();
    EXPECT_EQ(p->road().size(), 44u * 2 * 3);
    p->begin();
}

TEST(DebugMesh, TheBatchHoldsAtMost4096Triangles) {
    clDrawPrimitive* p = clDrawPrimitive::create(nullptr, nullptr);
    p->begin();
    const Zuz::Math::kvVec3f q[4] = {};
    int taken = 0;
    for (int i = 0; i < 3000; ++i)
        taken += p->entryRoad(q);
    EXPECT_EQ(taken, 2048);
    EXPECT_EQ(p->road().size(), 4096u * 3);
    p->begin();
}
