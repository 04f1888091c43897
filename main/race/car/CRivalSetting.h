#pragma once

#include "main/race/car/CSetting.h"
#include "main/race/control/CConfigLoader.h"
#include "main/race/pace/SRivalAccData.h"

#include <cstdint>

namespace Vorq {

struct SRivalSettingSet {
    ECarType eCarType;
    SEnvData Env;
    SPowerData Power;
    SBodyData Body;
    SHitBoxData HitBox;
    SSusData Sus;
    SRivalAccData Acc;
    SSwayData Sway;
    SBandData Band;
    STuneData Tune;
    float fLevel;
    float fFeatureAry[3]; // second, third and fourth feature values
    bool bFeature1;
    bool bFeature2;
    int32_t nEventFirst;
    float fEventFirstOdo;
    int32_t nEventLast;
    float fEventLastOdo;
    int32_t nReserved;
    bool bFeatureSw;
};

struct STargetSettingSet {
    int32_t nCarType;
    SEnvData Env;
    SBandData Band;
    SBodyData Body;
    SHitBoxData HitBox;
};

struct SLxRivalSettingSet {
    int32_t nCarType;
    SEnvData Env;
    SBodyData Body;
    SHitBoxData HitBox;
    SBandData Band;
};

struct SOtherSettingPtSet {
    ECarType eCarType;
    const SEnvData* pEnv;
    const SBodyData* pBody;
    const SHitBoxData* pHitBox;
};

// Parameter sets of the computer rivals: story, Ten and target.
class CRivalSetting {
public:
    static void StaticInit();
    static void StaticEnd();

    // story rival
    const SRivalSettingSet* GetSettingPt(EStage stage, ECarType car, ECharacter character, int lap,
                                         const STireDimension& dim, int loss, int assist, float startOdo);
    // Ten rival
    const SRivalSettingSet* GetSettingPt(EStage stage, ECarType car, const STireDimension& dim, int level,
                                         int phase);
    // target rival
    const SRivalSettingSet* GetSettingPt(EStage stage, ECarType car, const STireDimension& dim, int myPower,
                                         int myHandling, int targetPower, int targetHandling, bool crown);

    static int GetTenFightCharIndex(int level, int phase);
    static ECarType GetTenFightCarType(int level, int phase);
    static int TenStageIndex(EStage stage);

    void CopyDefault();
    void SetDimension(const STireDimension& dim, ECarType car);
    void Sub_SetTune(float level);
    void Sub_SetAcc_10AndTarget(float level);
    void Sub_SetAcc_Story(float level);
    void AddFeatureStory(ECharacter character, int lap, int loss, int assist, float startOdo);
    void AddFeature10(int stageIndex, int level, int phase);
    void AddFeature31(int stageIndex, int phase);
    void AddFeatureTarget(ECourse course, int myPower, int myHandling, int targetPower, int targetHandling,
                          bool crown);

    EStage eStage = EStage_NONE;
    int32_t nCourseKind = 1;
    SRivalSettingSet Set = {};

    static STenFightTable* pTFTable;

private:
    void Begin(EStage stage);
    void SetFeatures(const int32_t* f);
    const STenFightTable& Table() const;
};

class CTargetSetting {
public:
    const STargetSettingSet* GetSettingPt(ECarType car, const STireDimension& dim);
    void CopyDefault();
    void SetDimension(const STireDimension& dim, ECarType car);

    STargetSettingSet Set = {};
};

class CLxRivalSetting {
public:
    const SLxRivalSettingSet* GetSettingPt(ECarType car, const STireDimension& dim);
    void CopyDefault();
    void SetDimension(const STireDimension& dim, ECarType car);

    SLxRivalSettingSet Set = {};
};

class COtherSetting {
public:
    static const SOtherSettingPtSet RC2;
    static const SOtherSettingPtSet NZE121;
    static const SOtherSettingPtSet KZH100G;
    static const SOtherSettingPtSet TRUCK;

    static const SOtherSettingPtSet* GetSettingPtPt(ECarType car);
};

} // namespace Vorq
