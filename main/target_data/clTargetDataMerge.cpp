// Folding a record received from another cabinet into the local one, each
// side winning where its data is newer; and the field-by-field comparison
// that tells whether a merge changed anything.
#include "main/target_data/clTargetData.h"
#include "main/target_data/stTargetDataPimpl.h"

#include <algorithm>

using namespace nsTargetData;

namespace {

// The received area replaces ours and brings its drive with it.
bool takesDrive(const clTargetData::stArea& ours, const clTargetData::stArea& theirs) {
    return ours.date_ <= theirs.date_ && theirs.trail_size_.get() != 0 &&
           theirs.trail_.size() == static_cast<std::size_t>(theirs.trail_size_.get());
}

} // namespace

bool clTargetData::merge(const clTargetData& other) {
    // Our own drives are read before anything changes: the file holds them at
    // the sizes we have now, and the merged record is written back whole.
    for (std::size_t i = 0; i < pimpl_->area_.size(); ++i)
        if (takesDrive(pimpl_->area_[i], other.pimpl_->area_[i])) {
            needTrail();
            break;
        }
    clTargetData merged(*this);
    stPimpl& m = *merged.pimpl_;
    const stPimpl& o = *other.pimpl_;

    m.id_ = o.id_;
    m.name_ = o.name_;
    for (std::size_t i = 0; i < m.area_.size(); ++i) {
        stArea& a = m.area_[i];
        const stArea& b = o.area_[i];
        if (a.crown_win_date_ <= b.crown_win_date_) {
            a.crown_ = b.crown_;
            a.crown_get_date_ = b.crown_get_date_;
            a.crown_win_date_ = b.crown_win_date_;
            a.crown_win_count_ = b.crown_win_count_;
        }
        const bool drive = takesDrive(a, b);
        if (a.date_ <= b.date_) {
            a.date_ = b.date_;
            a.class_ = b.class_;
            a.title_ = b.title_;
            a.cool_wild_ = b.cool_wild_;
            a.smooth_rough_ = b.smooth_rough_;
            a.odo_count_ = b.odo_count_;
            a.player_win_count_ = b.player_win_count_;
            a.car_ = b.car_;
            a.ramp_ = b.ramp_;
            a.route_ = b.route_;
            if (drive) {
                a.trail_sum_ = b.trail_sum_;
                a.trail_size_ = b.trail_size_;
                a.trail_ = b.trail_;
            }
        }
    }
    for (std::size_t j = 0; j < m.play_count_.size(); ++j) {
        m.play_count_[j] = std::max(m.play_count_[j].get(), o.play_count_[j].get());
        m.win_count_[j] =
            std::min(std::max(m.win_count_[j].get(), o.win_count_[j].get()), m.play_count_[j].get());
    }
    for (const clTargetMatch& match : o.recent_)
        merged.updateRecent(match);
    for (const clTargetMatch& match : other.getRevenge())
        merged.updateRevenge(match);
    if (m.new_lose_date_ < o.new_lose_date_) {
        m.has_new_lose_ = other.hasNewLose();
        m.new_lose_date_ = o.new_lose_date_;
    }
    if (m.friend_date_ < o.friend_date_) {
        m.friend_ = o.friend_;
        m.friend_date_ = o.friend_date_;
    }
    if (m.search_date_ < o.search_date_) {
        m.search_ = o.search_;
        m.search_date_ = o.search_date_;
    }
    *pimpl_ = std::move(*merged.pimpl_);
    return true;
}

namespace {

// Walks the compared fields in order; `step` tracks the field being compared.
class clHeaderCompare {
public:
    explicit clHeaderCompare(int* step) : step_(step ? *step : 0), out_(step) {}
    ~clHeaderCompare() {
        if (out_)
            *out_ = step_;
    }

    // A header field: counted on when equal.
    bool header(bool equal) {
        if (!equal)
            return false;
        ++step_;
        return true;
    }
    // A numbered field: the step names it before it is compared.
    bool at(int number, bool equal) {
        step_ = number;
        return equal;
    }

private:
    int step_;
    int* out_;
};

template <class T> bool sameList(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

} // namespace

bool clTargetData::equalHeader(const clTargetData& other, int* step) const {
    const stPimpl& a = *pimpl_;
    const stPimpl& b = *other.pimpl_;
    clHeaderCompare cmp(step);
    if (!cmp.header(a.ver_.get() == b.ver_.get()) || !cmp.header(a.id_ == b.id_) ||
        !cmp.header(a.name_ == b.name_) || !cmp.header(a.new_lose_date_ == b.new_lose_date_) ||
        !cmp.header(a.has_new_lose_.get() == b.has_new_lose_.get()) ||
        !cmp.header(a.original_.get() == b.original_.get()))
        return false;
    for (std::size_t i = 0; i < a.area_.size(); ++i) {
        const stArea& x = a.area_[i];
        const stArea& y = b.area_[i];
        const int base = 100 * static_cast<int>(i + 1);
        if (!cmp.at(base + 0, x.crown_.get() == y.crown_.get()) ||
            !cmp.at(base + 1, x.crown_win_count_.get() == y.crown_win_count_.get()) ||
            !cmp.at(base + 2, x.crown_win_date_ == y.crown_win_date_) ||
            !cmp.at(base + 3, x.crown_get_date_ == y.crown_get_date_) ||
            !cmp.at(base + 4, x.date_ == y.date_) || !cmp.at(base + 5, x.class_.get() == y.class_.get()) ||
            !cmp.at(base + 6, x.title_ == y.title_) ||
            !cmp.at(base + 7, x.cool_wild_.get() == y.cool_wild_.get()) ||
            !cmp.at(base + 8, x.smooth_rough_.get() == y.smooth_rough_.get()) ||
            !cmp.at(base + 9, x.odo_count_.get() == y.odo_count_.get()) ||
            !cmp.at(base + 10, x.player_win_count_.get() == y.player_win_count_.get()) ||
            !cmp.at(base + 11, x.car_ == y.car_) || !cmp.at(base + 12, x.ramp_.get() == y.ramp_.get()) ||
            !cmp.at(base + 13, x.route_.get() == y.route_.get()) ||
            !cmp.at(base + 14, x.trail_sum_.get() == y.trail_sum_.get()) ||
            !cmp.at(base + 15, x.trail_size_.get() == y.trail_size_.get()))
            return false;
    }
    for (std::size_t j = 0; j < a.play_count_.size(); ++j) {
        const int base = 1000 + 2 * static_cast<int>(j);
        if (!cmp.at(base, a.play_count_[j].get() == b.play_count_[j].get()) ||
            !cmp.at(base + 1, a.win_count_[j].get() == b.win_count_[j].get()))
            return false;
    }
    return cmp.at(2000, sameList(a.recent_, b.recent_)) && cmp.at(2001, sameList(a.revenge_, b.revenge_)) &&
           cmp.at(2002, a.friend_date_ == b.friend_date_) && cmp.at(2003, sameList(a.friend_, b.friend_)) &&
           cmp.at(2004, a.search_date_ == b.search_date_) && cmp.at(2005, sameList(a.search_, b.search_)) &&
           cmp.at(2006, true);
}
