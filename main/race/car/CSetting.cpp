#include "main/race/car/CSetting.h"

#include "main/race/band/CBandSetting.h"
#include "main/race/course/StageData.h"
#include "main/race/curve/Curve.h"

#include <algorithm>

namespace Vorq {

namespace {

// Intermediate values of the counter-steer table follow 1 - (1 - x^0.8)^2.3 between the
// given points.
const float kCounterValues[33] = {0.0f,      0.137699f, 0.233407f, 0.313062f, 0.383156f, 0.446055f, 0.502895f,
                                  0.554578f, 0.60175f,  0.644901f, 0.684418f, 0.720613f, 0.75375f,  0.784053f,
                                  0.811714f, 0.836904f, 0.859776f, 0.880466f, 0.8991f,   0.915793f, 0.930653f,
                                  0.94378f,  0.955271f, 0.965216f, 0.973705f, 0.980825f, 0.986662f, 0.991302f,
                                  0.994835f, 0.997356f, 0.998967f, 0.999502f, 1.0f};
const STableData kCounterTable = {32, kCounterValues};

// Tune curve increments by course kind and level.
const int8_t kIncMu[2][24] = {{0, 2, 3, 4, 3, 3, 2, 3, 3, 1, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 1, 1},
                              {0, 3, 5, 6, 5, 5, 3, 5, 5, 2, 6, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 2, 2, 1}};
const int8_t kIncAcc[2][24] = {{0, 0, 3, 3, 3, 3, 3, 3, 3, 0, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 0, 0},
                               {0, 0, 4, 2, 2, 2, 4, 2, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}};
const int8_t kIncTop[2][24] = {{0, 4, 3, 3, 3, 3, 3, 3, 3, 5, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 1},
                               {0, 7, 6, 6, 6, 6, 6, 6, 6, 9, 6, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 1}};

const STuneData kTuneMin[2] = {{0.75f, 0.9f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.95f, 1.0f, 1.0f, 1.0f}};
const STuneData kTuneMax[2] = {{1.3367f, 1.28f, 1.2376f, 1.0517f, 1.207f},
                               {1.387f, 1.06f, 1.205f, 1.0513f, 1.205f}};

const SBrakeData kBrake[2][3] = {
    {{22222.22f, 38888.89f, 0.3f, 0.35f},
     {22222.22f, 48611.11f, 0.35f, 0.55f},
     {25000.0f, 61111.11f, 0.35f, 0.65f}},
    {{30555.55f, 61111.11f, 0.35f, 0.5f},
     {33333.33f, 72222.22f, 0.4f, 0.7f},
     {36111.11f, 86111.11f, 0.45f, 0.9f}},
};

const SSusData* const kSus[3] = {&normalSus, &hardSus, &heavySus};

const SSwayData kSway[3] = {
    {4.082e-05f, 0.0785f, &normalBodyAttTable, 25.0f, 6.0f, 1.57f},
    {3.292e-05f, 0.06977778f, &normalBodyAttTable, 25.0f, 6.0f, 1.57f},
    {3.092e-05f, 0.05233334f, &normalBodyAttTable, 35.0f, 9.0f, 1.57f},
};

const SYawWedgeData kYawWedge[2] = {{83333.33f, 43055.55f, 44444.45f, 27777.78f, 1.2f, 0.523333f},
                                    {111111.11f, 44444.45f, 83333.33f, 41666.66f, 1.2f, 0.523333f}};
const SYawGainData kYawGain[2] = {{20000.0f, -15000.0f, 35000.0f, 1.27f},
                                  {40000.0f, -55000.0f, 50000.0f, 1.3f}};
const SYawDampingData kYawDamping[2] = {{2700.0f, 51.666668f}, {2200.0f, 38.333336f}};
const SCamSwayData kCamSway[2] = {{63888.89f, 52777.78f, 33333.33f, 1.2f, 0.8f, 0.4f, 5e-06f},
                                  {86944.45f, 78888.89f, 63888.89f, 1.2f, 0.8f, 0.45f, 5e-06f}};
const float kTorqueScale[2] = {110240.0f, 132240.0f};
constexpr float kThird = 0.33333334f;

} // namespace

const SEnvData DefaultEnv = {60, 0.016666668f, 9800.0f, 1500.0f};
const SCarFeature CarFeatureAry[42] = {
#include "main/race/car/FeatureTable.inc"
};
const SYawLimit YawLimit_Metro = {13888.89f, 3.2746155f, 1.29f, 2777.78f, 0.0f};
const SYawLimit YawLimit_Ashinoko_Balance = {20833.33f, 3.7017393f, 1.29f, 2777.78f, 0.0f};
const SYawLimit YawLimit_Ashinoko_Handling = {20833.33f, 3.2f, 1.29f, 138.88889f, 0.0f};
const SSteerResponse SteerResponce_Ary[2] = {{0.9f, 0.3f, 0.1f}, {1.1f, 0.2f, 0.1f}};
const SCounterDriftData testCounterDrift = {{0.0f, 36111.11f, 1.0f, 47222.22f},
                                            {1.0f, 69444.45f, 1.0f, 83333.33f}};
const SCounterPowerData testCounterPower = {&kCounterTable, 0.2f};
const SCounterBrakingData testCounterBraking = {&kCounterTable, 0.1f};
const SMomentData testMoment = {{18.0f, 0.1f, 24.0f, 0.6666667f}, {0.0f, 0.0f}};
const SSteerData testSteer = {{1.2f, 19444.44f, 0.9f, 66666.66f}, 0.15f, 1.0466667f};
const SDragData normalDrag = {281.0f, 0.01246f, 4.61e-7f};
const SDragData normalAero = {0.0f, 0.0f, 4.01e-7f};

float CSetting::fLevAryMu_Ary[2][24];
float CSetting::fLevAryAcc_Ary[2][24];
float CSetting::fLevAryTop_Ary[2][24];
float CSetting::fRateFeatureBrake = 1.0f;
float CSetting::fRateFeatureMu = 1.0f;
float CSetting::fRateFeatureTop = 1.0f;
float CSetting::fRateFeatureAcc = 1.0f;

int CourseKindOfStage(EStage stage) {
    const int s = std::clamp(int(stage), 0, int(EStage_TERMINAL) - 1);
    return StageAry[s].eCourse == ECourse_Hakone ? 0 : 1;
}

void SetBodyDimension(SBodyData* body, const STireDimension& dim) {
    if (dim.IsInvalid())
        return;
    body->fTrackF = 2.0f * dim.vFront.x;
    body->fTrackR = 2.0f * dim.vRear.x;
    body->fAxleF = dim.vFront.z;
    body->fAxleR = -dim.vRear.z;
    body->fHeight = body->fRadiusF = body->fRadiusR = dim.vFront.y;
    body->nPattern = std::max(1, dim.nPattern);
}

int CSetting::HandlingGrade(int h) {
    return h <= 0 ? 0 : (h <= 8 ? 1 : 2);
}

int CSetting::SusGrade(int h) {
    return h <= 1 ? 0 : (h <= 5 ? 1 : 2);
}

void CSetting::Init() {
    auto build = [](float out[2][24], const int8_t inc[2][24]) {
        for (int k = 0; k < 2; ++k) {
            int all = 0;
            for (int i = 0; i < 24; ++i)
                all += inc[k][i];
            const float inv = 1.0f / float(all);
            int sum = 0;
            for (int i = 0; i < 24; ++i) {
                sum += inc[k][i];
                out[k][i] = float(sum) * inv;
            }
        }
    };
    build(fLevAryMu_Ary, kIncMu);
    build(fLevAryAcc_Ary, kIncAcc);
    build(fLevAryTop_Ary, kIncTop);
    fRateFeatureBrake = fRateFeatureMu = fRateFeatureTop = fRateFeatureAcc = 1.0f;
}

const SSettingSet* CSetting::GetSettingPt(EStage stage, ECarType carType, bool cardPlay, int power,
                                          int handling, ETransmission transmission,
                                          const STireDimension& dim) {
    nCourseKind = CourseKindOfStage(stage);
    bIsCardPlay = cardPlay;
    eCarType = ECarType(std::clamp(int(carType), 0, 41));
    nPower = std::clamp(power, 0, 23);
    nHandling = std::clamp(handling, 0, 23);
    nLevDiff = nPower - nHandling;
    fPowerRate = float(nPower) * 0.04347826f;
    fHandlingRate = float(nHandling) * 0.04347826f;
    fBalance = std::clamp(float(nLevDiff) * 0.1f, -1.0f, 1.0f);
    CopyDefault();
    SetTune();
    Set.nCarType = eCarType;
    Set.HitBox = *pHitBox[eCarType];
    Set.bAutomatic = transmission == ETransmission_AT;
    if (Set.bAutomatic)
        Set.Power.fPower[1] -= 0.003f;
    AddFeature();
    SetBodyDimension(&Set.Body, dim);
    return &Set;
}

void CSetting::CopyDefault() {
    const int k = nCourseKind;
    Set.Env = DefaultEnv;
    Set.Power = {{1.3f, 1.07f, 1.12f, 1.05f}};
    Set.HitBox = *pHitBox[0];
    Set.nCarType = 0;
    Set.bAutomatic = true;
    Set.nEffectClass = 1;
    Set.bTurbo = true;
    Set.bRotary = false;
    Set.nSoundPower = 4;
    Set.nSoundHandling = 3;
    Set.nPowerLevel = Set.nHandlingLevel = 0;
    Set.fCamDistOfs = Set.fCamHeightOfs = 0.0f;
    Set.fFeatureRate = 0.0f;
    Set.fHighPowerRate = 0.0f;
    Set.fYawCourseRate = k == 0 ? 0.5f : 1.0f;
    Set.fYawTuneRate = Set.fYawTuneRateBalance = 0.0f;
    Set.Engine = EngineDataAry[0];
    Set.Gear = GearDataAry[k * 3];
    Set.Wheel = normalWheel;
    Set.Drag = normalDrag;
    Set.Aero = normalAero;
    Set.Brake = kBrake[k][0];
    Set.Body = normalBody;
    Set.Sus = hardSus;
    Set.Tire = TireDataAry[k];
    Set.Sway = kSway[1];
    Set.YawWedge = kYawWedge[k];
    Set.YawGain = kYawGain[k];
    Set.YawDamping = kYawDamping[k];
    Set.SteerResponse = SteerResponce_Ary[k];
    Set.YawLimit = YawLimit_Metro;
    Set.CounterDrift = testCounterDrift;
    Set.CounterPower = testCounterPower;
    Set.CounterBraking = testCounterBraking;
    Set.Moment = testMoment;
    Set.Steer = testSteer;
    Set.Band = CBandSetting::GetNone();
    Set.Tune = kTuneMin[k];
    Set.CamSway = kCamSway[k];
}

void CSetting::SetTune() {
    const int k = nCourseKind;
    const int p = nPower, h = nHandling;
    const float d = fBalance;
    const float mu = fLevAryMu_Ary[k][h], acc = fLevAryAcc_Ary[k][p], top = fLevAryTop_Ary[k][p];
    const STuneData& lo = kTuneMin[k];
    const STuneData& hi = kTuneMax[k];
    const float dPos = std::clamp(d, 0.0f, 1.0f);
    Set.Tune.fTop = lo.fTop + (hi.fTop - lo.fTop) * top;
    Set.Tune.fAcc = lo.fAcc + (hi.fAcc - lo.fAcc) * acc;
    Set.Tune.fGrip = lo.fGrip + (hi.fGrip - lo.fGrip) * mu;
    Set.Tune.fSideGrip = lo.fSideGrip + (hi.fSideGrip - lo.fSideGrip) * mu;
    Set.Tune.fHandling =
        lo.fHandling + (hi.fHandling - lo.fHandling) * std::clamp(float(h) / 46.0f - 0.5f * dPos, 0.0f, 1.0f);
    Set.fFeatureRate = 0.0f;
    Set.fHighPowerRate = std::clamp(float(p - 15) * 0.2f, 0.0f, 1.0f);
    if (k == 0)
        Set.Tune.fGrip +=
            d < 0.0f ? 0.135f * QuadlicCut(std::clamp(-d, 0.0f, 1.0f), 0.45f, 1.0f, 0.0f) : -0.02f * d;
    else
        Set.Tune.fGrip += -0.07f * d;
    Set.nPowerLevel = p;
    Set.nHandlingLevel = h;
    Set.nSoundPower = bIsCardPlay ? p : std::max(p, 4);
    Set.nSoundHandling = bIsCardPlay ? h : std::max(h, 3);
    const float r = std::clamp(float(p + h) * 0.033333335f, 0.0f, 1.0f);
    Set.fYawTuneRate = r;
    Set.fYawTuneRateBalance = std::clamp(r - 0.7f * dPos, 0.0f, 1.0f);
    if (k == 0) {
        const float w = UnivWedge(d, -1.0f, 0.0f, 0.55f, 1.0f);
        Set.fYawTuneRate *= w;
        Set.fYawTuneRateBalance *= w;
    }
    Set.Brake = kBrake[k][HandlingGrade(h)];
    Set.Sus = *kSus[SusGrade(h)];
    Set.Sway = kSway[SusGrade(h)];
    Set.YawLimit =
        k == 1 ? YawLimit_Metro
               : YawLimit_Ashinoko_Balance.Bridge(YawLimit_Ashinoko_Handling, std::clamp(-d, 0.0f, 1.0f));
}

void CSetting::AddFeature() {
    const int k = nCourseKind;
    const int8_t* b = CarFeatureAry[eCarType].b;
    const float G = float(HandlingGrade(nHandling));
    const float accF = (float(b[0]) + float(b[5]) * fPowerRate) * kThird * fRateFeatureAcc;
    const float gripF = (float(b[3]) + float(b[8]) * fHandlingRate) * kThird * fRateFeatureMu;
    const float brakeF = (float(b[7]) * G * 0.5f + float(b[2])) * kThird * fRateFeatureBrake;
    const float topF = (float(b[1]) + float(b[6]) * fPowerRate) * kThird * fRateFeatureTop;
    Set.Tune.fTop += topF * 0.0035f;
    Set.Tune.fGrip += gripF * 0.011f;
    Set.Tune.fAcc += accF * 0.014f;
    const float s =
        0.75f * std::clamp(fBalance, 0.0f, 1.0f) + (float(b[4]) + float(b[9]) * float(nPower) * 0.1f) * 0.1f;
    Set.fFeatureRate = k == 0 ? (0.0132f * s + 0.165f) * UnivWedge(fBalance, -1.0f, 0.0f, 0.5f, 1.0f)
                              : 0.0119999945f * s + 0.15f;
    Set.Brake.fG0 += brakeF * 0.04f;
    Set.Brake.fG1 += brakeF * 0.04f;
    Set.Gear = GearDataAry[k * 3 + std::clamp(int(b[10]), 0, 2)];
    Set.Engine = EngineDataAry[std::clamp(int(b[12]), 0, 2)];
    Set.Engine.fTorqueScale = kTorqueScale[k];
    Set.nEffectClass = b[13];
    Set.bTurbo = b[11] != 0 || nPower > 0;
    Set.bRotary = eCarType == ECarType_SE3P || eCarType == ECarType_FD3S || eCarType == ECarType_FC3S;
    Set.fCamDistOfs = CarFeatureAry[eCarType].fCamera;
    Set.fCamHeightOfs = eCarType == ECarType_KZH100G ? 800.0f : 0.0f;
    if (eCarType == ECarType_NZE121 || eCarType == ECarType_KZH100G) {
        Set.Sus = normalSus;
        Set.Sway = kSway[0];
    }
}

void CSetting::InitEdit() {
    for (float& f : fEdit)
        f = 0.0f;
    Edit = CFloatEdit();
    Edit.Regist(&Set.CounterBraking.fGain, 0.0f, 1.0f, 0.02f, "fR [Drift-Braking] ");
    Edit.Regist(&Set.CounterPower.fGain, 0.0f, 1.0f, 0.02f, "fR [Drift-Power] ");
    Edit.Regist(&Set.Moment.Wedge.fY0, 1.0f, 40.0f, 0.5f, "fCHi [Moment]");
    Edit.Regist(&Set.Moment.Wedge.fY1, 1.0f, 40.0f, 0.5f, "fCLo ");
    Edit.Regist(&Set.Steer.fGain, 0.3488889f, 2.7911112f, 0.017444445f, "fT [Steer] ");
    Edit.Regist(&Set.Steer.fResponse, 0.0f, 1.0f, 0.02f, "fBrakingR ");
    Edit.Regist(&Set.Steer.Wedge.fY0, 0.3f, 2.0f, 0.1f, "");
    Edit.Regist(&Set.Steer.Wedge.fX0, 0.0f, 111111.11f, 5.0f, "VPre");
    Edit.Regist(&Set.Steer.Wedge.fY1, 0.3f, 2.0f, 0.1f, "");
    Edit.Regist(&Set.Steer.Wedge.fX1, 0.0f, 111111.11f, 5.0f, "VPost");
    Edit.Regist(&Set.Tire.Side.fMu, 0.1f, 10.0f, 0.05f, "Mu-Side [Tire] ");
    Edit.Regist(&Set.Tire.Trac.fMu, 0.1f, 10.0f, 0.05f, "Mu-Trac ");
    Edit.Regist(&Set.Engine.fTorqueScale, 4.0f, 200000.0f, 1000.0f, "Trq [Eng] ");
    Edit.Regist(&Set.Gear.fFinal, 0.1f, 20.0f, 0.02f, "FinalGear ");
}

void CSetting::DriveEdit() {
    Edit.Drive(0);
    Edit.Disp(0, 0);
}

} // namespace Vorq
