#include "main/target_data/clTargetData.h"

#include "main/target_data/stTargetDataPimpl.h"

#include <algorithm>

namespace nsTargetData {

clDateTime never() {
    return clDateTime(2000, 1, 1, 0, 0, 0, 0);
}

const clEffIdType& guestId() {
    static const clEffIdType id(0);
    return id;
}

} // namespace nsTargetData

using namespace nsTargetData;

bool clTargetData::m_usb = false;
int clTargetData::stPimpl::merge_judge_size_ = 0;

// ---- list entries ----

clTargetMatch::clTargetMatch() : pimpl_(std::make_unique<stPimpl>()) {}
clTargetMatch::clTargetMatch(const clTargetMatch& other) : pimpl_(std::make_unique<stPimpl>(*other.pimpl_)) {}
clTargetMatch& clTargetMatch::operator=(const clTargetMatch& other) {
    if (this != &other)
        *pimpl_ = *other.pimpl_;
    return *this;
}
clTargetMatch::~clTargetMatch() = default;

const clDateTime& clTargetMatch::getDateTime() const {
    return pimpl_->date_;
}
void clTargetMatch::setDateTime(const clDateTime& date) {
    pimpl_->date_ = date;
}
const clEffIdType& clTargetMatch::getId() const {
    return pimpl_->id_;
}
int clTargetMatch::getArea() const {
    return pimpl_->area_;
}
void clTargetMatch::setArea(int area) {
    pimpl_->area_ = static_cast<signed char>(std::clamp(area, 0, 5));
}
int clTargetMatch::getAdvantage() const {
    return pimpl_->advantage_;
}
void clTargetMatch::setAdvantage(int advantage) {
    pimpl_->advantage_ = advantage;
}
bool clTargetMatch::hasPoint() const {
    return pimpl_->point_;
}
void clTargetMatch::setPoint(bool point) {
    pimpl_->point_ = point;
}

bool clTargetMatch::operator==(const clTargetMatch& other) const {
    const stPimpl& a = *pimpl_;
    const stPimpl& b = *other.pimpl_;
    return a.date_ == b.date_ && a.id_ == b.id_ && a.area_.get() == b.area_.get() &&
           a.advantage_ == b.advantage_ && a.point_.get() == b.point_.get();
}

clTargetFriend::clTargetFriend() : pimpl_(std::make_unique<stPimpl>()) {}
clTargetFriend::clTargetFriend(const clTargetFriend& other)
    : pimpl_(std::make_unique<stPimpl>(*other.pimpl_)) {}
clTargetFriend& clTargetFriend::operator=(const clTargetFriend& other) {
    if (this != &other)
        *pimpl_ = *other.pimpl_;
    return *this;
}
clTargetFriend::~clTargetFriend() = default;

clEffIdType clTargetFriend::getId() const {
    return pimpl_->id_;
}
void clTargetFriend::setId(const clEffIdType& id) {
    pimpl_->id_ = id;
}
int clTargetFriend::getPoint() const {
    return pimpl_->point_;
}
void clTargetFriend::setPoint(int point) {
    pimpl_->point_ = static_cast<unsigned short>(point);
}

bool clTargetFriend::operator==(const clTargetFriend& other) const {
    return pimpl_->id_ == other.pimpl_->id_ && pimpl_->point_.get() == other.pimpl_->point_.get();
}

// ---- the record ----

clTargetData::clTargetData() : pimpl_(std::make_unique<stPimpl>()) {
    drawRampsAndRoutes();
}

clTargetData::clTargetData(const clTargetData& other) : pimpl_(std::make_unique<stPimpl>(*other.pimpl_)) {}

clTargetData& clTargetData::operator=(const clTargetData& other) {
    if (this != &other)
        *pimpl_ = *other.pimpl_;
    return *this;
}

clTargetData::~clTargetData() = default;

void clTargetData::drawRampsAndRoutes() {
    for (int i = 0; i < 6; ++i) {
        stArea& a = pimpl_->area_[i];
        a.ramp_ = clEffAreaType(i).getRandomRamp();
        a.route_ = static_cast<signed char>(std::clamp(a.ramp_.getRandomRoute().get(), 0, 58));
    }
}

