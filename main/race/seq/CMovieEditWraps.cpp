#include "main/race/seq/CMovieEditWraps.h"

#include "main/race/car/CMachine.h"
#include "main/race/control/CSeq.h"
#include "main/race/sys/VorqMessage.h"

namespace Vorq {

void CMovieEditWraps::Init(EAreaId area, float distance, bool rightHand, const char* const* files,
                           bool flag) {
    CSeq::End();
    eStartArea = area;
    fStartDist = distance * 1000.0f;
    bRightHand = rightHand;
    for (int k = 0; k < 4; ++k)
        pFileAry[k] =
            (files != nullptr && files[k] != nullptr) ? std::make_unique<std::string>(files[k]) : nullptr;
    bMovieFlag = flag;
}

void CMovieEditWraps::End() {
    CSeq::End();
    for (auto& f : pFileAry)
        f.reset();
}

void CMovieEditWraps::Start(int liveCar, const float* inter) {
    nLiveCar = (liveCar >= 0 && liveCar < 4) ? liveCar : -1;
    // the live car first, the others behind it in increasing number
    int slot = 0;
    if (nLiveCar >= 0)
        nCarOfSlot[slot++] = nLiveCar;
    for (int car = 0; car < 4; ++car)
        if (car != nLiveCar)
            nCarOfSlot[slot++] = car;
    for (int s = 0; s < 4; ++s)
        nSlotOfCar[nCarOfSlot[s]] = s;

    SConfigPlay c{};
    c.MyCar = {ECarType_SW20, 17, 13, ETransmission_AT, EPlayView_3rd, false, true, false};
    c.RaceField.eStage = bRightHand ? EStage_Only_Right : EStage_Only_Left;
    c.RaceField.eConstruction = EConstruction_Both;
    c.RaceField.eStartAreaId = eStartArea;
    c.RaceField.fStartAZ = fStartDist;
    c.RaceField.fGoalOdo = 1000000000.0f;
    c.RaceField.fStartPX = 0.0f;
    c.eGameMode = EGameMode_MovieEdit;
    for (int k = 0; k < 3; ++k) {
        c.Battle.nPcbAry[k] = k;
        c.Battle.nNoAry[k] = k;
    }
    c.Battle.nRndSeed = 0x12345678;
    for (int s = 0; s < 4; ++s) {
        const int car = nCarOfSlot[s];
        if (pFileAry[car]) {
            c.Movie.pTrailNameAry[s] = pFileAry[car]->c_str();
            c.Movie.fGhostInterAry[s] = inter != nullptr ? inter[car] : 0.0f;
        }
    }
    if (nLiveCar >= 0) {
        c.Sampling.pFileNameAry[0] = pFileAry[nLiveCar] ? pFileAry[nLiveCar]->c_str() : nullptr;
        c.Movie.pTrailNameAry[0] = nullptr;
        c.Sampling.bAutoSampling = false;
    }
    CSeq::Init(c);
}

void CMovieEditWraps::PlayMode_Start(const float* inter) {
    MesPrint("---PlayModeStart\n");
    Start(-1, inter);
}

void CMovieEditWraps::RecMode_Start(int liveCar, const float* inter) {
    MesPrint("---RecModeStart\n");
    Start(liveCar, inter);
}

void CMovieEditWraps::PlayMode_Finish() {
    CSeq::End();
}
void CMovieEditWraps::RecMode_Finish() {
    CSeq::End();
}
void CMovieEditWraps::MovieRecStart() {
    CSeq::eSampleExtState = 2;
}
void CMovieEditWraps::MovieRecFinish() {
    CSeq::eSampleExtState = 3;
}

void CMovieEditWraps::SetMovieInter(int car, float inter) {
    if (car >= 0 && car < 4)
        CSeq::fGhostInterAry[nSlotOfCar[car]] = inter;
}

bool CMovieEditWraps::GetInfoMovieCarDisp(int car, SInfoCarDisp* out) {
    if (car < 0 || car >= 4)
        return false;
    return CSeq::GetInfoMovieCarDisp(nSlotOfCar[car], out);
}

EAreaId GetCurrentAreaId() {
    if (!CSeq::bIsInitialized || CSeq::pMachine == nullptr || CSeq::pMachine->Slit.GetArea() == nullptr)
        return EAreaId(0);
    return CSeq::pMachine->Slit.GetArea()->eAreaId;
}

float GetCurrentAreaDist() {
    if (!CSeq::bIsInitialized || CSeq::pMachine == nullptr)
        return 0.0f;
    return CSeq::pMachine->Slit.fOdo - CSeq::pMachine->Slit.fSigmaAZMax;
}

} // namespace Vorq
