#pragma once

#include "main/race/course/CourseIds.h"

#include <cstdint>

enum EGameMode : int32_t {
    EGameMode_NONE = 0,
    EGameMode_MapRunner = 1,
    EGameMode_MovieEdit = 2,
    EGameMode_Ending = 3,
    EGameMode_Story = 4,
    EGameMode_Battle = 5,
    EGameMode_TimeAttack = 6,
    EGameMode_TenFight = 7,
    EGameMode_Target = 8,
    EGameMode_TERMINAL
};

enum EPlayView : int32_t { EPlayView_1st = 0, EPlayView_3rd = 1, EPlayView_etc = 2, EPlayView_TERMINAL };
enum ETransmission : int32_t { ETransmission_AT = 0, ETransmission_MT = 1, ETransmission_TERMINAL };
enum EConstruction : int32_t {
    EConstruction_Both = 0,
    EConstruction_Left = 1,
    EConstruction_Right = 2,
    EConstruction_TERMINAL
};

enum ECarType : int32_t {
    ECarType_NONE = 0,
    ECarType_38RS,
    ECarType_RSR,
    ECarType_AVALANCHE,
    ECarType_SE3P,
    ECarType_FD3S,
    ECarType_FC3S,
    ECarType_JCESE,
    ECarType_GG3P,
    ECarType_CT9A,
    ECarType_CP9A,
    ECarType_CE9A,
    ECarType_Z16A,
    ECarType_CT9A_IX,
    ECarType_CP9A_V,
    ECarType_BNR34,
    ECarType_BCNR33,
    ECarType_BNR32,
    ECarType_Z33,
    ECarType_Z32,
    ECarType_S30,
    ECarType_S15,
    ECarType_RPS13,
    ECarType_GDB,
    ECarType_GC8,
    ECarType_BL5,
    ECarType_CXD,
    ECarType_GDBF,
    ECarType_JZA80,
    ECarType_JZA70,
    ECarType_SW20,
    ECarType_JZX100,
    ECarType_JZS161,
    ECarType_UCF10,
    ECarType_Z31,
    ECarType_RESERVED1,
    ECarType_RESERVED2,
    ECarType_RESERVED3,
    ECarType_RC2, // traffic kinds from here on
    ECarType_NZE121,
    ECarType_KZH100G,
    ECarType_TRUCK,
    ECarType_TERMINAL
};
static_assert(ECarType_RC2 == 38 && ECarType_TERMINAL == 42);

// Story chapters and story rivals are numbered in chapter order; their names are story data.
enum ESeries : int32_t { ESeries_NONE = 0, ESeries_TERMINAL = 88 };
enum ECharacter : int32_t {
    ECharacter_NONE = 0,
    ECharacter_Exhibition_1 = 140,
    ECharacter_Exhibition_2 = 141,
    ECharacter_Exhibition_3 = 142,
    ECharacter_TERMINAL = 143
};

// Lengths and lateral offsets in mm (negative to the left), speeds in mm/s. File names are
// borrowed and must stay valid until the race set-up has returned.
struct SConfigMyCar {
    ECarType eCarType;
    int32_t nTunePower;
    int32_t nTuneHandling;
    ETransmission eTransMission;
    EPlayView ePlayView;
    bool bRetireEnable;
    bool bIsCardPlay;
    bool bFreeReverse;
};

struct SConfigRaceField {
    EStage eStage;
    EConstruction eConstruction;
    EAreaId eStartAreaId;
    float fStartAZ;
    float fGoalOdo;
    float fStartPX;
};

struct SConfigStory {
    int32_t nLap;
    int32_t nLoss;
    ESeries eSeries;
    int32_t nCharacterNum;
    ECharacter eCharacterAry[3];
    ECarType eCarTypeAry[3];
};

struct SConfigBattle {
    bool bNoBoost;
    int32_t nPlayerNo;
    int32_t nRivalNum;
    int32_t nPcbAry[3];
    int32_t nNoAry[3];
    ECarType eCarTypeAry[3];
    int32_t nTunePowerAry[3];
    int32_t nTuneHandlingAry[3];
    int32_t nRndSeed;
};

struct SConfigTimeAttack {
    bool bOtherIsExist;
    const char* pGhostTrailName;
    ECarType eCarType;
};

struct SConfigTenFight {
    int32_t nLevel;
};

struct SConfigTarget {
    ECarType eCarType;
    int32_t nTunePower;
    int32_t nTuneHandling;
    int32_t nLiveHour;
    const char* pTrailName;
    bool bCrown;
    bool bUnused;
};

struct SConfigMovie {
    bool bUnused0;
    bool bUnused1;
    const char* pTrailNameAry[4];
    float fGhostInterAry[4];
    int32_t nUnused;
};

struct SConfigSampling {
    bool bAutoSampling;
    const char* pFileNameAry[4];
    int32_t nUnused;
};

struct SConfigPlay {
    SConfigMyCar MyCar;
    SConfigRaceField RaceField;
    EGameMode eGameMode;
    SConfigStory Story;
    SConfigBattle Battle;
    SConfigTimeAttack TimeAttack;
    SConfigTenFight TenFight;
    SConfigTarget Target;
    SConfigMovie Movie;
    SConfigSampling Sampling;
};
