// The history of a record's holder: recent matches, revenge candidates,
// friends with points and searched names.
#include "main/target_data/clTargetData.h"
#include "main/target_data/clTargetDataManager.h"
#include "main/target_data/stTargetDataPimpl.h"

#include <algorithm>

using namespace nsTargetData;

namespace {

constexpr std::size_t kMatchListMax = 10;
constexpr std::size_t kFriendListMax = 9;
constexpr std::size_t kSearchListMax = 10;

void sortAndCut(std::vector<clTargetMatch>& list) {
    std::sort(list.begin(), list.end(), clTargetDataManager::stSorter());
    if (list.size() > kMatchListMax)
        list.resize(kMatchListMax);
}

std::vector<clTargetMatch>::iterator findId(std::vector<clTargetMatch>& list, const clEffIdType& id) {
    return std::find_if(list.begin(), list.end(), [&](const clTargetMatch& m) { return m.getId() == id; });
}

// A pending revenge entry: a loss of the holder whose opponent's record the manager holds.
bool isPending(const clTargetMatch& m) {
    return m.getAdvantage() < 0 && clTargetDataManager::getInstance()->has(m.getId());
}

} // namespace

bool clTargetData::updateRecent(const clTargetMatch& match) {
    std::vector<clTargetMatch>& list = pimpl_->recent_;
    bool changed = false;
    const auto it = findId(list, match.getId());
    if (it == list.end()) {
        list.insert(list.begin(), match);
        changed = true;
    } else if (it->getDateTime() < match.getDateTime()) {
        *it = match;
        changed = true;
    }
    sortAndCut(list);
    return changed;
}

bool clTargetData::updateRevenge(const clTargetMatch& match) {
    std::vector<clTargetMatch>& list = pimpl_->revenge_;
    bool changed = false;
    const auto it = findId(list, match.getId());
    if (it == list.end()) {
        if (match.getAdvantage() < 0) {
            list.insert(list.begin(), match);
            changed = true;
        }
    } else if (match.getAdvantage() < 0) {
        if (it->getDateTime() < match.getDateTime()) {
            *it = match;
            changed = true;
        }
    } else if (it->getAdvantage() < 0 && it->getDateTime() < match.getDateTime()) {
        *it = match;
        changed = true;
    }
    sortAndCut(list);
    return changed;
}

std::vector<clTargetMatch> clTargetData::getRecent() const {
    return pimpl_->recent_;
}

std::vector<clTargetMatch> clTargetData::getRevenge() const {
    std::vector<clTargetMatch> pending;
    for (const clTargetMatch& m : pimpl_->revenge_)
        if (isPending(m))
            pending.push_back(m);
    return pending;
}

clTargetMatch clTargetData::getRevenge(const clEffIdType& id) const {
    for (const clTargetMatch& m : pimpl_->revenge_)
        if (isPending(m) && m.getId() == id)
            return m;
    return clTargetMatch();
}

bool clTargetData::hasRevenge(const clEffIdType& id) const {
    for (const clTargetMatch& m : pimpl_->revenge_)
        if (isPending(m) && m.getId() == id)
            return true;
    return false;
}

bool clTargetData::isLose() const {
    return !getRevenge().empty();
}

bool clTargetData::hasNewLose() const {
    return pimpl_->has_new_lose_ && isLose();
}

std::vector<clTargetData*> clTargetData::getRevengeTargetList() const {
    clTargetDataManager& manager = *clTargetDataManager::getInstance();
    std::vector<clTargetData*> list;
    for (const clTargetMatch& m : pimpl_->revenge_) {
        if (m.getAdvantage() >= 0 || !manager.has(m.getId()))
            continue;
        clTargetData& record = manager[m.getId()];
        record.setArea(m.getArea());
        list.push_back(&record);
    }
    return list;
}

clTargetData& clTargetData::addFriendPoint(const clEffIdType& id) {
    if (id == pimpl_->id_ || pimpl_->id_ == guestId() || id == guestId() || id.id_devel_)
        return *this;
    pimpl_->friend_date_ = clDateTime();
    std::vector<clTargetFriend>& list = pimpl_->friend_;
    auto it =
        std::find_if(list.begin(), list.end(), [&](const clTargetFriend& f) { return f.getId() == id; });
    if (it == list.end()) {
        clTargetFriend fresh;
        fresh.setId(id);
        list.push_back(fresh);
        it = list.end() - 1;
    }
    it->setPoint(std::min((it->getPoint() + 10) | 1, 1000));
    std::sort(list.begin(), list.end(),
              clTargetDataManager::stSorterFriend(clTargetDataManager::getInstance()));
    if (list.size() > kFriendListMax)
        list.resize(kFriendListMax);
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i].setPoint(90 - 10 * static_cast<int>(i));
    return *this;
}

std::vector<clTargetData*> clTargetData::getFriendTargetList() const {
    clTargetDataManager* manager = clTargetDataManager::getInstance();
    std::vector<clTargetFriend> ranked = pimpl_->friend_;
    std::sort(ranked.begin(), ranked.end(), clTargetDataManager::stSorterFriend(manager));
    std::vector<clTargetData*> list;
    for (const clTargetFriend& f : ranked)
        if (manager->has(f.getId()))
            list.push_back(&(*manager)[f.getId()]);
    return list;
}

std::vector<clTargetFriend> clTargetData::getFriend() const {
    return pimpl_->friend_;
}

bool clTargetData::updateSearchName(const clEffNameType& name) {
    pimpl_->search_date_ = clDateTime();
    std::vector<clEffNameType>& list = pimpl_->search_;
    list.erase(std::remove(list.begin(), list.end(), name), list.end());
    list.insert(list.begin(), clEffNameType(name.getStrip()));
    if (list.size() > kSearchListMax)
        list.resize(kSearchListMax);
    return true;
}

std::vector<std::wstring> clTargetData::getSearchName() const {
    std::vector<std::wstring> names;
    for (const clEffNameType& n : pimpl_->search_)
        names.push_back(n.getStrip());
    return names;
}

bool clTargetData::hasSearchName() const {
    return !pimpl_->search_.empty();
}
