#include "main/race/course/StageData.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Vorq;

TEST(Stages, NamesAndLookups) {
    EXPECT_EQ(StageName_To_Stage("NONE"), EStage_NONE);
    EXPECT_EQ(StageName_To_Stage("ta_c1in"), EStage_NONE);
    EXPECT_EQ(StageName_To_Stage("TA_C1In"), EStage_TA_C1In);
    EXPECT_EQ(Stage_To_StageName(EStage_NONE), nullptr);
    EXPECT_STREQ(Stage_To_StageName(EStage_Test), "Test");
    EXPECT_EQ(Stage_To_StageName(EStage(338)), nullptr);
    EXPECT_STREQ(gEStageName[EStage_Series100], "Series100");
    EXPECT_STREQ(Course_To_CourseName(ECourse_Metro), "Metro");
    EXPECT_EQ(AreaId_To_AreaName(EAreaId(62)), nullptr);
    EXPECT_EQ(AreaName_To_AreaId("Test"), EAreaId_NONE);
    EXPECT_EQ(AreaName_To_AreaId("OsChuo"), EAreaId(2));
    EXPECT_STREQ(JctBlockName_FromJctBlockId(EJctBlockId(1)), "OsChuo_Entrance");
    EXPECT_STREQ(JctBlockName_FromJctBlockId(EJctBlockId(68)), "HkBackToFor_Exit");
    EXPECT_EQ(JctBlockName_FromJctBlockId(EJctBlockId(69)), nullptr);
    EXPECT_STREQ(JctStateName_FromJctState(EJctState_Right), "Right");
    EXPECT_EQ(JctStateName_FromJctState(EJctState(4)), nullptr);
}

TEST(Stages, AreaMembership) {
    EXPECT_EQ(AreaIsInStage(EStage_Series02, EAreaId_TkC1_In), EAreaId_NONE);
    EXPECT_EQ(AreaIsInStage(EStage_Free_Metro, EAreaId_NONE), EAreaId(10));
    EXPECT_EQ(AreaIsInStage(EStage_Branch_Osaka, EAreaId(12)), EAreaId_NONE);
    EXPECT_EQ(AreaIsInStage(EStage_Only_Left, EAreaId_NONE), EAreaId_NONE);
    EXPECT_EQ(AreaIsInStage(EStage_TA_C1In, EAreaId_NONE), EAreaId_TkGinza_Up);
    EXPECT_EQ(AreaIsInStage(EStage_TA_C1In, EAreaId_TkC1_In), EAreaId_TkC1_In);
    EXPECT_EQ(AreaIsInStage(EStage(400), EAreaId_TkC1_In), EAreaId_NONE);
    EXPECT_EQ(GetStageLength(EStage_Free_Metro), 0.0f);
    EXPECT_EQ(GetStageLength(EStage(-3)), 0.0f); // bounded rather than read outside the table
    EXPECT_EQ(GetStageLength(EStage(5000)), 0.0f);
}

