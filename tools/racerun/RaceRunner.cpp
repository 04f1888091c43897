#include "tools/racerun/RaceRunner.h"

#include "main/audio/clAudio.h"
#include "main/audio/clAudioDevice.h"
#include "main/audio/race/clRaceSoundOut.h"
#include "main/race/car/CMachine.h"
#include "main/race/control/CConfigLoader.h"
#include "main/race/control/clCarDispManager.h"
#include "main/race/control/clGameInput.h"
#include "main/race/rival/CRivalCar.h"
#include "main/race/seq/CState.h"
#include "main/race/seq/CTimeKeeper.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace racerun {

using namespace Vorq;

namespace {

uint64_t Fnv(uint64_t h, const std::string& s) {
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

bool Finite(const geo::CVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool RecordsFinite() {
    const CMachine& mc = *CSeq::pMachine;
    if (!Finite(mc.vPos) || !Finite(mc.vVel) || !std::isfinite(mc.fV) || !std::isfinite(mc.Slit.fOdo) ||
        !std::isfinite(mc.Slit.fPX))
        return false;
    SInfoCarDisp disp;
    SInfoCarEffect effect;
    SInfoCarCamera cam;
    if (!CSeq::GetInfoMyCarDisp(&disp, &effect) || !CSeq::GetInfoCarCamera(&cam))
        return false;
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(disp.mBody[i]) || !std::isfinite(cam.mView[i]))
            return false;
    S2DInfoRace race;
    CSeq::Get2DInfoRace(&race);
    if (!std::isfinite(race.fRest) || !std::isfinite(race.fCountDown) || !std::isfinite(race.fTime))
        return false;
    for (const CRivalCar* r : CSeq::pRivalCarAry)
        if (r != nullptr && (!Finite(r->vPos) || !std::isfinite(r->Slit.fOdo)))
            return false;
    SReactiveParam force;
    return CSeq::GetReactiveParam(force) && std::isfinite(force.fCenterOffset) &&
           std::isfinite(force.fSpring) && std::isfinite(force.fViscosity) && std::isfinite(force.fReflect);
}

SFrame Snapshot(int frame) {
    SFrame f{};
    f.nFrame = frame;
    f.eState = CState::eState;
    for (int i = 0; i < 4; ++i) {
        f.fOdo[i] = CState::OdoList.fOdo[i];
        f.nRank[i] = CState::OdoList.nRank[i];
    }
    const CMachine& mc = *CSeq::pMachine;
    f.fMcOdo = mc.Slit.fOdo;
    for (int i = 0; i < 3; ++i)
        f.fRivalOdo[i] = CSeq::pRivalCarAry[i] != nullptr ? CSeq::pRivalCarAry[i]->Slit.fOdo : 0.0f;
    f.bPlaced = CSeq::GetRivalLoadNumber() >= 0;
    f.fPX = mc.Slit.fPX;
    f.fSpeed = mc.fV;
    f.fRest = CState::fTDec_Rest;
    f.fCountDown = CState::fTDec_CountDown;
    f.fTime = CSeq::pTimeKeeper != nullptr ? CSeq::pTimeKeeper->fTime : 0.0f;
    f.nNext = CSeq::pTimeKeeper != nullptr ? CSeq::pTimeKeeper->nNext : 0;
    f.nTenPhase = CTenSeq::nPhase;
    for (const CRivalCar* r : CSeq::pRivalCarAry)
        f.nRivals += r != nullptr ? 1 : 0;
    f.bFinite = RecordsFinite();
    return f;
}

clGameInput PilotInput(CMcPilot& pilot, const SOptions& o) {
    pilot.fTargetSpeed = o.fPilotKmh * 277.77777f;
    pilot.fTargetPX = o.fPilotPX;
    pilot.Drive(*CSeq::pMachine);
    clGameInput in;
    in.m_steer = -pilot.fHandle;
    in.m_gas = pilot.fAccel;
    in.m_brake = pilot.fBrake;
    in.m_gear = pilot.nGear - 1;
    return in;
}

// The car sounds go to a device that renders nothing anywhere, so the race runs without a
// sound card; the car displays are the manager's slots without models.
void EnsureServices() {
    if (teSingleton<clCarDispManager>::getInstance() == nullptr)
        clCarDispManager::create(3, 12, 6);
    if (teSingleton<nsAudio::clAudio>::sm_instance != nullptr)
        return;
    nsAudio::clAudioDevice::useLoopback(44100, 2);
    nsAudio::clAudio::create();
    clRaceSoundOut::install();
}

} // namespace

bool IsFinal(EPlayState s) {
    return s == EPlayState_Retire || s == EPlayState_TimeUp || s == EPlayState_Goal ||
           s == EPlayState_Suspend;
}

bool LoadConfig(const std::string& path, SConfigPlay* out, std::string* error) {
    std::ifstream probe(path);
    if (!probe) {
        *error = "cannot open " + path;
        return false;
    }
    const char* p = path.c_str();
    SConfigPlay c{};
    c.eGameMode = CConfigLoader::GetMode(p);
    c.MyCar = CConfigLoader::GetMyCar(p);
    c.RaceField = CConfigLoader::GetRaceField(p);
    c.Story = CConfigLoader::GetStory(p);
    c.Battle = CConfigLoader::GetBattle(p);
    c.TimeAttack = CConfigLoader::GetTimeAttack(p);
    c.TenFight = CConfigLoader::GetTenFight(p);
    c.Target = CConfigLoader::GetTarget(p);
    c.Sampling = CConfigLoader::GetSampling(p);
    c.TimeAttack.pGhostTrailName = nullptr;
    c.Target.pTrailName = nullptr;
    for (const char*& name : c.Sampling.pFileNameAry)
        name = nullptr;
    if (c.eGameMode == EGameMode_NONE) {
        *error = "no known game mode in " + path;
        return false;
    }
    if (c.MyCar.eCarType == ECarType_NONE) {
        *error = "no car in " + path;
        return false;
    }
    *out = c;
    return true;
}

bool ParseScript(const std::string& text, std::vector<SScriptStep>* out, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    std::vector<SScriptStep> steps;
    while (std::getline(in, line)) {
        ++lineNo;
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        std::istringstream ls(line);
        SScriptStep s{};
        if (!(ls >> s.nFrame)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos)
                continue;
            *error = "line " + std::to_string(lineNo) + ": no frame number";
            return false;
        }
        std::string rest;
        if (!(ls >> s.fSteer >> s.fGas >> s.fBrake >> s.nGear) || (ls >> rest)) {
            *error = "line " + std::to_string(lineNo) + ": want frame steer gas brake gear";
            return false;
        }
        const bool sound = s.nFrame >= 0 && std::isfinite(s.fSteer) && std::fabs(s.fSteer) <= 1.0f &&
                           s.fGas >= 0.0f && s.fGas <= 1.0f && s.fBrake >= 0.0f && s.fBrake <= 1.0f &&
                           s.nGear >= -2 && s.nGear <= 5;
        if (!sound) {
            *error = "line " + std::to_string(lineNo) + ": value out of range";
            return false;
        }
        if (!steps.empty() && s.nFrame <= steps.back().nFrame) {
            *error = "line " + std::to_string(lineNo) + ": frames must rise";
            return false;
        }
        steps.push_back(s);
    }
    *out = std::move(steps);
    return true;
}

