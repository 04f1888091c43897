#pragma once
// The private records behind clTargetData, clTargetMatch and clTargetFriend.
// Only the target data sources include this.
#include "main/card/clCarStyle.h"
#include "main/target_data/clTargetData.h"

#include <array>
#include <vector>

namespace nsTargetData {

// 2000-01-01 00:00:00: "never" in target records, and the floor of date comparisons.
clDateTime never();

using tdFlag = teBound<bool, false, true, false, true>;
using tdCount = teBound<int, 0, 999999, 0, 999999>;
using tdOdo = teBound<int, 0, 16777215, 0, 16777215>;
using tdRoute = teBound<signed char, 0, 58, 0, 58>;
using tdSum = teBound<unsigned, 0u, 0xFFFFFFFFu, 0u, 0xFFFFFFFFu>;
using tdSize = teBound<int, 0, 1000000000, 0, 1000000000>;
using tdPoint = teBound<unsigned short, 0, 1000, 0, 1000>;

// The guest id: built-in entry 0.
const clEffIdType& guestId();

} // namespace nsTargetData

struct clTargetMatch::stPimpl {
    clDateTime date_ = nsTargetData::never();
    clEffIdType id_ = nsTargetData::guestId();
    teBound<signed char, 0, 5, 0, 5> area_;
    int advantage_ = 0;
    nsTargetData::tdFlag point_;
};

struct clTargetFriend::stPimpl {
    clEffIdType id_ = nsTargetData::guestId();
    nsTargetData::tdPoint point_;
};

struct clTargetData::stArea {
    nsTargetData::tdFlag crown_;
    nsTargetData::tdCount crown_win_count_;
    clDateTime crown_win_date_ = nsTargetData::never();
    clDateTime crown_get_date_ = nsTargetData::never();
    clDateTime date_ = nsTargetData::never();
    tdClass class_;
    clEffTitleType title_;
    clEffCoolWildType cool_wild_;
    clEffSmoothRoughType smooth_rough_;
    nsTargetData::tdOdo odo_count_;
    nsTargetData::tdCount player_win_count_;
    clCarStyle car_;
    clEffRampType ramp_;
    nsTargetData::tdRoute route_;
    nsTargetData::tdSum trail_sum_;
    nsTargetData::tdSize trail_size_;
    std::vector<char> trail_;
};

struct clTargetData::stPimpl {
    // Bits of the summary in bytes; counted once per process.
    static int merge_judge_size_;

    teBound<int, 0, 65535, kVersion, 65535> ver_;
    clEffIdType id_ = nsTargetData::guestId();
    clEffNameType name_;
    clDateTime new_lose_date_ = nsTargetData::never();
    nsTargetData::tdFlag has_new_lose_;
    nsTargetData::tdFlag original_;
    std::array<stArea, 6> area_;
    std::array<nsTargetData::tdCount, 4> play_count_;
    std::array<nsTargetData::tdCount, 4> win_count_;
    std::vector<clTargetMatch> recent_;
    std::vector<clTargetMatch> revenge_;
    clDateTime friend_date_ = nsTargetData::never();
    std::vector<clTargetFriend> friend_;
    clDateTime search_date_ = nsTargetData::never();
    std::vector<clEffNameType> search_;
    bool failed_ = false;
    bool trails_loaded_ = false;
};
