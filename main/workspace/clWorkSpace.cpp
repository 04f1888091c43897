#include "main/workspace/clWorkSpace.h"

#include "main/car/nsCarParts.h"
#include "main/link/clNet.h"
#include "main/race/control/CSeq.h"
#include "main/ranking/clRankingDataManager.h"
#include "main/target_data/clTargetDataManager.h"
#include "main/title/WixTitle.h"
#include "main/util/text/clRandom.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace {

clTargetDataManager& targets() {
    return *clTargetDataManager::getInstance();
}

const wchar_t kBlankName[] = L"\u3000\u3000\u3000\u3000\u3000";

template <class T> T clampTo(T v, T lo, T hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// The cleared play configuration: all zero except the fields that the race
// reads as "not set".
void clearConfig(SConfigPlay& config) {
    std::memset(static_cast<void*>(&config), 0, sizeof config);
    config.RaceField.fGoalOdo = 1.0e8f;
    config.Battle.nPcbAry[0] = 1;
    config.Battle.nPcbAry[1] = 2;
    config.Battle.nNoAry[0] = 1;
    config.Battle.nNoAry[1] = 2;
    config.Battle.nRndSeed = 0x12345678;
    config.Target.bUnused = true;
    config.Sampling.bAutoSampling = true;
}

// A card's stored time-attack time in seconds ("no time" as 1199.999 s).
float taSeconds(int stored) {
    return static_cast<float>(stored >= 0xFFFFF ? 1199999 : stored) * 0.001f;
}

} // namespace

struct clWorkSpace::stPimpl {
    clDateTime wake;
    clDateTime play;
    int continueCount = 0;
    int prevCoin = 0;
    int mode = kModeNone;
    B<int, 0, 1> dayTime;
    int raceBgm = 0;
    bool playResultBgm = false;
    bool finishDisp = false;
    int passingCount = 0;
    int cardDispLoopCount = 0;
    clPlayerWork player;
    std::vector<clEffTitleType> newTitles;

    float topSpeed = 0.0f;
    bool goal = false, timeUp = false, retire = false;
    bool tenDisp2D = true;

    B<int, 0, 3> storyLevel;
    B<int, 0, 79> story;
    B<int, 0, 4> storyPeriod;
    bool storyLose = false;
    float storySeqTime = 0.0f;

    B<int, 0, 7> tenCourse;
    B<int, 0, 9> tenLevel;
    bool ten31 = false;
    float tenSeqTime = 0.0f;

    B<int, 0, 12> taCourse;
    bool taMyCar = true;
    bool taOtherCar = false;
    teBound<int, 0, 100, 100, 100> taRanking;
    bool taNewRecord = false;
    bool taNewRecordByCar = false;
    bool taOrvisAllAwake = false;
    B<int, 0, 100> taRounds;

    clEffIdType targetId{0};
    clEffIdType prevTargetId{0};
    int targetIdSameCount = 0;
    std::vector<clTargetData*> targetList;
    B<int, 0, 10> targetLevel;
    B<int, 0, 5> targetArea;
    int prevTargetArea = -1;
    int targetAreaSameCount = 0;
    B<int, 0, 9> targetSelect;
    clEffNameType searchName{std::wstring(kBlankName)};
    bool searchByNumber = false;
    bool targetRevenge = false;
    bool targetFirstPlay = true;
    bool friendPoint = false;
    bool challengeCrown = false;
    float targetSeqTime = 0.0f;

    bool lastJoinEnable = false;
    clNet* net = nullptr;

    SConfigPlay config{};
    SPlayState playState{};
    SPlayResult result{};
    S2DInfoMeter meter{};
    S2DInfoSign sign{};
    S2DInfoRace race{};
    S2DInfoCutIn cutIn{};
    S2DInfoJctSelect jctSelect{};
    SInfoJctBlockDisp jctBlock{};
    Zuz::Math::kvVec3f goalA{0.0f, 0.0f, 0.0f};
    Zuz::Math::kvVec3f goalB{0.0f, 0.0f, 0.0f};
    S2DInfoMap map{};
    S2DInfoBattle battle{};
    S2DInfoTarget target{};
    S2DInfoTimeAttack timeAttack{};
    S2DInfoStory storyInfo{};
    S2DInfoTenFight ten{};
};