clTargetData::stArea& clTargetData::at(clEffAreaType area) {
    return pimpl_->area_[area.get()];
}
const clTargetData::stArea& clTargetData::at(clEffAreaType area) const {
    return pimpl_->area_[area.get()];
}

const clEffIdType& clTargetData::getId() const {
    return pimpl_->id_;
}
void clTargetData::setId(const clEffIdType& id) {
    pimpl_->id_ = id;
}
std::wstring clTargetData::getName() const {
    return pimpl_->name_;
}
void clTargetData::setName(const std::wstring& name) {
    pimpl_->name_ = clEffNameType(name);
}
std::wstring clTargetData::getStripName() const {
    return pimpl_->name_.getStrip();
}
int clTargetData::getCarNumber() const {
    return static_cast<int>(static_cast<unsigned>(pimpl_->id_.id2_.get()) % 10000u);
}
int clTargetData::getVersion() const {
    return pimpl_->ver_;
}
clTargetData::operator bool() const {
    return !pimpl_->failed_;
}
bool clTargetData::hasOriginal() const {
    return pimpl_->original_;
}
void clTargetData::setOriginal(bool original) {
    pimpl_->original_ = original;
}

clTargetData& clTargetData::setNewLose(bool flag, const clDateTime& date) {
    pimpl_->has_new_lose_ = flag;
    pimpl_->new_lose_date_ = date;
    return *this;
}

clDateTime clTargetData::getNewLoseDateTime() const {
    return pimpl_->new_lose_date_;
}
clDateTime clTargetData::getFriendDateTime() const {
    return pimpl_->friend_date_;
}
void clTargetData::setFriendDateTime(const clDateTime& date) {
    pimpl_->friend_date_ = date;
}
clDateTime clTargetData::getSearchDateTime() const {
    return pimpl_->search_date_;
}
void clTargetData::setSearchDateTime(const clDateTime& date) {
    pimpl_->search_date_ = date;
}

int clTargetData::getPlayCount(int i) const {
    return pimpl_->play_count_[i];
}
void clTargetData::setPlayCount(int i, int value) {
    pimpl_->play_count_[i] = value;
}
int clTargetData::getWinCount(int i) const {
    return pimpl_->win_count_[i];
}
void clTargetData::setWinCount(int i, int value) {
    pimpl_->win_count_[i] = value;
}

namespace {

int saturatedSum(const std::array<tdCount, 4>& counters) {
    tdCount sum = counters[0];
    for (int i = 1; i < 4; ++i)
        sum = sum.get() + counters[i].get();
    return sum;
}

} // namespace

int clTargetData::getPlayCount() const {
    return saturatedSum(pimpl_->play_count_);
}
int clTargetData::getWinCount() const {
    return saturatedSum(pimpl_->win_count_);
}

// ---- per area ----

bool clTargetData::hasCrown(clEffAreaType area) const {
    return at(area).crown_;
}

clTargetData& clTargetData::setCrown(clEffAreaType area, bool crown) {
    at(area).crown_ = crown;
    if (!crown)
        at(area).crown_win_count_ = 0;
    return *this;
}

int clTargetData::getCrownWinCount(clEffAreaType area) const {
    return at(area).crown_win_count_;
}
void clTargetData::setCrownWinCount(clEffAreaType area, int count) {
    at(area).crown_win_count_ = count;
}
clDateTime clTargetData::getCrownWinDateTime(clEffAreaType area) const {
    return at(area).crown_win_date_;
}

clTargetData& clTargetData::setCrownWinDateTime(clEffAreaType area, const clDateTime& date) {
    at(area).crown_win_date_ = date;
    return *this;
}

clDateTime clTargetData::getCrownGetDateTime(clEffAreaType area) const {
    return at(area).crown_get_date_;
}

clTargetData& clTargetData::setCrownGetDateTime(clEffAreaType area, const clDateTime& date) {
    at(area).crown_get_date_ = date;
    return *this;
}

clDateTime clTargetData::getDateTime(clEffAreaType area) const {
    return at(area).date_;
}

clTargetData& clTargetData::setDateTime(clEffAreaType area, const clDateTime& date) {
    at(area).date_ = date;
    return *this;
}

