#include "main/workspace/clPlayerWork.h"

#include "main/bookkeeping/clBookKeeping.h"
#include "main/target_data/clTargetDataManager.h"
#include "main/util/system/nsSettings.h"
#include "main/util/text/clDateTime.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr int kLastCardCount = 999998;

clTargetDataManager& targets() {
    return *clTargetDataManager::getInstance();
}

} // namespace

struct clPlayerWork::stPimpl {
    clK3V9Card card;
    clK3V9Card beforeModeCard;
    clK3V9Card beforeRaceCard;
    clTargetData beforeModeTarget;
    clTargetData beforeRaceTarget;
};

clPlayerWork::clPlayerWork() : m_(std::make_unique<stPimpl>()) {}
clPlayerWork::~clPlayerWork() = default;

clK3V9Card& clPlayerWork::getCard() {
    return m_->card;
}
const clK3V9Card& clPlayerWork::getCard() const {
    return m_->card;
}
void clPlayerWork::setBeforeModeCard(const clK3V9Card& card) {
    m_->beforeModeCard = card;
}
const clK3V9Card& clPlayerWork::getBeforeModeCard() const {
    return m_->beforeModeCard;
}
void clPlayerWork::setBeforeRaceCard(const clK3V9Card& card) {
    m_->beforeRaceCard = card;
}
const clK3V9Card& clPlayerWork::getBeforeRaceCard() const {
    return m_->beforeRaceCard;
}
void clPlayerWork::setBeforeModeTarget(const clTargetData& target) {
    m_->beforeModeTarget = target;
}
const clTargetData& clPlayerWork::getBeforeModeTarget() const {
    return m_->beforeModeTarget;
}
void clPlayerWork::setBeforeRaceTarget(const clTargetData& target) {
    m_->beforeRaceTarget = target;
}
const clTargetData& clPlayerWork::getBeforeRaceTarget() const {
    return m_->beforeRaceTarget;
}

clTargetData& clPlayerWork::getTarget() {
    clTargetData& own = targets()[m_->card.id_];
    own.setCard(m_->card);
    return own;
}

clTargetData& clPlayerWork::getTarget() const {
    return const_cast<clPlayerWork*>(this)->getTarget();
}

int clPlayerWork::cabinetSerialLow() {
    // "<high>-<low>", each 0..999999.
    const std::string serial = nsSettings::value("ARCADE_CABINET_SERIAL", "0-0");
    const std::size_t dash = serial.find('-');
    const std::string low = dash == std::string::npos ? serial : serial.substr(dash + 1);
    const long n = std::strtol(low.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp(n, 0L, 999999L));
}

void clPlayerWork::createCard(bool guest) {
    m_->card = clK3V9Card();
    if (guest) {
        m_->card.id_ = clEffIdType(0);
        m_->card.setName(clEffNameType(std::wstring(L"ＧＵＥＳＴ")));
    } else {
        clEffIdType id;
        id.id1_ = static_cast<unsigned long>(cabinetSerialLow());
        id.id_devel_ = false;
        clBookKeeping* const books = clBookKeeping::getInstance();
        int counter = books ? books->getCardIdCount() : 0;
        // The counter wraps after 999998; an id whose record the target store
        // already holds belongs to another card and is passed over, so a new
        // card never takes over an existing player's record.
        for (int tries = 0; tries <= kLastCardCount + 1; ++tries) {
            counter = counter + 1 > kLastCardCount ? 0 : counter + 1;
            id.id2_ = static_cast<unsigned long>(std::clamp(counter, 0, 999999));
            if (!targets().has(id))
                break;
        }
        if (books)
            books->setCardIdCount(counter);
        m_->card.id_ = id;
    }
    createTarget();
}

void clPlayerWork::createTarget() {
    // Looking a record up makes one, so ask first whether the store held it.
    const bool known = targets().has(m_->card.id_);
    clTargetData& own = getTarget();
    own = clTargetData();
    own.setCard(m_->card);
    if (!known) {
        targets().setIgnore(m_->card.id_);
        const clDateTime now;
        for (int area = 0; area < clTargetData::kAreas; ++area)
            own.setDateTime(clEffAreaType(area), now);
    }
    own.save(std::string());
}

bool clPlayerWork::hasNewCrown(clEffAreaType area) const {
    return !m_->beforeModeTarget.hasCrown(area) && getTarget().hasCrown(area);
}

bool clPlayerWork::hasNewCrown() const {
    for (int area = 0; area < clTargetData::kAreas; ++area)
        if (hasNewCrown(clEffAreaType(area)))
            return true;
    return false;
}

std::vector<clTargetData*> clPlayerWork::getNewFriend() const {
    const std::vector<clTargetData*> before = m_->beforeModeTarget.getFriendTargetList();
    const std::vector<clTargetData*> now = getTarget().getFriendTargetList();
    std::vector<clTargetData*> fresh;
    for (clTargetData* f : now) {
        const bool known = std::any_of(before.begin(), before.end(),
                                       [f](const clTargetData* b) { return b->getId() == f->getId(); });
        if (!known)
            fresh.push_back(f);
    }
    if (fresh.size() > 3)
        fresh.resize(3);
    return fresh;
}