TEST(Stages, GivenListsAreKept) {
    const char* series19[] = {"TkGinza_Up", "TkEdo_GinzaToC1", "TkC1_In", "TkHama_C1ToGinza", "TkGinza_Up"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(StageAry[EStage_Series19].ppArea[i]->pName, series19[i]);
    EXPECT_EQ(StageAry[EStage_Series19].ppArea[5], nullptr);
    EXPECT_EQ(StageAry[EStage_Series81].ppArea, nullptr);
    EXPECT_EQ(StageAry[EStage_Series01].eJctOperation, EJctOperation_Loop);
    EXPECT_EQ(StageAry[EStage_Series02].eJctOperation, EJctOperation_NONE);
    EXPECT_EQ(StageAry[EStage_Series42].eCourse, ECourse_Osaka);
    EXPECT_EQ(StageAry[EStage_Series54].eCourse, ECourse_Hakone);
    const char* kanda[] = {"TkC1_Out",      "TkEdo_C1ToN9",  "TkN9_Out",         "TkAri_N9ToRainbow",
                           "TkRainbow_Out", "TkShibaura_Up", "TkHama_ShibaToC1", "TkC1_Out"};
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(StageAry[EStage_Target_C1Out_Kandabashi01].ppArea[i]->pName, kanda[i]);
    EXPECT_EQ(StageAry[EStage_Target_HkFor].eJctOperation, EJctOperation_Loop);
    EXPECT_EQ(StageAry[EStage_Target_KsIn_Airport03].eJctOperation, EJctOperation_Straight);
    int test = 0;
    while (StageAry[EStage_Test].ppArea[test] != nullptr) {
        EXPECT_EQ(std::strncmp(StageAry[EStage_Test].ppArea[test]->pName, "Tk", 2), 0);
        ++test;
    }
    EXPECT_EQ(test, 18);
}

TEST(Ramps, DrawAndLookups) {
    EXPECT_EQ(GetStage_FromRamp(ERamp_Os_Tonbori, 0.999f), EStage_Target_Os_Tonbori59);
    EXPECT_EQ(GetStage_FromRamp(ERamp_KsIn_Daikoku, 0.5f), EStage_Target_KsIn_Daikoku02);
    EXPECT_EQ(GetStage_FromRamp(ERamp_KsIn_Daikoku, 0.4999f), EStage_Target_KsIn_Daikoku01);
    EXPECT_EQ(GetStage_FromRamp(ERamp_KsIn_Daikoku, 7.0f), EStage_Target_KsIn_Daikoku03);
    EXPECT_EQ(GetStage_FromRamp(ERamp_NONE, 0.1f), EStage_NONE);
    EXPECT_EQ(GetStage_FromRamp(ERamp(18), 0.1f), EStage_NONE);
    EXPECT_EQ(GetRamp_FromStage(EStage_Target_HkBack), ERamp_HkBack);
    EXPECT_EQ(GetRamp_FromStage(EStage_TA_C1In), ERamp_NONE);
    EXPECT_EQ(GetStartAreaId_FromRamp(ERamp_HkFor), EAreaId_HkBackToFor);
    EXPECT_EQ(GetStartAZ_FromRamp(ERamp_C1In_Kandabashi), 1535000.0f);
    EXPECT_EQ(GetStartAZ_FromRamp(ERamp(-1)), 0.0f);
    EXPECT_EQ(RampName_To_Ramp("KgUp_Haneda"), ERamp_KgUp_Haneda);
    EXPECT_EQ(RampName_To_Ramp("nope"), ERamp_NONE);
    const SRampStart hk = RampSt_FromRampStName("HkFor");
    EXPECT_EQ(hk.eArea, EAreaId_HkBackToFor);
    EXPECT_EQ(hk.fAZ, 380000.0f);
    const SRampStart none = RampSt_FromRampStName("Nowhere");
    EXPECT_STREQ(none.pName, "NONE");
    EXPECT_EQ(none.eArea, EAreaId_NONE);
    EXPECT_EQ(RampSt_FromRampStName("N9Out_Fukuzumi").fAZ, 1950000.0f);
    // the stated shares of C1In_Kandabashi
    const float kanda[] = {0.125f,   0.125f,   0.125f,   0.125f,   0.0625f, 0.0625f,
                           0.03125f, 0.03125f, 0.03125f, 0.03125f, 0.25f};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(RampAry[ERamp_C1In_Kandabashi].pStage[i].fProbab, kanda[i]);
    EXPECT_EQ(RampAry[ERamp_KgDown_Shibaura].pStage[13].fProbab, 0.5f);
}

TEST(MapCaption, SplitsAndDefaults) {
    EXPECT_EQ(GetMapText(EAreaId_TkN9_In, 1799999.0f), 8);
    EXPECT_EQ(GetMapText(EAreaId_TkN9_In, 1800000.0f), 3);
    EXPECT_EQ(GetMapText(EAreaId_TkN9_Out, 6500000.0f), 9);
    EXPECT_EQ(GetMapText(EAreaId_OsChuo, 5.0f), 17);
    EXPECT_EQ(GetMapText(EAreaId_HkBackToFor, 5.0f), 15);
    EXPECT_EQ(GetMapText(EAreaId_NONE, 5.0f), 0);
    EXPECT_EQ(GetMapText(EAreaId_Test, 5.0f), 0);
    EXPECT_EQ(GetMapText(EAreaId(99), 5.0f), 0);
}
