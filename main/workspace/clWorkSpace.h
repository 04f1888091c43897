#pragma once
// The per-credit play state: what the player chose in this credit, the
// outcome and per-frame copies of the last race, the titles judged after it,
// the continue count, and the player work with the player's card. One exists;
// the application object makes it and hands it to every screen and the race.
// Screens run one at a time on the sequence threads, so it has no lock.
#include "engine/math/kvVec3f.h"
#include "main/car/TimeAttackTenData.h"
#include "main/car/clEffCourseTypes.h"
#include "main/car/clEffIdType.h"
#include "main/car/clEffNameType.h"
#include "main/car/clEffTitleType.h"
#include "main/race/control/SConfigPlay.h"
#include "main/race/control/SPlayRecords.h"
#include "main/race/course/CAreaProcessor.h"
#include "main/target_data/clTargetData.h"
#include "main/util/text/clDateTime.h"
#include "main/util/text/teBound.h"
#include "main/workspace/clPlayerWork.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class clNet;
namespace WixTitle {
struct _TitleData_;
}

class clWorkSpace {
public:
    // Mode codes (also the mode select's results).
    static constexpr int kModeNone = 0;
    static constexpr int kModeStory = 49;
    static constexpr int kModeTarget = 50;
    static constexpr int kModeTen = 51;
    static constexpr int kModeTimeAttack = 52;
    static constexpr int kModeJoin = 53;
    static constexpr int kModeRevenge = 54;

    template <class T, T L, T H> using B = teBound<T, L, H, L, H>;
    using tdFlag = teBound<bool, false, true, false, true>;

    struct stPimpl;

    clWorkSpace();
    ~clWorkSpace();
    clWorkSpace(const clWorkSpace&) = delete;
    clWorkSpace& operator=(const clWorkSpace&) = delete;

    // Developer race settings (the developer race menu writes them).
    tdFlag debugAutoPilot;
    B<int, 0, 100> debugNameNumber;
    tdFlag debugShortRace;
    tdFlag debugRetire;
    B<int, 0, 16> debugGhostRamp;
    B<int, 0, 58> debugGhostRoute;
    tdFlag debugGhostRecord;
    B<int, 0, 16> debugJoinRamp;
    tdFlag debugJoinRubberBand;
    std::array<tdFlag, 4> debugJoinPcb{};
    B<int, 0, 256> debugStoryLap;
    B<int, 0, 3> debugStoryLose;
    tdFlag debugStoryThrough;
    tdFlag debugMovieMode;
    int debugMovieKind = 0;
    std::array<int, 4> debugMovieCar{};

private:
    std::unique_ptr<stPimpl> m_;

public:
    // Read-only views of the race copies (bound once, in the constructor).
    SConfigPlay& configPlay;
    const S2DInfoMeter& meter;
    const S2DInfoSign& sign;
    const S2DInfoRace& race;
    const S2DInfoCutIn& cutIn;
    const S2DInfoJctSelect& jctSelect;
    const SInfoJctBlockDisp& jctBlockDisp;
    const Zuz::Math::kvVec3f& goalLineStart;
    const Zuz::Math::kvVec3f& goalLineEnd;
    const S2DInfoMap& map;

    // Lifecycle.
    void initPlay();
    void initRace(bool keep);
    void updateRace();
    void endRace() {}
    void loadRaceData();

    // The link that the versus part of the title judgement reads (none: no versus figures).
    void setNet(clNet* net);

    // Credit.
    const clDateTime& getWakeDateTime() const;
    const clDateTime& getPlayDateTime() const;
    void setContinue(bool more);
    int getContinueCount() const;
    void setPrevCoin(int n);
    int getPrevCoin() const;
    void setModeSelect(int mode);
    int getModeSelect() const;
    bool isStoryMode() const { return getModeSelect() == kModeStory; }
    bool isTargetMode() const { return getModeSelect() == kModeTarget || getModeSelect() == kModeRevenge; }
    bool isTenMode() const { return getModeSelect() == kModeTen; }
    bool isTimeAttackMode() const { return getModeSelect() == kModeTimeAttack; }
    bool isJoinMode() const { return getModeSelect() == kModeJoin; }
    void setDayTimeSelect(int t);
    int getDayTimeSelect() const;
    void setRaceBgm(int bgm);
    int getRaceBgm() const;
    void setPlayResultBgm(bool on);
    bool isPlayResultBgm() const;
    void setFinishDisp(bool on);
    bool isFinishDisp() const;
    void setPassingCount(int n);
    int getPassingCount() const;
    void setCardDispLoopCount(int n);
    int getCardDispLoopCount() const;
    clPlayerWork& getPlayerWork();
    const clPlayerWork& getPlayerWork() const;
    std::vector<clEffTitleType> getNewTitle() const;
    bool hasNewTitle() const;

    // Race outcome.
    float getTopSpeed() const;
    void setGoal(bool on);
    bool isGoal() const;
    void setTimeUp(bool on);
    bool isTimeUp() const;
    void setRetire(bool on);
    bool isRetire() const;
    void setTenDisp2D(bool on);
    bool isTenDisp2D() const;