clWorkSpace::clWorkSpace()
    : m_(std::make_unique<stPimpl>()), configPlay(m_->config), meter(m_->meter), sign(m_->sign),
      race(m_->race), cutIn(m_->cutIn), jctSelect(m_->jctSelect), jctBlockDisp(m_->jctBlock),
      goalLineStart(m_->goalA), goalLineEnd(m_->goalB), map(m_->map) {
    m_->newTitles.reserve(3);
    clearConfig(m_->config);
    initPlay();
    initRace(false);
}

clWorkSpace::~clWorkSpace() = default;

void clWorkSpace::setNet(clNet* net) {
    m_->net = net;
}

void clWorkSpace::initPlay() {
    stPimpl& p = *m_;
    p.play = clDateTime();
    clearConfig(p.config);
    p.player.getCard() = clK3V9Card();
    p.continueCount = 0;
    p.dayTime = 0;
    p.passingCount = 0;
    p.cardDispLoopCount = 0;
    p.newTitles.clear();
    p.prevTargetId = clEffIdType(0);
    p.targetFirstPlay = true;
    p.searchName = clEffNameType(std::wstring(kBlankName));
    p.searchByNumber = false;
    if (clTargetDataManager::getInstance()) {
        p.targetId = targets()[clEffIdType(0)].getId();
        p.targetRevenge = p.player.getTarget().hasRevenge(p.targetId);
    } else {
        p.targetId = clEffIdType(0);
        p.targetRevenge = false;
    }
    p.prevTargetArea = -1;
    p.targetAreaSameCount = 0;
    p.targetIdSameCount = 0;
    p.targetArea = 0;
    p.challengeCrown = false;
    p.taMyCar = true;
    p.taCourse = 0;
    p.taRounds = 0;
    p.tenCourse = 0;
    p.ten31 = false;
}

void clWorkSpace::initRace(bool keep) {
    stPimpl& p = *m_;
    p.topSpeed = 0.0f;
    p.goal = p.retire = p.timeUp = false;
    if (!keep) {
        clearConfig(p.config);
        p.result = SPlayResult{};
        p.playState = SPlayState{};
        p.playState.eState = static_cast<EPlayState>(0);
        p.playState.bDisp2D = true;
        p.playState.bPlaySound = true;
    }
    p.meter = S2DInfoMeter{};
    p.meter.bDisp = true;
    p.meter.ePlayView = 1;
    p.sign = S2DInfoSign{};
    p.sign.ePlayView = 1;
    p.race = S2DInfoRace{};
    for (float& d : p.race.fGoalRestAry)
        d = 1.0e9f;
    p.race.fRetireRest = 5.0f;
    p.cutIn = S2DInfoCutIn{};
    p.cutIn.fBandGoal = 100.0f;
    p.jctSelect = S2DInfoJctSelect{};
    p.jctBlock = SInfoJctBlockDisp{};
    p.map = S2DInfoMap{};
    p.battle = S2DInfoBattle{};
    p.target = S2DInfoTarget{};
    p.timeAttack = S2DInfoTimeAttack{};
    p.storyInfo = S2DInfoStory{};
    p.ten = S2DInfoTenFight{};
    p.playResultBgm = false;
    p.finishDisp = false;
    p.passingCount = 0;
    p.taRanking = 100;
    p.taNewRecord = p.taNewRecordByCar = false;
    p.tenDisp2D = true;
}

void clWorkSpace::updateRace() {
    stPimpl& p = *m_;
    Vorq::CSeq::GetPlayState(&p.playState);
    Vorq::CSeq::GetPlayResult(&p.result);
    Vorq::CSeq::Get2DInfoMeter(&p.meter);
    Vorq::CSeq::Get2DInfoSign(&p.sign);
    Vorq::CSeq::Get2DInfoRace(&p.race);
    Vorq::CSeq::Get2DInfoCutIn(&p.cutIn);
    Vorq::CSeq::Get2DInfoJctSelect(&p.jctSelect);
    Vorq::CSeq::GetInfoJctBlockDisp(&p.jctBlock);
    Vorq::CSeq::GetInfoGoalLine(&p.goalA, &p.goalB);
    Vorq::CSeq::Get2DInfoMap(&p.map);
    Vorq::CSeq::Get2DInfoBattle(&p.battle);
    Vorq::CSeq::Get2DInfoTarget(&p.target);
    Vorq::CSeq::Get2DInfoTimeAttack(&p.timeAttack);
    Vorq::CSeq::Get2DInfoStory(&p.storyInfo);
    Vorq::CSeq::Get2DInfoTenFight(&p.ten);
    if (p.meter.fSpeedKmh > p.topSpeed)
        p.topSpeed = p.meter.fSpeedKmh;
}

