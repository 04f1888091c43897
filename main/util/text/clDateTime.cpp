#include "main/util/text/clDateTime.h"

#include "main/util/text/PrintFormat.h"

#include <atomic>
#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <ostream>
#include <sys/time.h>

namespace pt = boost::posix_time;
namespace gr = boost::gregorian;

namespace {

void systemNow(std::int64_t& seconds, std::int64_t& microseconds) {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    seconds = tv.tv_sec;
    microseconds = tv.tv_usec;
}

std::atomic<clDateTime::tdNow> g_now{systemNow};

int clampInt(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

const pt::ptime kEpoch(gr::date(1970, 1, 1));

} // namespace

void clDateTime::setNowSource(tdNow source) {
    g_now.store(source ? source : systemNow);
}

clDateTime::clDateTime() : time_(std::make_unique<pt::ptime>()) {
    setLocalTime();
}

clDateTime::clDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    year = clampInt(year, 2000, 2037);
    month = clampInt(month, 1, 12);
    const int last = gr::gregorian_calendar::end_of_month_day(static_cast<unsigned short>(year),
                                                              static_cast<unsigned short>(month));
    day = clampInt(day, 1, last);
    hour = clampInt(hour, 0, 23);
    minute = clampInt(minute, 0, 59);
    second = clampInt(second, 0, 59);
    millisecond = clampInt(millisecond, 0, 999);
    time_ = std::make_unique<pt::ptime>(
        gr::date(static_cast<unsigned short>(year), static_cast<unsigned short>(month),
                 static_cast<unsigned short>(day)),
        pt::hours(hour) + pt::minutes(minute) + pt::seconds(second) + pt::microseconds(millisecond * 1000LL));
}

clDateTime::clDateTime(const clDateTime& other) : time_(std::make_unique<pt::ptime>(*other.time_)) {}

clDateTime& clDateTime::operator=(const clDateTime& other) {
    *time_ = *other.time_;
    return *this;
}

clDateTime::~clDateTime() = default;

int clDateTime::getYear() const {
    return time_->date().year();
}
int clDateTime::getMonth() const {
    return time_->date().month();
}
int clDateTime::getDay() const {
    return time_->date().day();
}
int clDateTime::getHour() const {
    return static_cast<int>(time_->time_of_day().hours());
}
int clDateTime::getMinute() const {
    return static_cast<int>(time_->time_of_day().minutes());
}
int clDateTime::getSecond() const {
    return static_cast<int>(time_->time_of_day().seconds());
}
int clDateTime::getMilliSecond() const {
    return static_cast<int>(time_->time_of_day().fractional_seconds() / 1000);
}
int clDateTime::getMicroSecond() const {
    return static_cast<int>(time_->time_of_day().fractional_seconds() % 1000);
}
int clDateTime::getWDay() const {
    return time_->date().day_of_week().as_number();
}

const char* clDateTime::getWdayStr() const {
    static const char* const kNames[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    return kNames[getWDay()];
}

clDateTime& clDateTime::setLocalTime() {
    std::int64_t sec = 0;
    std::int64_t usec = 0;
    g_now.load()(sec, usec);
    *time_ = kEpoch + pt::seconds(static_cast<long>(sec)) + pt::microseconds(usec);
    return boundYear();
}

clDateTime& clDateTime::boundYear() {
    const int y = getYear();
    if (y > 2037)
        *time_ += gr::years(2000 - y);
    else if (y < 2000)
        *time_ += gr::years(2037 - y);
    return *this;
}

clDateTime& clDateTime::addMilliSecond(int n) {
    *time_ += pt::milliseconds(n);
    return boundYear();
}

clDateTime& clDateTime::addSecond(int n) {
    *time_ += pt::seconds(n);
    return boundYear();
}

clDateTime& clDateTime::addMinute(int n, bool stay) {
    const int before = getHour();
    *time_ += pt::minutes(n);
    boundYear();
    if (stay && getHour() != before)
        *time_ += pt::hours(n < 0 ? 1 : -1);
    return *this;
}

clDateTime& clDateTime::addHour(int n, bool stay) {
    const gr::date before = time_->date();
    *time_ += pt::hours(n);
    boundYear();
    if (stay && time_->date().day() != before.day())
        *time_ += gr::days(n < 0 ? 1 : -1);
    return *this;
}

clDateTime& clDateTime::addDay(int n, bool stay) {
    const int before = getMonth();
    *time_ += gr::days(n);
    boundYear();
    if (stay && getMonth() != before)
        *time_ += gr::months(n < 0 ? 1 : -1);
    return *this;
}

clDateTime& clDateTime::addMonth(int n, bool stay) {
    const int before = getYear();
    *time_ += gr::months(n);
    boundYear();
    if (stay && getYear() != before)
        *time_ += gr::months(n < 0 ? 12 : -12);
    return *this;
}

clDateTime& clDateTime::addYear(int n) {
    *time_ += gr::years(n);
    return boundYear();
}

std::int64_t clDateTime::ticks() const {
    return (*time_ - kEpoch).total_microseconds();
}

double clDateTime::operator-(const clDateTime& other) const {
    const long days = (time_->date() - other.time_->date()).days();
    const long a = static_cast<long>(time_->time_of_day().total_seconds());
    const long b = static_cast<long>(other.time_->time_of_day().total_seconds());
    return static_cast<double>(days) * 86400.0 + static_cast<double>(a - b);
}

std::string clDateTime::toString() const {
    return PrintFormatString("%04d-%02d-%02d-%02d-%02d-%03d-%03d-%03d", getYear(), getMonth(), getDay(),
                             getHour(), getMinute(), getSecond(), getMilliSecond(), getMicroSecond());
}

std::ostream& operator<<(std::ostream& os, const clDateTime& t) {
    return os << t.ptime();
}
