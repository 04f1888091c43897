#pragma once
// The target manager's private data; only its sources include this.
#include "main/target_data/clTargetDataManager.h"
#include "main/target_data/stTargetDataPimpl.h"

struct clTargetDataManager::stPimpl {
    std::map<clEffIdType, clTargetData> records_;
    // Registered crown holders by area; guarded by mutex_.
    std::array<clEffIdType, 6> holders_;
    int builtin_count_ = 0;
    clEffIdType ignore_ = nsTargetData::guestId();
    boost::mutex mutex_;
    // True exactly while queue_ is not empty; changed under mutex_.
    std::atomic<bool> merge_pending_{false};
    std::deque<std::vector<char>> spare_;
    std::deque<std::vector<char>> queue_;
    clLog log_;

    stPimpl() { holders_.fill(nsTargetData::guestId()); }
};

struct clTargetDataManager::stCopyEntry {
    clTargetData record;
    std::string source;
    bool copyable = true;
    bool selected = false;
};