clTargetData::tdClass clTargetData::getClass(clEffAreaType area) const {
    return at(area).class_;
}
void clTargetData::setClass(clEffAreaType area, tdClass cls) {
    at(area).class_ = cls;
}
clEffTitleType clTargetData::getTitle(clEffAreaType area) const {
    return at(area).title_;
}
void clTargetData::setTitle(clEffAreaType area, clEffTitleType title) {
    at(area).title_ = title;
}
clEffCoolWildType clTargetData::getCoolWild(clEffAreaType area) const {
    return at(area).cool_wild_;
}
void clTargetData::setCoolWild(clEffAreaType area, clEffCoolWildType value) {
    at(area).cool_wild_ = value;
}
clEffSmoothRoughType clTargetData::getSmoothRough(clEffAreaType area) const {
    return at(area).smooth_rough_;
}
void clTargetData::setSmoothRough(clEffAreaType area, clEffSmoothRoughType value) {
    at(area).smooth_rough_ = value;
}
int clTargetData::getOdoCount(clEffAreaType area) const {
    return at(area).odo_count_;
}
void clTargetData::setOdoCount(clEffAreaType area, int count) {
    at(area).odo_count_ = count;
}
int clTargetData::getPlayerWinCount(clEffAreaType area) const {
    return at(area).player_win_count_;
}
void clTargetData::setPlayerWinCount(clEffAreaType area, int count) {
    at(area).player_win_count_ = count;
}
const clCarStyle& clTargetData::getCarStyle(clEffAreaType area) const {
    return at(area).car_;
}
clCarStyle& clTargetData::getCarStyle(clEffAreaType area) {
    return at(area).car_;
}
void clTargetData::setCarStyle(clEffAreaType area, const clCarStyle& style) {
    at(area).car_ = style;
}
clEffRampType clTargetData::getRamp(clEffAreaType area) const {
    return at(area).ramp_;
}
void clTargetData::setRamp(clEffAreaType area, clEffRampType ramp) {
    at(area).ramp_ = ramp;
}
int clTargetData::getRoute(clEffAreaType area) const {
    return at(area).route_;
}

void clTargetData::setRoute(clEffAreaType area, int route) {
    at(area).route_ = static_cast<signed char>(std::clamp(route, 0, 58));
}

unsigned clTargetData::getTrailSum(clEffAreaType area) const {
    return at(area).trail_sum_;
}
void clTargetData::setTrailSum(clEffAreaType area, unsigned sum) {
    at(area).trail_sum_ = sum;
}
unsigned clTargetData::getTrailSize(clEffAreaType area) const {
    return static_cast<unsigned>(at(area).trail_size_.get());
}
void clTargetData::setTrailSize(clEffAreaType area, unsigned size) {
    at(area).trail_size_ = static_cast<int>(size);
}
const std::vector<char>& clTargetData::getTrailBytes(clEffAreaType area) const {
    return at(area).trail_;
}

// ---- derived values ----

bool clTargetData::hasTrail(clEffAreaType area) const {
    return at(area).odo_count_.get() != 0;
}

bool clTargetData::hasTrail() const {
    for (int i = 0; i < 6; ++i)
        if (hasTrail(clEffAreaType(i)))
            return true;
    return false;
}

bool clTargetData::hasAllCrown() const {
    for (const stArea& a : pimpl_->area_)
        if (!a.crown_)
            return false;
    return true;
}

clDateTime clTargetData::getLatestDateTime() const {
    clDateTime latest = never();
    for (const stArea& a : pimpl_->area_)
        if (latest < a.date_)
            latest = a.date_;
    return latest;
}

int clTargetData::getLatestArea() const {
    int result = 0;
    clDateTime reference = never();
    bool taken = false;
    for (int i = 0; i < 6; ++i) {
        if (!clEffAreaType(i).isEnable())
            continue;
        const clDateTime& date = pimpl_->area_[i].date_;
        if (!taken || reference < date) {
            result = i;
            reference = date;
            taken = true;
        }
    }
    return result;
}

int clTargetData::getTargetLevel(clEffAreaType area) const {
    return at(area).car_.getTargetLevel(at(area).player_win_count_);
}

void clTargetData::rest() {
    pimpl_->trails_loaded_ = false;
    for (stArea& a : pimpl_->area_)
        std::vector<char>().swap(a.trail_);
}