void clWorkSpace::loadRaceData() {
    // Nothing calls it; the frames it would wait for belong to the sequence
    // threads above this layer, so it returns at once.
}

// ---- plain accessors

const clDateTime& clWorkSpace::getWakeDateTime() const {
    return m_->wake;
}
const clDateTime& clWorkSpace::getPlayDateTime() const {
    return m_->play;
}
void clWorkSpace::setContinue(bool more) {
    m_->continueCount = more ? m_->continueCount + 1 : 0;
}
int clWorkSpace::getContinueCount() const {
    return m_->continueCount;
}
void clWorkSpace::setPrevCoin(int n) {
    m_->prevCoin = n;
}
int clWorkSpace::getPrevCoin() const {
    return m_->prevCoin;
}
void clWorkSpace::setModeSelect(int mode) {
    m_->mode = mode;
}
int clWorkSpace::getModeSelect() const {
    return m_->mode;
}
void clWorkSpace::setDayTimeSelect(int t) {
    m_->dayTime = t;
}
int clWorkSpace::getDayTimeSelect() const {
    return m_->dayTime;
}
void clWorkSpace::setRaceBgm(int bgm) {
    m_->raceBgm = bgm;
}
int clWorkSpace::getRaceBgm() const {
    return m_->raceBgm;
}
void clWorkSpace::setPlayResultBgm(bool on) {
    m_->playResultBgm = on;
}
bool clWorkSpace::isPlayResultBgm() const {
    return m_->playResultBgm;
}
void clWorkSpace::setFinishDisp(bool on) {
    m_->finishDisp = on;
}
bool clWorkSpace::isFinishDisp() const {
    return m_->finishDisp;
}
void clWorkSpace::setPassingCount(int n) {
    m_->passingCount = n;
}
int clWorkSpace::getPassingCount() const {
    return m_->passingCount;
}
void clWorkSpace::setCardDispLoopCount(int n) {
    m_->cardDispLoopCount = n;
}
int clWorkSpace::getCardDispLoopCount() const {
    return m_->cardDispLoopCount;
}
clPlayerWork& clWorkSpace::getPlayerWork() {
    return m_->player;
}
const clPlayerWork& clWorkSpace::getPlayerWork() const {
    return m_->player;
}
std::vector<clEffTitleType> clWorkSpace::getNewTitle() const {
    return m_->newTitles;
}
bool clWorkSpace::hasNewTitle() const {
    return !m_->newTitles.empty();
}

float clWorkSpace::getTopSpeed() const {
    return m_->topSpeed;
}
void clWorkSpace::setGoal(bool on) {
    m_->goal = on;
}
bool clWorkSpace::isGoal() const {
    return m_->goal;
}
void clWorkSpace::setTimeUp(bool on) {
    m_->timeUp = on;
}
bool clWorkSpace::isTimeUp() const {
    return m_->timeUp;
}
void clWorkSpace::setRetire(bool on) {
    m_->retire = on;
}
bool clWorkSpace::isRetire() const {
    return m_->retire;
}
void clWorkSpace::setTenDisp2D(bool on) {
    m_->tenDisp2D = on;
}
bool clWorkSpace::isTenDisp2D() const {
    return m_->tenDisp2D;
}

void clWorkSpace::setStoryLevelSelect(int v) {
    m_->storyLevel = v;
}
int clWorkSpace::getStoryLevelSelect() const {
    return m_->storyLevel;
}
void clWorkSpace::setStorySelect(int v) {
    m_->story = v;
}
int clWorkSpace::getStorySelect() const {
    return m_->story;
}
void clWorkSpace::setStoryPeriod(int v) {
    m_->storyPeriod = v;
}
int clWorkSpace::getStoryPeriod() const {
    return m_->storyPeriod;
}
void clWorkSpace::setStoryLose(bool on) {
    m_->storyLose = on;
}
bool clWorkSpace::hasStoryLose() const {
    return m_->storyLose;
}
void clWorkSpace::setStorySeqTime(float t) {
    m_->storySeqTime = t;
}
float clWorkSpace::getStorySeqTime() const {
    return m_->storySeqTime;
}