    // Story selection.
    void setStoryLevelSelect(int v);
    int getStoryLevelSelect() const;
    void setStorySelect(int v);
    int getStorySelect() const;
    void setStoryPeriod(int v);
    int getStoryPeriod() const;
    void setStoryLose(bool on);
    bool hasStoryLose() const;
    void setStorySeqTime(float t);
    float getStorySeqTime() const;

    // Ten selection.
    void setTenCourseSelect(int v);
    int getTenCourseSelect() const;
    void setTenLevelSelect(int v);
    int getTenLevelSelect() const;
    void setTen31Mode(bool on);
    bool isTen31Mode() const;
    void setTenSeqTime(float t);
    float getTenSeqTime() const;

    // Time-attack selection and result.
    void setTaCourseSelect(int v);
    int getTaCourseSelect() const;
    void setTaMyCar(bool on);
    bool isTaMyCar() const;
    void setTaOtherCar(bool on);
    bool isTaOtherCar() const;
    void setTaRanking(int v);
    int getTaRanking() const;
    void setTaNewRecord(bool on);
    bool isTaNewRecord() const;
    void setTaNewRecordByCar(bool on);
    bool isTaNewRecordByCar() const;
    void setTaOrvisAllAwake(bool on);
    bool isTaOrvisAllAwake() const;
    void setTaTravalRoundCount(int v);
    int getTaTravalRoundCount() const;

    // Target selection.
    void setTarget(const clTargetData& target);
    clEffIdType getTargetId() const;
    clTargetData& getTarget();
    clK3V9Card getTargetCard();
    void setPrevTargetId(const clEffIdType& id);
    clEffIdType getPrevTargetId() const;
    void setTargetIdSameCount(int n);
    int getTargetIdSameCount() const;
    void setTargetList(const std::vector<clTargetData*>& list);
    std::vector<clTargetData*> getTargetList() const;
    void setTargetLevelSelect(int v);
    int getTargetLevelSelect() const;
    void setTargetAreaSelect(int v);
    int getTargetAreaSelect() const;
    void setPrevTargetAreaSelect(int v);
    int getPrevTargetAreaSelect() const;
    void setTargetAreaSameCount(int n);
    int getTargetAreaSameCount() const;
    void setTargetSelect(int v);
    int getTargetSelect() const;
    void setTargetSearchNameSelect(const std::wstring& name);
    std::wstring getTargetSearchNameSelect() const;
    void setTargetSearchNameSelectByNumber(bool on);
    bool isTargetSearchNameSelectByNumber() const;
    void setTargetRevenge(bool on);
    bool isTargetRevenge() const;
    void setTargetFirstPlay(bool on);
    bool isTargetFirstPlay() const;
    void setTargetNameSelectFriendPoint(bool on);
    bool hasTargetNameSelectFriendPoint() const;
    void setTargetChallengeCrown(bool on);
    bool isTargetChallengeCrown() const;
    void setTargetSeqTime(float t);
    float getTargetSeqTime() const;
    void setRandomTarget();
    void setRandomTarget(int level, int area);

    // Versus.
    void setLastJoinEnable(bool on);
    bool getLastJoinEnable() const;

    // Reads of the race copies.
    EPlayState getPlayState() const;
    bool isPlayStateDisp2D() const;
    bool isPlayStatePlaySound() const;
    int getRank() const;
    void setRank(int rank);
    float getTotalTime() const;
    void setTotalTime(float seconds);
    float getAdvantage() const;
    float getOdo() const;
    int getOdoCount() const;
    bool isAnyoneGoal() const;
    int getTenResult() const;
    unsigned char getSmoothRough() const;
    unsigned char getCoolWild() const;
    bool isTargetPlayerWin() const { return !isRetire() && getRank() == 0; }
    bool isTargetRivalWin() const { return !isTargetPlayerWin(); }
    float getInfoTotalTime() const;
    float getInfoRetireRestTime() const;
    bool getInfoIsReversing() const;
    int getInfoJoinRank() const;
    float getInfoJoinAdvantage(int i) const;
    int getInfoTargetRank() const;
    float getInfoTargetAdvantage() const;
    int getInfoTimeattackCurrentSection() const;
    float getInfoTimeAttackSectionTime(int i) const;
    std::vector<float> getTaSectionTime() const;
    float getInfoStoryAdvantage(int i) const;
    bool getInfoStoryCharacterEnable(int i) const;
    int getInfoTenRound() const;
    int getInfoTenStartGear() const;
    float getInfoTenClearTime(int i) const;
    bool getInfoTenSwRound() const;
    bool getInfoTenSwStartGear() const;
    float getInfoTenAdvantage(int i) const;

    // Race copies written directly (the race screen's stand-ins and tests).
    SPlayResult& playResult();
    S2DInfoTenFight& tenFight();
    S2DInfoStory& story();
    S2DInfoMeter& meterCopy();

    // The titles the last race earned (null card: the player's). Judged after every race.
    std::vector<clEffTitleType> judgeTitle(const clK3V9Card* card);
    // The record judgeTitle hands to the title rules, as it fills it now.
    void fillTitleData(WixTitle::_TitleData_& data) const;
};
