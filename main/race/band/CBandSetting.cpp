#include "main/race/band/CBandSetting.h"

#include "main/race/curve/Curve.h"

namespace Vorq {

namespace {

struct SPowerTable {
    float f00;  // power 0, handling 0
    float f10;  // power 10, handling 0
    float f01;  // power 0, handling 10
    float f11;  // power 10, handling 10
    float fTop; // tune sum 30 and above
};

constexpr SPowerTable PowerTable[ECourse_TERMINAL] = {
    {1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
    {1.0f, 1.1426452f, 1.0807854f, 1.239704f, 1.3467319f},
    {1.0f, 1.1186173f, 1.0267524f, 1.1898582f, 1.228536f},
    {1.0f, 1.1080401f, 1.0291518f, 1.1798662f, 1.2294768f},
};

const SPowerTable& Table(ECourse course) {
    const int i = (course >= ECourse_NONE && course < ECourse_TERMINAL) ? course : ECourse_NONE;
    return PowerTable[i];
}

constexpr SBandDiff NoneDiff{1.0f, 1.0f, 0.0f, 0.0f, 1e-9f};
constexpr SBandDiff Flat{1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
constexpr SBandBehavior NoneBehavior{{2.0f, 6.0f}, Flat, Flat, Flat, Flat};
constexpr SBandProgress NoneProgress{1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
constexpr SBandTime NoneTime{1.0f, 0.0f, 0.0f};

constexpr SBandProgress ProgressBare{1.0f, 1.0f, 0.0f, -0.02f, -0.09f};
constexpr SBandProgress ProgressNormalAged{1.0f, 1.0f, 0.0f, -0.015f, -0.025f};
constexpr SBandProgress ProgressCrownAged{1.0f, 1.0f, 0.017f, 0.0f, 0.0f};

constexpr SBandBehavior TargetLevel0{{5.0f, 5.0f},
                                     {0.9f, 1.1f, 0.035f, 0.0f, 1.25e-06f},
                                     {0.85f, 1.1f, -0.02f, 0.0f, 1.25e-06f},
                                     {1.0f, 1.0f, 0.0f, -5.0f, 8.3333333e-07f},
                                     {0.5f, 1.3f, 0.0f, -70000.0f, 1.6666667e-06f}};
constexpr SBandBehavior TargetLevelMid{{5.0f, 5.0f},
                                       {0.93f, 1.07f, 0.03f, 0.0f, 7.142857e-07f},
                                       {0.9f, 1.07f, -0.02f, 0.0f, 7.142857e-07f},
                                       {1.0f, 1.0f, 0.0f, -5.0f, 8.3333333e-07f},
                                       {0.5f, 1.15f, 0.0f, -90000.0f, 1.25e-06f}};
constexpr SBandBehavior TargetLevel1{{5.0f, 5.0f},
                                     {0.97f, 1.053f, 0.025f, 0.0f, 3.846154e-07f},
                                     {0.96f, 1.053f, -0.01f, 0.0f, 3.846154e-07f},
                                     {1.0f, 1.0f, 0.0f, -5.0f, 8.3333333e-07f},
                                     {0.5f, 1.07f, 0.0f, -100000.0f, 1e-06f}};
constexpr SBandBehavior TargetWeaker{{5.0f, 5.0f},
                                     {0.8f, 1.15f, 0.0f, -150000.0f, 1e-06f},
                                     {0.8f, 1.15f, 0.0f, -150000.0f, 1e-06f},
                                     {1.0f, 1.0f, 0.0f, -5.0f, 8.3333333e-07f},
                                     {0.5f, 1.0f, 0.0f, -150000.0f, 1.25e-06f}};
constexpr SBandBehavior TargetStronger{{5.0f, 5.0f},
                                       {0.93f, 1.2f, 0.0f, 150000.0f, 1e-06f},
                                       {0.93f, 1.2f, 0.0f, 150000.0f, 1e-06f},
                                       {1.0f, 1.0f, 0.0f, -5.0f, 8.3333333e-07f},
                                       {0.5f, 1.0f, 0.0f, -100000.0f, 1e-06f}};
constexpr SBandBehavior CrownFresh{{5.0f, 5.0f},
                                   {1.0f, 1.0f, 0.0f, -6000.0005f, 1.9999998e-06f},
                                   {1.0f, 1.0f, 0.0f, -6000.0005f, 1.9999998e-06f},
                                   {1.0f, 1.0f, 0.0f, -5.0f, 1e-06f},
                                   {0.5f, 1.3f, 0.0f, -100000.0f, 3.3333333e-07f}};
constexpr SBandBehavior CrownAged{{5.0f, 5.0f},
                                  {1.0f, 1.024f, 0.0f, 12000.001f, 1.9999998e-06f},
                                  {1.0f, 1.024f, 0.0f, 12000.001f, 1.9999998e-06f},
                                  {1.0f, 1.0f, 0.0f, -5.0f, 1e-06f},
                                  {0.5f, 1.3f, 0.0f, -100000.0f, 3.3333333e-07f}};
constexpr SBandBehavior VersusLevel0{{3.0f, 6.0f},
                                     {1.0f, 1.2f, 0.08f, 0.0f, 2e-06f},
                                     {1.0f, 1.2f, -0.08f, 0.0f, 2e-06f},
                                     {1.0f, 1.0f, 0.0f, -5.0f, 8.3333333e-07f},
                                     {0.5f, 1.0f, 0.0f, -100000.0f, 2e-06f}};
constexpr SBandBehavior VersusLevelMid{{3.0f, 6.0f},
                                       {1.0f, 1.07f, 0.035f, 0.0f, 5.555556e-07f},
                                       {1.0f, 1.07f, -0.035f, 0.0f, 5.555556e-07f},
                                       {1.0f, 1.0f, 0.0f, -5.0f, 8.3333333e-07f},
                                       {0.5f, 1.0f, 0.0f, -100000.0f, 2e-06f}};
constexpr SBandBehavior VersusLevel1{{3.0f, 6.0f},
                                     {1.0f, 1.053f, 0.019f, 0.0f, 4e-07f},
                                     {1.0f, 1.053f, -0.019f, 0.0f, 4e-07f},
                                     {1.0f, 1.0f, 0.0f, -5.0f, 8.3333333e-07f},
                                     {0.5f, 1.0f, 0.0f, -100000.0f, 2e-06f}};
constexpr SBandBehavior VersusWeaker{{2.0f, 6.0f},
                                     {1.0f, 1.0f, 0.0f, -50000.0f, 0.0f},
                                     {1.0f, 1.0f, 0.0f, -50000.0f, 0.0f},
                                     {0.75f, 1.0f, 0.0f, -120000.0f, 2e-06f},
                                     {0.5f, 1.3f, 0.0f, -100000.0f, 2e-06f}};
constexpr SBandBehavior VersusStronger{{2.0f, 6.0f},
                                       {1.0f, 1.0f, 0.0f, 50000.0f, 0.0f},
                                       {1.0f, 1.0f, 0.0f, 50000.0f, 0.0f},
                                       {1.0f, 1.0f, 0.0f, -5.0f, 8.3333333e-07f},
                                       {0.5f, 1.0f, 0.0f, 0.0f, 2e-06f}};

// The three level records, with the two records a strength gap bends them toward.
struct SLevelSet {
    const SBandBehavior& L0;
    const SBandBehavior& LMid;
    const SBandBehavior& L1;
    const SBandBehavior& Weaker;
    const SBandBehavior& Stronger;
};

constexpr SLevelSet VersusSet{VersusLevel0, VersusLevelMid, VersusLevel1, VersusWeaker, VersusStronger};
constexpr SLevelSet TargetSet{TargetLevel0, TargetLevelMid, TargetLevel1, TargetWeaker, TargetStronger};

// Clamped to 0..1; a value that is not a number counts as 0.
float Clamp01(float v) {
    if (v > 1.0f)
        return 1.0f;
    return v > 0.0f ? v : 0.0f;
}

float MidLevel(ECourse course) {
    return CBandSetting::Sub_Power2RateLev(course, Table(course).f11);
}

SBandBehavior LevelBlend(const SLevelSet& set, ECourse course, float r) {
    const float m = MidLevel(course);
    if (r > m)
        return set.LMid.Bridge(set.L1, Clamp01(m < 1.0f ? (r - m) / (1.0f - m) : 0.0f));
    return set.L0.Bridge(set.LMid, Clamp01(m > 0.0f ? r / m : 0.0f));
}

SBandBehavior StrengthBlend(const SLevelSet& set, const SBandBehavior& b, float r, float other) {
    const float t = other > r ? other - r : r - other;
    return r <= other ? b.Bridge(set.Weaker, t) : b.Bridge(set.Stronger, t);
}

SBandBehavior Behavior(const SLevelSet& set, ECourse course, float power, float otherPower) {
    const float r = CBandSetting::Sub_Power2RateLev(course, power);
    const float other = CBandSetting::Sub_Power2RateLev(course, otherPower);
    return StrengthBlend(set, LevelBlend(set, course, r), r, other);
}

} // namespace

float CBandSetting::GetNoneBoost() {
    return 1.0f;
}
SBandDiff CBandSetting::GetNoneDiff() {
    return NoneDiff;
}
SBandBehavior CBandSetting::GetNoneBehavior() {
    return NoneBehavior;
}
SBandProgress CBandSetting::GetNoneProgress() {
    return NoneProgress;
}
SBandTime CBandSetting::GetNoneTime() {
    return NoneTime;
}

SBandData CBandSetting::GetNone() {
    SBandData d{};
    d.fBaseBoost = GetNoneBoost();
    for (SBandBehavior& b : d.aBehavior)
        b = NoneBehavior;
    d.nBehaviorNum = 0;
    d.Progress = NoneProgress;
    d.Time = NoneTime;
    return d;
}

float CBandSetting::Sub_GetPower(ECourse course, int p, int h) {
    const SPowerTable& t = Table(course);
    const float k = 0.1f;
    if (p + h <= 20) {
        const float fh = static_cast<float>(h);
        const float lo = t.f00 + (t.f01 - t.f00) * fh * k;
        const float hi = t.f10 + (t.f11 - t.f10) * fh * k;
        return lo + (hi - lo) * static_cast<float>(p) * k;
    }
    const float r = Clamp01(static_cast<float>(p + h - 20) * k);
    return t.f11 + (t.fTop - t.f11) * r;
}

float CBandSetting::Sub_Power2RateLev(ECourse course, float power) {
    const SPowerTable& t = Table(course);
    const float range = t.fTop - t.f00;
    // On a course whose powers are all equal every tune is level 0.
    if (!(range > 0.0f))
        return 0.0f;
    return Clamp01((power - t.f00) / range);
}

float CBandSetting::GetLevel_FromTune(ECourse course, int p, int h) {
    return Sub_Power2RateLev(course, Sub_GetPower(course, p, h));
}

float CBandSetting::GetBattleBoost(float power, const float* otherPowers, int num) {
    if (num < 1 || otherPowers == nullptr)
        return 1.0f;
    float sum = power;
    for (int i = 0; i < num; ++i)
        sum += otherPowers[i];
    const float mean = sum / static_cast<float>(num + 1);
    float boost = 1.0f;
    for (int i = 0; i < num; ++i)
        boost *= otherPowers[i] / mean;
    return boost;
}

void CBandSetting::GetBattleBehaviorAry(SBandBehavior* behaviors, int* num, ECourse course, float power,
                                        const float* otherPowers, int otherNum) {
    int n = otherNum < 0 ? 0 : otherNum;
    if (n > SBandData::BEHAVIOR_MAX)
        n = SBandData::BEHAVIOR_MAX;
    if (otherPowers == nullptr)
        n = 0;
    *num = n;
    for (int i = 0; i < SBandData::BEHAVIOR_MAX; ++i)
        behaviors[i] = i < n ? Behavior(VersusSet, course, power, otherPowers[i]) : NoneBehavior;
}

SBandData CBandSetting::GetBattle_Mc(ECourse course, int p, int h, const int* otherPowers,
                                     const int* otherHandlings, int otherNum) {
    SBandData d = GetNone();
    int n = otherNum < 0 ? 0 : otherNum;
    if (n > SBandData::BEHAVIOR_MAX)
        n = SBandData::BEHAVIOR_MAX;
    if (otherPowers == nullptr || otherHandlings == nullptr)
        n = 0;
    const float own = Sub_GetPower(course, p, h);
    float others[SBandData::BEHAVIOR_MAX] = {};
    for (int i = 0; i < n; ++i)
        others[i] = Sub_GetPower(course, otherPowers[i], otherHandlings[i]);
    d.fBaseBoost = GetBattleBoost(own, others, n);
    int num = 0;
    GetBattleBehaviorAry(d.aBehavior, &num, course, own, others, n);
    d.nBehaviorNum = num;
    return d;
}

float CBandSetting::GetTarget_TgFallRate(int age) {
    return UnivWedge(static_cast<float>(age), 48.0f, 240.0f, 0.0f, 1.0f);
}

SBandProgress CBandSetting::GetTargetProgress_Bare() {
    return ProgressBare;
}

SBandProgress CBandSetting::GetTargetProgress_NormalTg(int age) {
    return NoneProgress.Bridge(ProgressNormalAged, GetTarget_TgFallRate(age));
}

SBandProgress CBandSetting::GetTargetProgress_CrownTg(int age) {
    return NoneProgress.Bridge(ProgressCrownAged, GetTarget_TgFallRate(age));
}

SBandBehavior CBandSetting::GetTargetBehavior_CrownMc(int age) {
    return CrownFresh.Bridge(CrownAged, GetTarget_TgFallRate(age));
}

SBandBehavior CBandSetting::GetTargetBehavior(ECourse course, float power, float targetPower) {
    return Behavior(TargetSet, course, power, targetPower);
}

float CBandSetting::GetTargetBoost_Bare(ECourse course, float x, float y) {
    float v = y / ((x + y) * 0.5f);
    if (course == ECourse_Hakone)
        v -= 0.07f;
    if (v > 2.0f)
        return 2.0f;
    return v > 0.4f ? v : 0.4f;
}

float CBandSetting::GetTargetBoost_McAndTg(float x, float y) {
    return y / ((x + y) * 0.5f);
}

SBandData CBandSetting::GetTarget_Bare(ECourse course, int p, int h, int tp, int th, bool neutral) {
    SBandData d = GetNone();
    if (neutral)
        return d;
    const float own = Sub_GetPower(course, p, h);
    const float target = Sub_GetPower(course, tp, th);
    d.fBaseBoost = GetTargetBoost_Bare(course, target, own);
    d.Progress = ProgressBare;
    return d;
}

SBandData CBandSetting::GetTarget_Trail(ECourse course, int p, int h, int tp, int th, int age, bool crown) {
    SBandData d = GetNone();
    if (crown) {
        d.Progress = GetTargetProgress_CrownTg(age);
        return d;
    }
    const float own = Sub_GetPower(course, p, h);
    const float target = Sub_GetPower(course, tp, th);
    d.fBaseBoost = own / ((target + own) * 0.5f);
    d.Progress = GetTargetProgress_NormalTg(age);
    return d;
}

SBandData CBandSetting::GetTarget_Mc(ECourse course, int p, int h, int tp, int th, int age, bool crown) {
    SBandData d = GetNone();
    d.nBehaviorNum = 1;
    if (crown) {
        d.fBaseBoost = 1.0f;
        d.aBehavior[0] = GetTargetBehavior_CrownMc(age);
        return d;
    }
    const float own = Sub_GetPower(course, p, h);
    const float target = Sub_GetPower(course, tp, th);
    d.fBaseBoost = target / ((own + target) * 0.5f);
    d.aBehavior[0] = GetTargetBehavior(course, own, target);
    return d;
}

} // namespace Vorq