void clWorkSpace::setTenCourseSelect(int v) {
    m_->tenCourse = v;
}
int clWorkSpace::getTenCourseSelect() const {
    return m_->tenCourse;
}
void clWorkSpace::setTenLevelSelect(int v) {
    m_->tenLevel = v;
}
int clWorkSpace::getTenLevelSelect() const {
    return m_->tenLevel;
}
void clWorkSpace::setTen31Mode(bool on) {
    m_->ten31 = on;
}
bool clWorkSpace::isTen31Mode() const {
    return m_->ten31;
}
void clWorkSpace::setTenSeqTime(float t) {
    m_->tenSeqTime = t;
}
float clWorkSpace::getTenSeqTime() const {
    return m_->tenSeqTime;
}

void clWorkSpace::setTaCourseSelect(int v) {
    m_->taCourse = v;
}
int clWorkSpace::getTaCourseSelect() const {
    return m_->taCourse;
}
void clWorkSpace::setTaMyCar(bool on) {
    m_->taMyCar = on;
}
bool clWorkSpace::isTaMyCar() const {
    return m_->taMyCar;
}
void clWorkSpace::setTaOtherCar(bool on) {
    m_->taOtherCar = on;
}
bool clWorkSpace::isTaOtherCar() const {
    return m_->taOtherCar;
}
void clWorkSpace::setTaRanking(int v) {
    m_->taRanking = v;
}
int clWorkSpace::getTaRanking() const {
    return m_->taRanking;
}
void clWorkSpace::setTaNewRecord(bool on) {
    m_->taNewRecord = on;
}
bool clWorkSpace::isTaNewRecord() const {
    return m_->taNewRecord;
}
void clWorkSpace::setTaNewRecordByCar(bool on) {
    m_->taNewRecordByCar = on;
}
bool clWorkSpace::isTaNewRecordByCar() const {
    return m_->taNewRecordByCar;
}
void clWorkSpace::setTaOrvisAllAwake(bool on) {
    m_->taOrvisAllAwake = on;
}
bool clWorkSpace::isTaOrvisAllAwake() const {
    return m_->taOrvisAllAwake;
}
void clWorkSpace::setTaTravalRoundCount(int v) {
    m_->taRounds = v;
}
int clWorkSpace::getTaTravalRoundCount() const {
    return m_->taRounds;
}

