#include "main/car/TimeAttackTenData.h"
#include "main/frame/clMain.h"
#include "main/race/seq/SeqField.h"
#include "main/workspace/clWorkSpace.h"

namespace {

clWorkSpace& workSpace() {
    return *tdSequence::getInstance()->main().getWorkSpace();
}

SConfigRaceField tenField(const clEffTenCourseType& course, int lv, bool is31) {
    return GetConfigRaceField_TenFight(EStage(course.data()->stage), is31 ? 10 : lv);
}

} // namespace

float clEffTaCourseType::getGoalOdo() const {
    return GetConfigRaceField_TimeAttack(EStage(data()->stage)).fGoalOdo;
}

float clEffTaCourseType::getStartAz() const {
    return GetConfigRaceField_TimeAttack(EStage(data()->stage)).fStartAZ;
}

float clEffTaCourseType::getTaDist() const {
    return getGoalOdo() - getStartAz();
}

EAreaId clEffTenCourseType::getStartAreaId(int lv, bool is31) const {
    return tenField(*this, lv, is31).eStartAreaId;
}

float clEffTenCourseType::getStartAz(int lv, bool is31) const {
    return tenField(*this, lv, is31).fStartAZ;
}

int getTenRoundBgm31(int round) {
    return getTenRoundBgm31OfChoice(round, workSpace().getPlayerWork().getCard().disc_.get());
}

int getTenResult() {
    const clWorkSpace& work = workSpace();
    if (!work.isRetire() && !work.isTimeUp())
        return work.getTenResult() + 2;
    const int r = work.getInfoTenRound();
    if (work.isTen31Mode())
        return r <= 24 ? 0 : r <= 29 ? 1 : r == 30 ? 2 : 0;
    return r <= 6 ? 0 : r <= 8 ? 1 : r == 9 ? 2 : 0;
}
