#include "main/race/control/CSeq.h"

#include "main/race/control/CReactive.h"

namespace Vorq {

namespace {
const SReactiveParam* g_source = nullptr;
}

bool CSeq::bIsInitialized = false;
SConfigPlay* CSeq::pConfig = nullptr;
CSetting* CSeq::pMcSetting = nullptr;
CRivalSetting* CSeq::pRivalSettingAry[3] = {};
CTargetSetting* CSeq::pTargetSettingAry = nullptr;
CGhostSetting* CSeq::pGhostSettingAry[4] = {};
CLxRivalSetting* CSeq::pLxRivalSettingAry[3] = {};
CAreaProcessorBase* CSeq::pAreaProc_Base = nullptr;
CAreaProcessorLoop* CSeq::pAreaProc_Loop = nullptr;
CAreaProcessorStraight* CSeq::pAreaProc_Straight = nullptr;
CAreaProcessorJunction* CSeq::pAreaProc_Junction = nullptr;
CAreaProcessorFreeRun* CSeq::pAreaProc_FreeRun = nullptr;
CAreaProcessorUniDirectional* CSeq::pAreaProc_UniDirectional = nullptr;
CMachine* CSeq::pMachine = nullptr;
CIO* CSeq::pIO = nullptr;
CMcPilot* CSeq::pMcPilot = nullptr;
CHitDriver* CSeq::pHitDriver = nullptr;
CHitLogger* CSeq::pHitLogger = nullptr;
CWallLogger* CSeq::pWallLogger = nullptr;
CBandDriver* CSeq::pBandDriver = nullptr;
CTimeKeeper* CSeq::pTimeKeeper = nullptr;
CTenRolling* CSeq::pTenRolling = nullptr;
CTenWarp* CSeq::pTenWarp = nullptr;
CRivalCar* CSeq::pRivalCarAry[3] = {};
CRivalAI* CSeq::pRivalAIAry[3] = {};
CLxRival* CSeq::pLxRivalAry[3] = {};
CTarget* CSeq::pTargetAry = nullptr;
COtherGen* CSeq::pOtherGen = nullptr;
CLxOtherGen* CSeq::pLxOtherGen = nullptr;
COnComerManager* CSeq::pOnComerManager = nullptr;
CSampler* CSeq::pSamplerAry[4] = {};
CGhost* CSeq::pGhostAry[4] = {};
CReactive* CSeq::pReactive = nullptr;
CTitle* CSeq::pTitle = nullptr;
SCutInInfo* CSeq::pCutInInfo = nullptr;
CMapRunner* CSeq::pMapRunner = nullptr;
SStartOfs CSeq::StartOfsAry[4] = {};
float CSeq::fGhostInterAry[4] = {};
bool CSeq::bGhostExtInterEnable = false;
int32_t CSeq::eSampleExtState = 0;
EPlayView CSeq::ePlayView = EPlayView_1st;
int32_t CSeq::nCnt = 0;
int32_t CSeq::nIOGearRaw = 0;
float CSeq::fFirstOdo = 0.0f;
float CSeq::fStartOdo = 0.0f;
bool CSeq::bDispSwAry[4] = {};
WixTitle::_TitleRunningLog_ CSeq::PlayLogKept = {};
EPlayState CSeq::eStateKept = EPlayState_NONE;

bool CSeq::GetReactiveParam(SReactiveParam& out) {
    if (bIsInitialized && pReactive != nullptr) {
        out = pReactive->Out;
        return true;
    }
    if (!bIsInitialized && g_source != nullptr) {
        out = *g_source;
        return true;
    }
    return false;
}

void CSeq::SetReactiveSource(const SReactiveParam* source) {
    g_source = source;
}

} // namespace Vorq