clEffIdType clWorkSpace::getTargetId() const {
    return m_->targetId;
}
clTargetData& clWorkSpace::getTarget() {
    return targets()[m_->targetId];
}
clK3V9Card clWorkSpace::getTargetCard() {
    return getTarget().getCard(clEffAreaType(getTargetAreaSelect()));
}
void clWorkSpace::setPrevTargetId(const clEffIdType& id) {
    m_->prevTargetId = id;
}
clEffIdType clWorkSpace::getPrevTargetId() const {
    return m_->prevTargetId;
}
void clWorkSpace::setTargetIdSameCount(int n) {
    m_->targetIdSameCount = n;
}
int clWorkSpace::getTargetIdSameCount() const {
    return m_->targetIdSameCount;
}
void clWorkSpace::setTargetList(const std::vector<clTargetData*>& list) {
    m_->targetList = list;
}
void clWorkSpace::setTargetLevelSelect(int v) {
    m_->targetLevel = v;
}
int clWorkSpace::getTargetLevelSelect() const {
    return m_->targetLevel;
}
void clWorkSpace::setTargetAreaSelect(int v) {
    m_->targetArea = v;
}
int clWorkSpace::getTargetAreaSelect() const {
    return m_->targetArea;
}
void clWorkSpace::setPrevTargetAreaSelect(int v) {
    m_->prevTargetArea = v;
}
int clWorkSpace::getPrevTargetAreaSelect() const {
    return clampTo(m_->prevTargetArea, 0, 5);
}
void clWorkSpace::setTargetAreaSameCount(int n) {
    m_->targetAreaSameCount = n;
}
int clWorkSpace::getTargetAreaSameCount() const {
    return m_->targetAreaSameCount;
}
void clWorkSpace::setTargetSelect(int v) {
    m_->targetSelect = v;
}
int clWorkSpace::getTargetSelect() const {
    return m_->targetSelect;
}
void clWorkSpace::setTargetSearchNameSelect(const std::wstring& name) {
    m_->searchName = clEffNameType(name);
}
std::wstring clWorkSpace::getTargetSearchNameSelect() const {
    std::wstring name(m_->searchName);
    name.resize(5, L'\u3000');
    return name;
}
void clWorkSpace::setTargetSearchNameSelectByNumber(bool on) {
    m_->searchByNumber = on;
}
bool clWorkSpace::isTargetSearchNameSelectByNumber() const {
    return m_->searchByNumber;
}
void clWorkSpace::setTargetRevenge(bool on) {
    m_->targetRevenge = on;
}
bool clWorkSpace::isTargetRevenge() const {
    return m_->targetRevenge;
}
void clWorkSpace::setTargetFirstPlay(bool on) {
    m_->targetFirstPlay = on;
}
bool clWorkSpace::isTargetFirstPlay() const {
    return m_->targetFirstPlay;
}
void clWorkSpace::setTargetNameSelectFriendPoint(bool on) {
    m_->friendPoint = on;
}
bool clWorkSpace::hasTargetNameSelectFriendPoint() const {
    return m_->friendPoint;
}
void clWorkSpace::setTargetChallengeCrown(bool on) {
    m_->challengeCrown = on;
}
bool clWorkSpace::isTargetChallengeCrown() const {
    return m_->challengeCrown;
}
void clWorkSpace::setTargetSeqTime(float t) {
    m_->targetSeqTime = t;
}
float clWorkSpace::getTargetSeqTime() const {
    return m_->targetSeqTime;
}
void clWorkSpace::setLastJoinEnable(bool on) {
    m_->lastJoinEnable = on;
}
bool clWorkSpace::getLastJoinEnable() const {
    return m_->lastJoinEnable;
}

std::vector<clTargetData*> clWorkSpace::getTargetList() const {
    if (m_->targetList.empty())
        m_->targetList.push_back(&targets()[clEffIdType(0)]);
    return m_->targetList;
}

void clWorkSpace::setTarget(const clTargetData& target) {
    m_->targetId = target.getId();
    m_->targetRevenge = m_->player.getTarget().hasRevenge(m_->targetId);
}

void clWorkSpace::setRandomTarget(int level, int area) {
    m_->targetArea = area;
    m_->targetLevel = level;
    m_->targetList = targets().get(m_->targetLevel, clEffAreaType(m_->targetArea), true);
    if (m_->targetList.empty())
        m_->targetList.push_back(&targets()[clEffIdType(0)]);
    const int n = static_cast<int>(m_->targetList.size());
    int index = 0;
    if (n > 1)
        index = clRandom(0, n - 1).draw();
    m_->targetSelect = clampTo(index, 0, 9);
    setTarget(*m_->targetList[static_cast<std::size_t>(index)]);
}

void clWorkSpace::setRandomTarget() {
    const int area = clEffAreaType::getRandom().get();
    const int level = clampTo(m_->player.getCard().getTargetLevel(), 0, 10);
    setRandomTarget(level, area);
}

// ---- reads of the race copies

EPlayState clWorkSpace::getPlayState() const {
    return m_->playState.eState;
}
bool clWorkSpace::isPlayStateDisp2D() const {
    return m_->playState.bDisp2D;
}
bool clWorkSpace::isPlayStatePlaySound() const {
    return m_->playState.bPlaySound;
}
int clWorkSpace::getRank() const {
    return m_->result.nRank;
}
void clWorkSpace::setRank(int rank) {
    m_->result.nRank = rank;
}
float clWorkSpace::getTotalTime() const {
    return m_->result.fTime;
}
void clWorkSpace::setTotalTime(float seconds) {
    m_->result.fTime = seconds;
}
float clWorkSpace::getAdvantage() const {
    return m_->result.fOdoMargin;
}
float clWorkSpace::getOdo() const {
    return m_->result.fRunDist;
}
int clWorkSpace::getOdoCount() const {
    return static_cast<int>(getOdo() * 0.000001f);
}
bool clWorkSpace::isAnyoneGoal() const {
    return m_->result.bGoal;
}
int clWorkSpace::getTenResult() const {
    return m_->result.nTenFightResult;
}

