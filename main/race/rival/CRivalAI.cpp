#include "main/race/rival/CRivalAI.h"

#include "main/race/curve/Curve.h"
#include "main/race/sys/VorqMessage.h"

#include <cmath>

namespace Vorq {

namespace {

constexpr float kPi = 3.1415927f;

float Clamp(float v, float lo, float hi) {
    if (v > hi)
        return hi;
    return v > lo ? v : lo;
}

float Advance(const CSlitAdv& s) {
    return s.fOdo - s.fOdoPrev;
}

} // namespace

void CRivalAI::Init(const SRivalSettingSet& set) {
    IO = SRivalIO{};
    ExtBand.Init();
    aSpinYaw = geo::CAngle();
    bSide = false;
    fProgress = 0.0f;
    nFrame = 0;
    State_Init({set.nEventFirst, set.fEventFirstOdo, set.nEventLast, set.fEventLastOdo, set.nReserved});
    PaceMaker.Init(set.fLevel, 0.0f);
    fTrackAhead = set.fFeatureAry[0];
    fTrackBehind = set.fFeatureAry[1];
    fWeave = set.fFeatureAry[2];
    bAvoidPlayer = set.bFeature1;
}

void CRivalAI::State_Init(const SRivalEvent& event) {
    Event = event;
    switch (event.nFirstKind) {
    case 2:
        eState = Chase;
        Prep_Chase();
        break;
    case 3:
        eState = Wait;
        Prep_Wait();
        break;
    case 1:
        eState = Ambush;
        Prep_Ambush();
        break;
    default:
        eState = Race;
        Prep_Race();
        break;
    }
    eStatePrev = NONE;
}

void CRivalAI::Prep_Stop() {
    IO.bHold = true;
}
void CRivalAI::Prep_Ambush() {
    IO.bHold = true;
}
void CRivalAI::Prep_Wait() {}
void CRivalAI::Prep_Race() {
    IO.bHold = false;
}
void CRivalAI::Prep_Chase() {
    ExtBand.Config(0.001f, 1.7f, 0.3f, 1.5f);
}
void CRivalAI::Prep_Ahead() {
    ExtBand.Config(0.8f, 1.2f, 0.85f, 1.15f);
}
void CRivalAI::Prep_Blow() {
    bSide = pOwn != nullptr && pOwn->Slit.fPX < 0.0f;
}
void CRivalAI::Prep_Dropout() {
    bSide = pOwn != nullptr && pOwn->Slit.fPX < 0.0f;
}
void CRivalAI::Prep_Spin() {
    bSide = pOwn != nullptr && pOwn->Slit.GetApproxInvR_Sporadically(0.0f, 30000.0f) < 0.0f;
}
void CRivalAI::Prep_HalfSpin() {
    Prep_Spin();
}

bool CRivalAI::Ck_Ambush_2_Race() const {
    return PlayerOdo() > Event.fFirstOdo;
}
bool CRivalAI::Ck_Chase_2_Race() const {
    return PlayerOdo() > Event.fFirstOdo || OwnOdo() > PlayerOdo() + 24000.0f;
}
bool CRivalAI::Ck_Race_2_Ahead() const {
    return Event.nLastKind != 0 && PlayerOdo() > Event.fLastOdo - 1.25e6f;
}
bool CRivalAI::Ck_Ahead_2_Dropout() const {
    return Event.nLastKind == 1 && OwnOdo() > Event.fLastOdo - 250000.0f;
}
bool CRivalAI::Ck_Ahead_2_Blow() const {
    return Event.nLastKind == 2 && OwnOdo() > Event.fLastOdo - 250000.0f;
}
bool CRivalAI::Ck_Ahead_2_Spin() const {
    return Event.nLastKind == 3 && OwnOdo() > Event.fLastOdo - 250000.0f;
}
bool CRivalAI::Ck_Ahead_2_HalfSpin() const {
    return Event.nLastKind == 4 && OwnOdo() > Event.fLastOdo - 250000.0f;
}
bool CRivalAI::Ck_X_2_Stop() const {
    return OwnOdo() > Event.fLastOdo;
}

void CRivalAI::Enter(int32_t state) {
    eState = state;
    switch (state) {
    case Ambush:
        Prep_Ambush();
        break;
    case Wait:
        Prep_Wait();
        break;
    case Chase:
        Prep_Chase();
        break;
    case Race:
        Prep_Race();
        break;
    case Ahead:
        Prep_Ahead();
        break;
    case Dropout:
        Prep_Dropout();
        break;
    case Blow:
        Prep_Blow();
        break;
    case Spin:
        Prep_Spin();
        break;
    case HalfSpin:
        Prep_HalfSpin();
        break;
    case Stop:
    case StopOff:
        Prep_Stop();
        break;
    default:
        break;
    }
}

void CRivalAI::State_Drive() {
    if (pOwn == nullptr || pPlayerSlit == nullptr)
        return;
    int32_t next = eState;
    switch (eState) {
    case Ambush:
        if (Ck_Ambush_2_Race())
            next = Race;
        break;
    case Chase:
        if (Ck_Chase_2_Race())
            next = Race;
        break;
    case Race:
        if (Ck_Race_2_Ahead())
            next = Ahead;
        break;
    case Ahead:
        if (Ck_Ahead_2_Dropout())
            next = Dropout;
        else if (Ck_Ahead_2_Blow())
            next = Blow;
        else if (Ck_Ahead_2_Spin())
            next = Spin;
        else if (Ck_Ahead_2_HalfSpin())
            next = HalfSpin;
        break;
    case Dropout:
    case HalfSpin:
        if (Ck_X_2_Stop())
            next = StopOff;
        break;
    case Blow:
    case Spin:
        if (Ck_X_2_Stop())
            next = Stop;
        break;
    default:
        break;
    }
    if (next != eState)
        Enter(next);
}

CRivalAI::ESituation CRivalAI::Situation(float d, float r) {
    if (d >= 25000.0f || d <= -20000.0f)
        return APART;
    if (d > -20000.0f && d <= 0.0f && r > 0.0f)
        return LEADING;
    if (d > 0.0f && r < 0.0f) {
        const float t = d / -r;
        if (d < 25000.0f && (t <= 2.5f || d >= 7000.0f))
            return APPROACHING;
        if (d < 7000.0f && t > 2.5f)
            return TAILING;
    }
    return APART;
}

void CRivalAI::Drive(const CRivalCar* own, const COtherGen* traffic, const CMachine* player,
                     CRivalCar* const* rivals) {
    if (own == nullptr || player == nullptr)
        return;
    ++nFrame;
    pPlayerSlit = &player->Slit;
    pOwn = own;
    const SPotentialInfo playerInfo = player->GetPotentialInfo();
    const CSlitAdv& slit = own->Slit;
    SAreaData* area = slit.GetArea();
    const float az = slit.GetAZ();

    float target = IO.fTargetSpeed;
    if (area != nullptr) {
        const SSpeedCell cell = area->GetSpeedCell(az);
        const float* c = cell.fSpeed;
        const CPaceMaker& w = PaceMaker;
        target = w.fRate22Pow * c[5] + w.fRate22Handle * c[4] + w.fRate600ps * c[3] + w.fRate10Pow * c[2] +
                 w.fRate10Handle * c[1] + w.fRateNorm * c[0];
    }

    eStatePrev = eState;
    State_Drive();

    const float ownAdvance = Advance(slit);
    const float playerAdvance = Advance(player->Slit);
    const float playerOdo = player->Slit.fOdo;
    const float ownOdo = slit.fOdo;
    switch (eState) {
    case Chase: {
        float ref;
        if (playerOdo >= Event.fFirstOdo - 1400000.0f) {
            ref = playerOdo + 24000.0f;
            IO.bHold = false;
        } else {
            ref = playerOdo - 300000.0f;
            IO.bHold = playerOdo - ownOdo < 300000.0f;
        }
        ExtBand.Drive(ownOdo, ownAdvance, ref, playerAdvance);
        break;
    }
    case Race:
        ExtBand.DriveConverge();
        break;
    case Ahead:
        ExtBand.Drive(ownOdo, ownAdvance, playerOdo + 24000.0f, playerAdvance);
        break;
    case Dropout:
    case Blow:
    case Spin:
    case HalfSpin: {
        fProgress = Clamp(1.0f - (Event.fLastOdo - ownOdo) * 4e-06f, 0.0f, 1.0f);
        if (eState == Spin) {
            aSpinYaw = geo::CAngle::FromUnitsF(
                AreaCos(Clamp(fProgress * 1.8181818f, 0.0f, 1.0f), 1.0f, 0.0f) * kPi * 10430.378f);
            if (bSide)
                aSpinYaw = -aSpinYaw;
        } else if (eState == HalfSpin) {
            const geo::CAngle wave = geo::CAngle::FromRad(6.0f * kPi * fProgress);
            const float swing = Clamp(1.0f - 2.0f * fProgress, 0.0f, 1.0f) * std::sin(wave.Rad()) * 40.0f;
            aSpinYaw = geo::CAngle::FromUnitsF(swing * geo::CAngle::DEG2ANG);
            if (bSide)
                aSpinYaw = -aSpinYaw;
        }
        target *= AreaSin(1.0f - fProgress, 1.0f, 0.0f) + 0.01f;
        break;
    }
    default:
        break;
    }

    const float d = playerOdo - ownOdo;
    const ESituation situation = Situation(d, (playerAdvance - ownAdvance) * 60.0f);

    Potential.Prep(own->GetPotentialInfo());
    if (slit.fPXRight < slit.fPXLeft)
        MesPrint("#### potentialErr : slit  Odo = %f, fAZ= %f, eArea=%s,  fPX=%f \n", ownOdo, az,
                 area != nullptr ? area->pName : "", slit.fPX);
    const float edge = bSide ? slit.fPXLeft + 1200.0f : slit.fPXRight - 1200.0f;
    const SPathInfo path{area, az};
    switch (eState) {
    case Dropout:
        if (fProgress > 0.4f)
            Potential.AddChart_Tracking(edge, 0.8f);
        break;
    case Blow:
        if (fProgress > 0.3f)
            Potential.AddChart_Tracking(edge, 0.7f);
        break;
    case Spin:
        Potential.AddChart_Tracking(bSide ? slit.fPXLeft : slit.fPXRight, 0.5f);
        break;
    case HalfSpin:
        Potential.AddChart_Tracking(edge, 0.2f);
        break;
    default: {
        if (area != nullptr && !area->CheckLaneChangeEnable(az)) {
            Potential.AddChartLaneSide(slit.fPXLeft, slit.fPXRight);
            Potential.AddChartLaneOn(path, 1.0f);
        } else {
            Potential.AddChartLaneSide(path);
            Potential.AddChartLaneOn(path, 0.07f);
            if (traffic != nullptr)
                Potential.AddChartOtherGen(*traffic, false);
            for (int i = 0; rivals != nullptr && i < 3; ++i) {
                const CRivalCar* other = rivals[i];
                if (other != nullptr && other != own && Advance(other->Slit) < ownAdvance)
                    Potential.AddChart_Avoid(other->GetPotentialInfo(), false);
            }
            if (situation == APPROACHING && bAvoidPlayer)
                Potential.AddChart_Avoid(playerInfo, false);
        }
        const float v = Potential.fChart[CPotential::OWN];
        target -= Clamp((v - 900.0f) * 13.888889f, 0.0f, 13888.889f);
        if (situation == LEADING && Potential.GetChartPeak(playerInfo.fPX) < 500.0f) {
            Potential.Prep(Potential.Owner);
            Potential.AddChart_Tracking(playerInfo, fTrackAhead);
        } else if (situation == TAILING && v < 300.0f) {
            Potential.Prep(Potential.Owner);
            Potential.AddChart_Tracking(playerInfo, fTrackBehind);
        }
        break;
    }
    }

    float weave = 0.0f;
    if (area != nullptr && area->CheckLaneChangeEnable(az) && d < 0.0f &&
        Potential.fChart[CPotential::OWN] < 400.0f)
        weave = fWeave * own->fSteerAuthority * GetInvFreq(float(nFrame) * 0.0013888889f);

    IO.fSteer = Clamp(Potential.GetSteer() + weave, -1.0f, 1.0f);
    IO.bBlow = eState == Blow;
    IO.aYaw = aSpinYaw;
    IO.fTimeScale = ExtBand.fGapRatio * ExtBand.fSpeedRatio;
    IO.fTargetSpeed = target;
}

void CRivalAI::Rolling(const CRivalCar* own, float lateral, float speed) {
    if (own == nullptr)
        return;
    IO.fTargetSpeed = speed;
    const float d = own->Slit.fPX - lateral;
    const float sign = d > 0.0f ? 1.0f : (d < 0.0f ? -1.0f : 0.0f);
    IO.fSteer = Clamp(-sign * Parabolic(std::fabs(d), 800.0f, 0.0f), -1.0f, 1.0f);
}

bool CRivalAI::PictureIsOn() const {
    return eState >= Race && eState <= Stop;
}

} // namespace Vorq
