#include "main/car/clTargetDefault.h"

#include <iterator>

#include "main/car/BadId.h"
#include "main/car/CarTableRows.h"

namespace {
nsCarParts::clBadIdWarning s_badTarget("clTargetDefault");
}

int clTargetDefault::size() {
    return static_cast<int>(std::size(nsCarTables::kTargets));
}

const clTargetDefault::stData* clTargetDefault::data() const {
    if (index_ < 0 || index_ >= size()) {
        s_badTarget.report(index_);
        return &nsCarTables::kTargets[0];
    }
    return &nsCarTables::kTargets[index_];
}

const clRankingDefault::stData* clRankingDefault::data() const {
    constexpr int records = static_cast<int>(std::size(nsCarTables::kRankings));
    const int r = entry_ % records;
    return &nsCarTables::kRankings[r < 0 ? r + records : r];
}

clEffIdType clRankingDefault::getId() const {
    clEffIdType id;
    // An unsigned comparison: a negative value becomes the upper limit.
    auto limit = [](int v) {
        return static_cast<unsigned long>(static_cast<unsigned>(v) > 999999u ? 999999u : v);
    };
    id.id1_ = limit(entry_);
    id.id2_ = limit(data()->number);
    id.id_devel_ = true;
    return id;
}