std::string FormatFrame(const SFrame& f) {
    char buf[400];
    std::snprintf(buf, sizeof buf,
                  "%d %s odo %.3f list %.3f %.3f %.3f %.3f px %.3f v %.3f rest %.4f cd %.4f t %.4f rank "
                  "%d%d%d%d next %d "
                  "phase %d rivals %d%s",
                  f.nFrame, CState::StateName(f.eState), f.fMcOdo, f.fOdo[0], f.fOdo[1], f.fOdo[2], f.fOdo[3],
                  f.fPX, f.fSpeed, f.fRest, f.fCountDown, f.fTime, f.nRank[0], f.nRank[1], f.nRank[2],
                  f.nRank[3], f.nNext, f.nTenPhase, f.nRivals, f.bFinite ? "" : " NONFINITE");
    return buf;
}

std::string FormatSummary(const SSummary& s) {
    std::ostringstream o;
    o << "frames " << s.nFrames << "\n";
    o << "state " << CState::StateName(s.eFinal) << "\n";
    if (s.bResult) {
        char buf[256];
        std::snprintf(buf, sizeof buf,
                      "rank %d\ntime %.4f\nmargin %.3f\ndistance %.3f\ngoal %d\nten %d\nwall %d\nhit %d\n",
                      s.Result.nRank, s.Result.fTime, s.Result.fOdoMargin, s.Result.fRunDist,
                      s.Result.bGoal ? 1 : 0, s.Result.nTenFightResult, s.Result.nWallPlayStyle,
                      s.Result.nHitPlayStyle);
        o << buf;
    }
    o << "splits";
    for (float t : s.Splits) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " %.4f", t);
        o << buf;
    }
    o << "\n";
    char hash[32];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(s.nTraceHash));
    o << "trace " << hash << "\n";
    return o.str();
}

SSummary Run(const SConfigPlay& config, const SOptions& o, const std::function<void(const SFrame&)>& hook) {
    SSummary sum;
    EnsureServices();
    CSeq::nRandomSeedOverride = o.nSeed != 0 ? o.nSeed : 1;
    if (!CSeq::Init(config)) {
        sum.sError = std::string("race set-up refused: ") + CSeq::GetInitError();
        return sum;
    }
    if (CSeq::pMachine == nullptr) {
        CSeq::End();
        sum.sError = "race set-up made no player car";
        return sum;
    }
    CMcPilot pilot;
    pilot.SetFirst(*CSeq::pMachine);
    uint64_t hash = 1469598103934665603ull;
    size_t step = 0;
    clGameInput scripted;
    int after = -1;
    for (int frame = 1; frame <= o.nMaxFrames; ++frame) {
        clGameInput in;
        switch (o.eDrive) {
        case EDrive::Pilot:
            in = PilotInput(pilot, o);
            break;
        case EDrive::Idle:
            break;
        case EDrive::Script:
            while (step < o.Script.size() && o.Script[step].nFrame <= frame) {
                const SScriptStep& s = o.Script[step++];
                scripted.m_steer = s.fSteer;
                scripted.m_gas = s.fGas;
                scripted.m_brake = s.fBrake;
                scripted.m_gear = s.nGear;
            }
            in = scripted;
            break;
        }
        CSeq::Exec(in);
        const SFrame f = Snapshot(frame);
        hash = Fnv(hash, FormatFrame(f));
        hash = Fnv(hash, "\n");
        if (hook)
            hook(f);
        sum.nFrames = frame;
        sum.nMaxTenPhase = std::max(sum.nMaxTenPhase, f.nTenPhase);
        if (IsFinal(f.eState) && after < 0)
            after = 0;
        if (after >= 0 && after++ >= o.nFramesAfterEnd)
            break;
    }
    sum.eFinal = CState::eState;
    sum.bResult = CSeq::GetPlayResult(&sum.Result);
    if (const CTimeKeeper* tk = CSeq::pTimeKeeper)
        for (int i = 1; i < tk->nNext && i < tk->nNum; ++i)
            sum.Splits.push_back(tk->pSplitAry[i]);
    sum.nTraceHash = hash;
    CSeq::End();
    return sum;
}

} // namespace racerun
