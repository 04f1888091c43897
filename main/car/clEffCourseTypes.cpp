#include "main/car/clEffCourseTypes.h"

#include <algorithm>
#include <vector>

#include "main/car/CarTableRows.h"
#include "main/race/course/StageData.h"
#include "main/util/text/clRandom.h"

using namespace nsCarTables;

namespace {
int clampStage(int s) {
    return std::clamp(s, 0, clEffStageType::kCount - 1);
}
int clampRamp(int r) {
    return std::clamp(r, 0, clEffRampType::kCount - 1);
}
} // namespace

const clEffStageType::stData* const clEffStageType::data_ = kCourseStages;
const char* const* const clEffStageType::param_ = kCourseStageAreas;
const clEffRampType::stData* const clEffRampType::data_ = kCourseRamps;
const char* const* const clEffRampType::map_ramp_ = kRampAreas;
const clEffAreaType::stData* const clEffAreaType::data_ = kCourseAreas;
const char* const* const clEffEAreaType::data_ = kEAreaNames;

clEffStageType::clEffStageType(const clEffRampType& ramp, const clEffRouteType& route) {
    const clEffRampType::stData& r = ramp.data();
    stage_ = static_cast<short>(clampStage(r.firstStage + std::clamp(route.get(), 0, r.routes - 1)));
}

EAreaId clEffRampType::getStartAreaId() const {
    return Vorq::GetStartAreaId_FromRamp(ERamp(data().eramp));
}

float clEffRampType::getStartAz() const {
    return Vorq::GetStartAZ_FromRamp(ERamp(data().eramp));
}

bool clEffRampType::isEnable() const {
    for (int s = data().firstStage; s <= data().lastStage; ++s)
        if (clEffStageType(clampStage(s)).isEnable())
            return true;
    return false;
}

clEffRouteType clEffRampType::getRandomRoute() const {
    const stData& r = data();
    std::vector<int> stages;
    for (int s = r.firstStage; s <= r.lastStage; ++s)
        if (clEffStageType(clampStage(s)).isEnable())
            stages.push_back(s);
    if (stages.empty() || r.firstStage > r.lastStage)
        return clEffRouteType(0);
    if (static_cast<int>(stages.size()) < r.routes) {
        const int pick = clRandom(0, static_cast<int>(stages.size()) - 1).draw();
        return clEffRouteType(stages[pick] - r.firstStage);
    }
    const int n = clRandom(0, 1000000000).draw();
    const float f = static_cast<float>(n) * 1e-9f;
    return clEffRouteType(Vorq::GetStage_FromRamp(ERamp(r.eramp), f) - r.firstStage);
}

bool clEffAreaType::isEnable() const {
    const stData& a = data_[get()];
    for (int r = a.firstRamp; r <= a.lastRamp; ++r)
        if (clEffRampType(clampRamp(r)).isEnable())
            return true;
    return false;
}

bool clEffAreaType::hasRamp(const clEffRampType& ramp) const {
    const stData& a = data_[get()];
    return a.firstRamp <= ramp.get() && ramp.get() <= a.lastRamp;
}

clEffAreaType clEffAreaType::getRandom() {
    std::vector<int> areas;
    for (int a = 0; a < kCount; ++a)
        if (clEffAreaType(a).isEnable())
            areas.push_back(a);
    if (areas.empty())
        return clEffAreaType(0);
    return clEffAreaType(areas[clRandom(0, static_cast<int>(areas.size()) - 1).draw()]);
}

clEffRampType clEffAreaType::getRandomRamp() const {
    const stData& a = data_[get()];
    std::vector<int> ramps;
    for (int r = a.firstRamp; r <= a.lastRamp; ++r)
        if (clEffRampType(clampRamp(r)).isEnable())
            ramps.push_back(r);
    if (ramps.empty())
        return clEffRampType(clampRamp(a.firstRamp));
    return clEffRampType(ramps[clRandom(0, static_cast<int>(ramps.size()) - 1).draw()]);
}

namespace nsJunctionData {

void JunctionDestGetAnimeUVFromAreaId(EAreaId first, EAreaId second, tdJunctionDestData& firstSign,
                                      tdJunctionDestData& secondSign) {
    firstSign = {1, 246};
    secondSign = {3, 246};
    for (const stJunctionRow& j : kJunctions)
        if (j.firstArea == first && j.secondArea == second) {
            firstSign = {j.firstSlot, j.firstPicture};
            secondSign = {j.secondSlot, j.secondPicture};
            return;
        }
}

} // namespace nsJunctionData
