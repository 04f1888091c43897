// Crowns: one per course area. The manager registers each area's holder; a
// record's own crown fields are its claims. The evaluation moves a crown to a
// claim that beats the registered holder, clears a claim that does not, and
// gives a crown back to a registered holder whose record lost its flag.
#include "main/target_data/clTargetDataManager.h"
#include "main/target_data/stTargetDataManagerPimpl.h"
#include "main/util/system/FileHelpers.h"
#include "main/util/text/PrintFormat.h"
#include "main/util/text/TextConvert.h"

#include <sstream>

namespace {

std::string idText(const clTargetData& r) {
    return r.getId().getFileName();
}
std::string nameText(const clTargetData& r) {
    return Unicode2Utf8(r.getName());
}

std::string dateText(const clDateTime& date) {
    std::ostringstream out;
    out << date;
    return out.str();
}

// The reason line when the claim beats the holder, or null when it does not.
const char* judgeClaim(const clTargetData& holder, const clTargetData& claimant, clEffAreaType area,
                       bool& wins) {
    wins = true;
    if (!holder.hasCrown(area))
        return "[target] 王冠を失っている";
    if (holder.getId().id_devel_)
        return "[target] デフォルト";
    const int holderWins = holder.getCrownWinCount(area);
    const int claimantWins = claimant.getCrownWinCount(area);
    if (holderWins != claimantWins) {
        wins = holderWins < claimantWins;
        return wins ? "[target] 防衛回数多い" : nullptr;
    }
    const clDateTime holderGet = holder.getCrownGetDateTime(area);
    const clDateTime claimantGet = claimant.getCrownGetDateTime(area);
    if (holderGet != claimantGet) {
        wins = holderGet > claimantGet;
        return wins ? "[target] 王冠持ちになった日が古い" : nullptr;
    }
    const clDateTime holderWin = holder.getCrownWinDateTime(area);
    const clDateTime claimantWin = claimant.getCrownWinDateTime(area);
    wins = holderWin < claimantWin;
    return wins ? "[target] 最終防衛が新しい" : nullptr;
}

} // namespace

bool clTargetDataManager::update(clTargetData& claimant) {
    bool changed = false;
    for (int i = 0; i < 6; ++i) {
        const clEffAreaType area(i);
        clEffIdType holderId;
        {
            clMutexLock lock(pimpl_->mutex_);
            holderId = pimpl_->holders_[i];
        }
        clTargetData& holder = (*this)[holderId];
        clTargetData* current = &holder;
        if (claimant.hasCrown(area)) {
            if (holder.getId() == claimant.getId())
                continue;
            logLine("[target] 王冠評価 area:" + std::to_string(i));
            bool wins = false;
            const char* reason = judgeClaim(holder, claimant, area, wins);
            const std::string move =
                PrintFormatString(" %d %s %s -> %s %s", i, idText(holder), nameText(holder), idText(claimant),
                                  nameText(claimant));
            if (wins) {
                logLine(reason);
                holder.setCrown(area, false);
                holder.save(std::string());
                holder.rest();
                logLine("[target] 王冠戴冠" + move);
                {
                    clMutexLock lock(pimpl_->mutex_);
                    pimpl_->holders_[i] = claimant.getId();
                }
                current = &claimant;
            } else {
                logLine("[target] 不正王冠" + move);
                logLine(PrintFormatString("win:%d ", claimant.getCrownWinCount(area) - 1) +
                        " wd:" + dateText(claimant.getCrownWinDateTime(area)) +
                        " gd:" + dateText(claimant.getCrownGetDateTime(area)));
                claimant.setCrown(area, false);
                claimant.save(std::string());
                claimant.rest();
            }
            changed = true;
        }
        if (current->hasCrown(area))
            continue;
        logLine("[target] 王冠を失っている " + idText(*current));
        current->setCrown(area, true);
        current->setCrownWinCount(area, 0);
        current->save(std::string());
        current->rest();
        changed = true;
    }
    if (!changed)
        return false;
    logLine("[target] update " + idText(claimant));
    for (int j = 0; j < 6; ++j) {
        const clEffAreaType area(j);
        clEffIdType holderId;
        {
            clMutexLock lock(pimpl_->mutex_);
            holderId = pimpl_->holders_[j];
        }
        const clTargetData& holder = (*this)[holderId];
        logLine(PrintFormatString("[target] %d %s %s win:%d", j, idText(holder), nameText(holder),
                                  holder.getCrownWinCount(area) - 1) +
                " gd:" + dateText(holder.getCrownGetDateTime(area)) +
                " wd:" + dateText(holder.getCrownWinDateTime(area)));
    }
    return true;
}

void clTargetDataManager::update(clEffAreaType area, const clEffIdType& id) {
    clMutexLock lock(pimpl_->mutex_);
    pimpl_->holders_[area.get()] = id;
}
