// The target summary: the fields another cabinet needs to judge a record
// against its own copy and the crown holders, packed bit by bit.
#include "main/card/clBitsCounter.h"
#include "main/card/clBitsReader.h"
#include "main/card/clBitsWriter.h"
#include "main/card/clCardTextArchive.h"
#include "main/target_data/clTargetData.h"
#include "main/target_data/stMergeJudgeData.h"
#include "main/target_data/stTargetDataPimpl.h"
#include "main/util/lua/clLuaWriter.h"

using namespace nsTargetData;

template <class Ar> void clTargetData::applyMergeJudge(Ar& ar) {
    stPimpl& p = *pimpl_;
    ar(p.id_.id1_, "id1_");
    ar(p.id_.id2_, "id2_");
    ar(p.id_.id_devel_, "id_devel_");
    for (std::size_t i = 0; i < p.area_.size(); ++i) {
        stArea& a = p.area_[i];
        ar.push("area" + std::to_string(i) + "_");
        ar(a.crown_, "crown_");
        ar(a.crown_win_count_, "crown_win_count_");
        ar.push("crown_get_date_");
        a.crown_get_date_.applyDateTime(ar);
        ar.pop();
        ar.push("crown_win_date_");
        a.crown_win_date_.applyDateTime(ar);
        ar.pop();
        a.date_.applyDateTime(ar);
        ar(a.odo_count_, "odo_count_");
        teTuneLevel power = a.car_.getTunePower();
        teTuneLevel handling = a.car_.getTuneHandling();
        ar(power, "tune_power_");
        ar(handling, "tune_handling_");
        if constexpr (Ar::kReading) {
            a.car_.setTunePower(power);
            a.car_.setTuneHandling(handling);
        }
        ar(a.trail_sum_, "trail_sum_");
        ar(a.trail_size_, "trail_size_");
        ar.pop();
    }
    ar.push("friend_");
    p.friend_date_.applyDateTime(ar);
    ar.pop();
    ar.push("search_");
    p.search_date_.applyDateTime(ar);
    ar.pop();
}

void clTargetData::applyMergeJudge(clLuaWriter& writer) {
    clCardTextArchive archive(writer);
    applyMergeJudge(archive);
}

void clTargetData::getMergeJudgeData(stMergeJudgeData& out) const {
    clBitsWriter writer(out.data_.data());
    const_cast<clTargetData*>(this)->applyMergeJudge(writer);
    writer.complete();
}

clTargetData::clTargetData(const stMergeJudgeData& summary) : pimpl_(std::make_unique<stPimpl>()) {
    clBitsReader reader(summary.data_.data());
    applyMergeJudge(reader);
}

int clTargetData::getMergeJudgeSize() const {
    if (stPimpl::merge_judge_size_ != 0)
        return stPimpl::merge_judge_size_;
    clBitsCounter counter;
    const_cast<clTargetData*>(this)->applyMergeJudge(counter);
    int bits = counter.bits();
    while (bits % 8 != 0) {
        counter(tdFlag(), "pad");
        bits = counter.bits();
    }
    stPimpl::merge_judge_size_ = bits / 8;
    return stPimpl::merge_judge_size_;
}