namespace {
unsigned char styleScale(int style) {
    const int v = static_cast<int>((-static_cast<float>(style) + 1.0f) * 3.0f);
    return static_cast<unsigned char>(clampTo(v, 0, 6));
}
} // namespace

unsigned char clWorkSpace::getSmoothRough() const {
    return styleScale(m_->result.nWallPlayStyle);
}
unsigned char clWorkSpace::getCoolWild() const {
    return styleScale(m_->result.nHitPlayStyle);
}
float clWorkSpace::getInfoTotalTime() const {
    return m_->race.fTime;
}
float clWorkSpace::getInfoRetireRestTime() const {
    return m_->race.fRetireRest;
}
bool clWorkSpace::getInfoIsReversing() const {
    return m_->race.bReversing;
}
int clWorkSpace::getInfoJoinRank() const {
    return clampTo(m_->battle.nAhead, 0, 3);
}
float clWorkSpace::getInfoJoinAdvantage(int i) const {
    return m_->battle.fGapAry[clampTo(i, 0, 2)];
}
int clWorkSpace::getInfoTargetRank() const {
    return m_->target.bBehind;
}
float clWorkSpace::getInfoTargetAdvantage() const {
    return m_->target.fGap;
}
int clWorkSpace::getInfoTimeattackCurrentSection() const {
    return m_->timeAttack.nSection;
}
float clWorkSpace::getInfoTimeAttackSectionTime(int i) const {
    return i >= 0 && i <= 7 ? m_->timeAttack.fSectionTimeAry[i] : 0.0f;
}
std::vector<float> clWorkSpace::getTaSectionTime() const {
    std::vector<float> out;
    for (int i = 0; i < 7; ++i)
        out.push_back(static_cast<float>(static_cast<int>(m_->timeAttack.fSectionTimeAry[i] * 1000.0f)) *
                      0.001f);
    return out;
}
float clWorkSpace::getInfoStoryAdvantage(int i) const {
    return m_->storyInfo.fGapAry[clampTo(i, 0, 2)];
}
bool clWorkSpace::getInfoStoryCharacterEnable(int i) const {
    return m_->storyInfo.bPictureAry[clampTo(i, 0, 2)];
}
int clWorkSpace::getInfoTenRound() const {
    return m_->ten.nSection;
}
int clWorkSpace::getInfoTenStartGear() const {
    return m_->ten.nGearHint;
}
float clWorkSpace::getInfoTenClearTime(int i) const {
    return m_->ten.fSectionTimeAry[clampTo(i, 0, 30)];
}
bool clWorkSpace::getInfoTenSwRound() const {
    return m_->ten.bName;
}
bool clWorkSpace::getInfoTenSwStartGear() const {
    return m_->ten.bGear;
}
float clWorkSpace::getInfoTenAdvantage(int) const {
    return m_->ten.fRivalGap;
}

SPlayResult& clWorkSpace::playResult() {
    return m_->result;
}
S2DInfoTenFight& clWorkSpace::tenFight() {
    return m_->ten;
}
S2DInfoStory& clWorkSpace::story() {
    return m_->storyInfo;
}
S2DInfoMeter& clWorkSpace::meterCopy() {
    return m_->meter;
}

// ---- title judgement

