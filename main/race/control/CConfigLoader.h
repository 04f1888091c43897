#pragma once

#include "main/race/control/SConfigPlay.h"
#include "main/race/control/SPlayRecords.h"
#include "main/race/course/CAreaProcessor.h"

#include <cstdint>
#include <cstdio>

namespace Vorq {

struct SStorySeries {
    SConfigRaceField RaceField;
    int32_t nCharacterNum;
    ECharacter eCharacterAry[3];
    float fRestTime;
    float fMyFirstSpeed;
    float fSuspendOdo;
    bool bSuspendCarryover;
};

struct SStoryRivalFeature {
    ECharacter eCharacter;
    float fLevel;
    int32_t nLevelSel;
    int32_t nBandParamAry[10];
    int32_t nFeatureAry[5];
    bool bFeatureSw;
    bool bStartConfig;
    float fStartOfsAZ;
    float fStartOfsPX;
    float fStartSpeed;
    int32_t eEventFirst; // 0 none, 1 Ambush, 2 Chase, 3 Wait
    float fEventFirstOdo;
    int32_t eEventLast; // 0 none, 1 Dropout, 2 Blow, 3 Spin, 4 HalfSpin
    float fEventLastOdo;
    int32_t nReserved;
};

struct STenFightTime {
    float fRestTime;
    float fExtendTime;
    float fResultRestTime;
    float fResultRestTime2;
};

// The Ten table: 356 four-byte values.
struct STenFightTable {
    int32_t nAllCharacterType[31][5];
    int32_t nCharacterSet10[10][10];
    float fLevelCurve10[10];
    float fPowerLv1_1st;
    float fPowerLv1_2nd;
    float fPowerLv1_9thAry[8];
    float fPowerLv1_BossAry[8];
    float fPowerLv10_1st;
    float fPowerLv10_2nd;
    float fPowerLv10_9thAry[8];
    float fPowerLv10_BossAry[8];
    float fPhaseCurve31[31];
    float fPower_1stAry[8];
    float fPower_30thAry[8];
    float fPower_BossAry[8];

    // the sum of the table's bytes, each a signed byte
    int32_t GetCheckSum() const;
};
static_assert(sizeof(STenFightTable) == 1424);

// An open text: a line is at most 255 characters.
class CFileBase {
public:
    CFileBase() = default;
    ~CFileBase() { Close(); }
    CFileBase(const CFileBase&) = delete;
    CFileBase& operator=(const CFileBase&) = delete;

    bool Open(const char* path);
    void Close();
    // false at the end of the file
    bool ReadLine();
    // reads on until a line holds the label; 1 when found, 0 at the end of the file
    int MoveToLabel(const char* label);

    FILE* pFile = nullptr;
    char cPath[128] = {};
    char cLine[256] = {};
};

// Braces and commas become blanks.
void BraceColonToSpace(char* line);
// Drops blanks, tabs and line feeds.
void CutBlank(char* line);

int Enum_FromString(const char* word, const char* const* names, int count);
EGameMode GameMode_FromString(const char* word);
ECarType CarType_FromString(const char* word);
ECharacter Character_FromString(const char* word);
ESeries Series_FromString(const char* word);
EConstruction Construction_FromString(const char* word);
EPlayView PlayView_FromString(const char* word);
ETransmission Transmission_FromString(const char* word);
EConstruction ConstructionName_To_Construction(const char* name);
ECharacter CharacterName_To_Character(const char* name);

extern const char* const gEGameModeName[EGameMode_TERMINAL];
extern const char* const gEPlayViewName[EPlayView_TERMINAL];
extern const char* const gETransmissionName[ETransmission_TERMINAL];
extern const char* const gEConstructionName[EConstruction_TERMINAL];
extern const char* const gECarTypeName[ECarType_TERMINAL];

class CConfigLoader {
public:
    static SStorySeries GetStorySeries(const char* path, int index, ESeries series);
    static SStoryRivalFeature GetStoryRivalFeature(const char* path, ECharacter character, int index);
    static STenFightTime GetTenFightTime(const char* path, int level);
    static STenFightTable GetTenFightTable(const char* path);

    static EGameMode GetMode(const char* path);
    static SConfigMyCar GetMyCar(const char* path);
    static SConfigRaceField GetRaceField(const char* path);
    static SConfigStory GetStory(const char* path);
    static SConfigBattle GetBattle(const char* path);
    static SConfigTimeAttack GetTimeAttack(const char* path);
    static SConfigTenFight GetTenFight(const char* path);
    static SConfigTarget GetTarget(const char* path);
    static SConfigSampling GetSampling(const char* path);
};

int LoadDummyInt(const char* path);
float LoadDummyFloat(const char* path);

#define VORQ_CONFIG_DUMP(Name, Type)                                                                         \
    void Output_##Name(const Type& r, int x, int y);                                                         \
    void Disp_##Name(const Type& r, int x, int y);                                                           \
    void Print_##Name(const Type& r);
VORQ_CONFIG_DUMP(ConfigPlay, SConfigPlay)
VORQ_CONFIG_DUMP(ConfigMyCar, SConfigMyCar)
VORQ_CONFIG_DUMP(ConfigRaceField, SConfigRaceField)
VORQ_CONFIG_DUMP(ConfigStory, SConfigStory)
VORQ_CONFIG_DUMP(ConfigBattle, SConfigBattle)
VORQ_CONFIG_DUMP(ConfigTimeAttack, SConfigTimeAttack)
VORQ_CONFIG_DUMP(ConfigTenFight, SConfigTenFight)
VORQ_CONFIG_DUMP(ConfigTarget, SConfigTarget)
VORQ_CONFIG_DUMP(ConfigSampling, SConfigSampling)
VORQ_CONFIG_DUMP(JctBlock, SInfoJctBlockDisp)
VORQ_CONFIG_DUMP(JctSelect, S2DInfoJctSelect)
#undef VORQ_CONFIG_DUMP

} // namespace Vorq
