// A target record and the player card, both ways.
#include "main/card/clK3V9Card.h"
#include "main/target_data/clTargetData.h"
#include "main/target_data/clTargetDataManager.h"
#include "main/target_data/stTargetDataPimpl.h"

#include <algorithm>

using namespace nsTargetData;

clTargetData& clTargetData::setCard(const clK3V9Card& card) {
    const clDateTime now;
    pimpl_->id_ = card.id_;
    pimpl_->name_ = clEffNameType(std::wstring(card.getName()));
    for (stArea& a : pimpl_->area_) {
        if (a.odo_count_.get() != 0)
            continue;
        if (a.date_ == never())
            a.date_ = now;
        a.car_ = card.car_;
    }
    return *this;
}

clTargetData& clTargetData::setCard(clEffAreaType area, const clK3V9Card& card) {
    stArea& a = at(area);
    a.class_ = card.getClass().get();
    a.title_ = card.title_;
    a.cool_wild_ = card.cool_wild_.get();
    a.smooth_rough_ = card.smooth_rough_.get();
    a.odo_count_ = card.getOdoCount().get();
    a.player_win_count_ = card.target_win_count_.get();
    a.car_ = card.car_;
    return *this;
}

clTargetData& clTargetData::setCarStyle(const clCarStyle& style) {
    for (stArea& a : pimpl_->area_)
        if (a.odo_count_.get() == 0)
            a.car_ = style;
    return *this;
}

clK3V9Card clTargetData::getCard(clEffAreaType area) const {
    const stArea& a = at(area);
    clK3V9Card card(a.car_);
    card.id_ = pimpl_->id_;
    card.setName(clEffNameType(std::wstring(pimpl_->name_)));
    card.setClass(a.class_.get());
    card.title_ = a.title_;
    card.cool_wild_ = a.cool_wild_.get();
    card.smooth_rough_ = a.smooth_rough_.get();
    card.setOdoCount(a.odo_count_.get());
    card.target_win_count_ = a.player_win_count_.get();
    return card;
}

clK3V9Card clTargetData::getCard() const {
    return getCard(clEffAreaType(getLatestArea()));
}

// ---- the opponent of a match ----

void clTargetMatch::setCard(const clK3V9Card& card) {
    pimpl_->id_ = card.id_;
}

clTargetData& clTargetMatch::getTarget() {
    return (*clTargetDataManager::getInstance())[pimpl_->id_];
}

const clTargetData& clTargetMatch::getTarget() const {
    return (*clTargetDataManager::getInstance())[pimpl_->id_];
}

clCarStyle clTargetMatch::getCarStyle() const {
    return getTarget().getCarStyle(clEffAreaType(std::clamp(static_cast<int>(pimpl_->area_), 0, 5)));
}

void clTargetMatch::getCard(clK3V9Card& out) const {
    out = getTarget().getCard(clEffAreaType(std::clamp(static_cast<int>(pimpl_->area_), 0, 5)));
}