void clWorkSpace::fillTitleData(WixTitle::_TitleData_& d) const {
    const stPimpl& p = *m_;
    const clK3V9Card& card = p.player.getCard();
    const clK3V9Card& old = p.player.getBeforeRaceCard();
    const clCarStyle& style = card.car_;
    const clDateTime now;
    const int mode = p.mode;

    // Common part.
    d.gameMode = mode == kModeStory                              ? 4
                 : mode == kModeTimeAttack                       ? 6
                 : mode == kModeTen                              ? 7
                 : (mode == kModeTarget || mode == kModeRevenge) ? 8
                 : mode == kModeJoin                             ? 5
                                                                 : 0;
    d.carType = nsCarParts::TrindleCarIDGetFromCarModelID(style.car_.get());
    d.titleColor = GetTitleColor(style.car_);
    d.odoCount = static_cast<float>(card.getOdoCount().get());
    d.cardMark = card.has_story_nolose_point_ ? 1 : 0;
    d.year = now.getYear();
    d.month = now.getMonth();
    d.day = now.getDay();
    d.tunePower = style.getTunePower().get();
    d.tuneHandling = style.getTuneHandling().get();
    d.normalCar = !style.fixed_tune_ && style.custom_color_.get() == 0 && style.vinyl_.get() == 0 &&
                          style.bonnet_.get() == 0 && style.wing_.get() == 0 && style.aero_.get() == 0 &&
                          style.aero_mirror_.get() == 0 && style.wheel_.get() == 0 && style.neon_.get() == 0
                      ? 1
                      : 0;
    d.won = p.result.nRank == 0 ? 1 : 0;
    d.continueCount = p.continueCount;
    d.style1 = 1.0f - static_cast<float>(card.cool_wild_.get()) / 3.0f;
    d.style2 = 1.0f - static_cast<float>(card.smooth_rough_.get()) / 3.0f;
    d.playerName = std::wstring(card.getName());
    d.playerClass = card.overhaul_.get();
    d.specialModel = style.car_.get() == 194 ? 1 : 0;
    d.hour = now.getHour();
    d.minute = now.getMinute();
    d.second = now.getSecond();
    d.raceDistance = p.result.fRunDist * 0.001f;

    if (mode == kModeStory) {
        const int episode = p.story;
        d.storyStage = episode;
        d.storyLoop = old.getStoryClearLoop();
        if (!old.isStoryClear(episode) && card.isStoryClear(episode))
            for (int e = 0; e < 80; ++e)
                d.storyCleared[e] = card.isStoryClear(e) ? 1 : 0;
        if (old.getStoryClearLoop() < card.getStoryClearLoop())
            for (auto& f : d.storyCleared)
                f = 1;
        d.storyLose = p.storyLose ? 1 : 0;
        d.storyAdvantage = p.result.fOdoMargin * 0.001f;
        if (episode == 0)
            for (int i = 0; i < 3; ++i)
                if (static_cast<int>(p.config.Story.eCarTypeAry[i]) == 1) {
                    d.storyUpset = p.storyInfo.fGapAry[i] >= 0.0f ? 1 : 0;
                    break;
                }
        d.storyFirstLoss = episode > 40 && !old.has_story_lose_ && p.result.nRank != 0 ? 1 : 0;
    }

    if (mode == kModeTimeAttack) {
        const int course = p.taCourse;
        const clRankingDataManager* ranking = clRankingDataManager::getInstance();
        const std::vector<clK3V9Card> top = ranking->get(clEffTaCourseType(course), 1);
        for (int c = 0; c < 13; ++c) {
            const int was = old.ta_time_[static_cast<std::size_t>(c)].get();
            const int is = card.ta_time_[static_cast<std::size_t>(c)].get();
            d.taFirstRun[c] = was == 0 && is != 0 ? 1 : 0;
            d.taRankTop[c] =
                taSeconds(is) != taSeconds(was) && !top.empty() && top[0].id_ == card.id_ ? 1 : 0;
        }
        d.taNewRecordCourse = ranking->hasDefault(clEffTaCourseType(course)) ? 0 : 1;
        d.taCourse = course;
        d.taRetired = p.retire ? 1 : 0;
        d.taDistance = p.retire ? 0.0f : p.result.fRunDist * 0.001f;
        const int t = static_cast<int>(p.result.fTime * 1000.0f);
        d.taMinutes = t / 60000;
        d.taSeconds = t / 1000 - 60 * d.taMinutes;
        d.taMilliseconds = t % 1000;
        d.taOrvisAllAwake = p.taOrvisAllAwake ? 1 : 0;
        d.dayTimeFirst = p.dayTime == 0 ? 1 : 0;
        d.taManyRounds = p.taRounds > 3 ? 1 : 0;
        d.targetLevel = style.fixed_tune_ ? 1 : 0;
    }

    if (mode == kModeTen) {
        for (int b = 0; b < 10; ++b)
            for (int a = 0; a < 8; ++a) {
                d.tenResult[b][a] = static_cast<std::int8_t>(card.getTenResult(a, b));
                d.tenResultBefore[b][a] = static_cast<std::int8_t>(old.getTenResult(a, b));
            }
        if (p.ten31)
            d.tenResultThisRace[clampTo(static_cast<int>(p.tenCourse), 0, 7)] =
                static_cast<std::int8_t>(p.result.nTenFightResult & 0xFF);
        d.tenLevel = p.tenLevel;
        d.tenCourse = p.tenCourse;
        d.tenRaceResult = p.result.nTenFightResult;
    }

    if (mode == kModeTarget || mode == kModeRevenge) {
        d.cardPoints = style.dress_.get();
        d.cardPointsBefore = old.car_.dress_.get();
        d.targetIdSameCount = p.targetIdSameCount;
        d.targetAreaSameCount = p.targetAreaSameCount;
        d.targetArea = p.targetArea;
        d.targetAdvantage = p.result.fOdoMargin * 0.001f;
        const clTargetData& own = p.player.getTarget();
        for (int area = 0; area < 6; ++area)
            d.crown[area] = own.hasCrown(clEffAreaType(area)) ? 1 : 0;
        d.firstTargetWin = old.target_win_count_.get() == 0 && card.target_win_count_.get() != 0 ? 1 : 0;
        d.challengeCrown = p.challengeCrown ? 1 : 0;
    }

    if (mode == kModeJoin) {
        const clNet* net = p.net;
        const int self = net ? net->getPcbId() : 0;
        d.opponentCount = net ? net->getJoinCount() - 1 : 0;
        d.versusWins = card.join_star_count_.get();
        d.linkWins = net ? net->getJoinWinCount(self) : 0;
        d.specialModel2 = style.car_.get() == 194 ? 1 : 0;
        d.manyPasses = p.passingCount >= 60 ? 1 : 0;
        d.reachedTiger = card.isJoinTiger() && !old.isJoinTiger() ? 1 : 0;
        d.reachedHorse = card.isJoinHorse() && !old.isJoinHorse() ? 1 : 0;
        d.reachedDragon = card.isJoinDragon() && !old.isJoinDragon() ? 1 : 0;
        d.reachedPhoenix = card.isJoinPhoenix() && !old.isJoinPhoenix() ? 1 : 0;
        d.winsGained = card.join_star_count_.get() - old.join_star_count_.get();
        if (net) {
            int k = 0;
            for (const int j : net->getJoinList()) {
                if (j == self || k >= 3)
                    continue;
                const clK3V9Card& other = net->getJoinCard(j);
                d.opponentCarType[k] = nsCarParts::TrindleCarIDGetFromCarModelID(other.car_.car_.get());
                d.opponentColor[k] = GetTitleColor(other.car_.car_);
                d.opponentStyle1[k] = 1.0f - static_cast<float>(other.cool_wild_.get()) / 3.0f;
                d.opponentStyle2[k] = 1.0f - static_cast<float>(other.smooth_rough_.get()) / 3.0f;
                d.opponentWins[k] = other.join_star_count_.get();
                d.opponentLinkWins[k] = net->getJoinWinCount(j);
                d.opponentMark[k] = other.has_story_nolose_point_ ? 1 : 0;
                d.opponentSpecialModel[k] = other.car_.car_.get() == 194 ? 1 : 0;
                ++k;
            }
        }
    }

    d.playLoopCount = p.cardDispLoopCount;
}

std::vector<clEffTitleType> clWorkSpace::judgeTitle(const clK3V9Card*) {
    stPimpl& p = *m_;
    // The player's own target record first takes the card as it is now.
    p.player.getTarget();
    WixTitle::_TitleData_ data;
    fillTitleData(data);
    WixTitle::_TITLEDATALIST_ list;
    p.newTitles.clear();
    if (WixTitle::GetTitleList(data, list)) {
        const clEffTitleType carried = p.player.getCard().title_;
        for (const std::int32_t id : list.id) {
            const clEffTitleType title(id);
            // An empty entry of the list (id 0) is no title.
            if (id > 0 && !(title == carried))
                p.newTitles.push_back(title);
        }
    }
    return p.newTitles;
}
