#pragma once
// The only door between the game and the race simulation: set up, step once per frame, end.
// Every object of a race hangs off the static members below.
#include "engine/math/kvVec3f.h"
#include "main/race/control/SConfigPlay.h"
#include "main/race/control/SInfoCarDisp.h"
#include "main/race/control/SPlayRecords.h"
#include "main/race/control/SReactiveParam.h"
#include "main/title/TitleRunningLog.h"

#include <cstdint>

class clGameInput;

namespace Vorq {

class CSetting;
class CRivalSetting;
class CTargetSetting;
class CGhostSetting;
class CLxRivalSetting;
class CAreaProcessorBase;
class CAreaProcessorLoop;
class CAreaProcessorStraight;
class CAreaProcessorJunction;
class CAreaProcessorFreeRun;
class CAreaProcessorUniDirectional;
class CMachine;
class CIO;
class CMcPilot;
class CHitDriver;
class CHitLogger;
class CWallLogger;
class CBandDriver;
class CTimeKeeper;
class CTenRolling;
class CTenWarp;
class CRivalCar;
class CRivalAI;
class CLxRival;
class CTarget;
class COtherGen;
class CLxOtherGen;
class COnComerManager;
class CSampler;
class CGhost;
class CReactive;
class CTitle;
class CMapRunner;

class CSeq {
public:
    // Sets a race up. A configuration with a game mode out of range, or a stage that has no course
    // to drive on, is refused: nothing is set up, the reason goes to the log and to GetInitError,
    // and false comes back. A second set-up while one stands leaves it alone (true).
    static bool Init(const SConfigPlay& config);
    static const char* GetInitError();
    static void Exec(const clGameInput& input);
    static void End();

    // results
    static void GetPlayState(SPlayState* out);
    static bool GetPlayResult(SPlayResult* out);
    static bool GetPlayLog(WixTitle::_TitleRunningLog_* out);
    static SCutInInfo* GetCutInInfoPt();
    // While a race is set up, copies its steering reaction force and returns true.
    static bool GetReactiveParam(SReactiveParam& out);
    static int GetRivalLoadNumber();
    // A stand-in force for the cabinet input's own tests while no race is set up (null: none).
    static void SetReactiveSource(const SReactiveParam* source);

    // displays, effects, cameras and course lines
    static bool GetInfoMyCarDisp(SInfoCarDisp* disp, SInfoCarEffect* effect);
    static bool GetInfoRivalCarDisp(int slot, SInfoCarDisp* disp, SInfoCarEffect* effect);
    static bool GetInfoOtherCarDisp(int id, SInfoCarDisp* disp, SInfoCarEffect* effect);
    static bool GetInfoOnComerDisp(int i, SInfoOnComerDisp* out);
    static bool GetInfoMovieCarDisp(int slot, SInfoCarDisp* out);
    static bool GetInfoCarCamera(SInfoCarCamera* out);
    static bool GetInfoMirrorCamera(SInfoCarCamera* out);
    static bool GetInfoJctBlockDisp(SInfoJctBlockDisp* out);
    static bool GetInfoMyCarPlace(SInfoPlace* out);
    static bool GetInfoLine(Zuz::Math::kvVec3f* a, Zuz::Math::kvVec3f* b, float odo);
    static bool GetInfoGoalLine(Zuz::Math::kvVec3f* a, Zuz::Math::kvVec3f* b);
    static bool GetInfoSplitLine(Zuz::Math::kvVec3f* a, Zuz::Math::kvVec3f* b);
    static bool GetInfoJctDecideLine(Zuz::Math::kvVec3f* a, Zuz::Math::kvVec3f* b, Zuz::Math::kvVec3f* c);
    static bool GetInfoTenRivalLine(Zuz::Math::kvVec3f* a, Zuz::Math::kvVec3f* b);

    // HUD figures
    static bool Get2DInfoMeter(S2DInfoMeter* out);
    static bool Get2DInfoStory(S2DInfoStory* out);
    static bool Get2DInfoTimeAttack(S2DInfoTimeAttack* out);
    static bool Get2DInfoBattle(S2DInfoBattle* out);
    static bool Get2DInfoTenFight(S2DInfoTenFight* out);
    static bool Get2DInfoTarget(S2DInfoTarget* out);
    static bool Get2DInfoCutIn(S2DInfoCutIn* out);
    static bool Get2DInfoJctSelect(S2DInfoJctSelect* out);
    static bool Get2DInfoSign(S2DInfoSign* out);
    static bool Get2DInfoMap(S2DInfoMap* out);
    static bool Get2DInfoRace(S2DInfoRace* out);

    // The traffic seed of a race is drawn from a clock-seeded generator; a nonzero value here
    // seeds that generator instead, so a race can be repeated exactly.
    static inline uint32_t nRandomSeedOverride = 0;

    static bool bIsInitialized;
    static SConfigPlay* pConfig;
    static CSetting* pMcSetting;
    static CRivalSetting* pRivalSettingAry[3];
    static CTargetSetting* pTargetSettingAry;
    static CGhostSetting* pGhostSettingAry[4];
    static CLxRivalSetting* pLxRivalSettingAry[3];
    static CAreaProcessorBase* pAreaProc_Base;
    static CAreaProcessorLoop* pAreaProc_Loop;
    static CAreaProcessorStraight* pAreaProc_Straight;
    static CAreaProcessorJunction* pAreaProc_Junction;
    static CAreaProcessorFreeRun* pAreaProc_FreeRun;
    static CAreaProcessorUniDirectional* pAreaProc_UniDirectional;
    static CMachine* pMachine;
    static CIO* pIO;
    static CMcPilot* pMcPilot;
    static CHitDriver* pHitDriver;
    static CHitLogger* pHitLogger;
    static CWallLogger* pWallLogger;
    static CBandDriver* pBandDriver;
    static CTimeKeeper* pTimeKeeper;
    static CTenRolling* pTenRolling;
    static CTenWarp* pTenWarp;
    static CRivalCar* pRivalCarAry[3];
    static CRivalAI* pRivalAIAry[3];
    static CLxRival* pLxRivalAry[3];
    static CTarget* pTargetAry;
    static COtherGen* pOtherGen;
    static CLxOtherGen* pLxOtherGen;
    static COnComerManager* pOnComerManager;
    static CSampler* pSamplerAry[4];
    static CGhost* pGhostAry[4];
    static CReactive* pReactive;
    static CTitle* pTitle;
    static SCutInInfo* pCutInInfo;
    static CMapRunner* pMapRunner;
    static SStartOfs StartOfsAry[4];
    static float fGhostInterAry[4];
    static bool bGhostExtInterEnable;
    static int32_t eSampleExtState;
    static EPlayView ePlayView;
    static int32_t nCnt;
    static int32_t nIOGearRaw;
    static float fFirstOdo;
    static float fStartOdo;
    static bool bDispSwAry[4];
    static WixTitle::_TitleRunningLog_ PlayLogKept;
    static EPlayState eStateKept; // the state last seen, for GetPlayState after the end
};

} // namespace Vorq
