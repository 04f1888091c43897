#pragma once
// The game's one date-and-time value: UTC, microsecond resolution, kept within
// the years 2000..2037 (a year beyond either end is replaced by the other end).
#include "main/util/text/teBound.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

namespace boost::posix_time {
class ptime;
}

class clDateTime {
public:
    // The current time (setLocalTime).
    clDateTime();
    // Each component clamped: year 2000..2037, month 1..12, day 1..last day of
    // that month, hour 0..23, minute and second 0..59, millisecond 0..999.
    clDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond);
    clDateTime(const clDateTime& other);
    clDateTime& operator=(const clDateTime& other);
    ~clDateTime();

    int getYear() const;
    int getMonth() const;
    int getDay() const;
    int getHour() const;
    int getMinute() const;
    int getSecond() const;
    int getMilliSecond() const; // 0..999 within the second
    int getMicroSecond() const; // 0..999 within the millisecond
    int getWDay() const;        // 0 Sunday .. 6 Saturday
    const char* getWdayStr() const;

    // Reads the system clock (UTC, microseconds), then boundYear.
    clDateTime& setLocalTime();
    // A year after 2037 becomes 2000 and one before 2000 becomes 2037, by
    // calendar years (a last day of a month stays the last day).
    clDateTime& boundYear();

    clDateTime& addMilliSecond(int n);
    clDateTime& addSecond(int n);
    // With `stay`, a change of the next larger unit is undone by moving the
    // value back by one of that unit (no boundYear after that correction).
    clDateTime& addMinute(int n, bool stay = false);
    clDateTime& addHour(int n, bool stay = false);
    clDateTime& addDay(int n, bool stay = false);
    clDateTime& addMonth(int n, bool stay = false);
    clDateTime& addYear(int n);

    bool operator==(const clDateTime& o) const { return ticks() == o.ticks(); }
    bool operator!=(const clDateTime& o) const { return ticks() != o.ticks(); }
    bool operator<(const clDateTime& o) const { return ticks() < o.ticks(); }
    bool operator<=(const clDateTime& o) const { return ticks() <= o.ticks(); }
    bool operator>(const clDateTime& o) const { return ticks() > o.ticks(); }
    bool operator>=(const clDateTime& o) const { return ticks() >= o.ticks(); }

    // Whole days between the dates * 86400 + whole seconds of this time of day
    // - whole seconds of the other's: always a whole number of seconds.
    double operator-(const clDateTime& other) const;

    // "%04d-%02d-%02d-%02d-%02d-%03d-%03d-%03d": year, month, day, hour,
    // minute, second, millisecond, microsecond.
    std::string toString() const;

    // The stored form: year_ (less 2000), month_, day_, hour_, minute_,
    // second_ (6, 4, 5, 5, 6, 6 bits); drops the fraction of a second.
    template <class Archive> void applyDateTime(Archive& ar) {
        tdYear year(static_cast<unsigned char>(clampYear2(getYear() % 100)));
        tdMonth month(static_cast<unsigned char>(getMonth()));
        tdDay day(static_cast<unsigned char>(getDay()));
        tdHour hour(static_cast<unsigned char>(getHour()));
        tdMinute minute(static_cast<unsigned char>(getMinute()));
        tdSecond second(static_cast<unsigned char>(getSecond()));
        ar(year, "year_");
        ar(month, "month_");
        ar(day, "day_");
        ar(hour, "hour_");
        ar(minute, "minute_");
        ar(second, "second_");
        *this =
            clDateTime(2000 + year.get(), month.get(), day.get(), hour.get(), minute.get(), second.get(), 0);
    }

    using tdYear = teBound<unsigned char, 0, 37, 0, 37>;
    using tdMonth = teBound<unsigned char, 1, 12, 1, 12>;
    using tdDay = teBound<unsigned char, 1, 31, 1, 31>;
    using tdHour = teBound<unsigned char, 0, 23, 0, 23>;
    using tdMinute = teBound<unsigned char, 0, 59, 0, 59>;
    using tdSecond = teBound<unsigned char, 0, 59, 0, 59>;

    // Where the current time comes from: seconds and microseconds since 1970
    // (the system clock by default). Tests set their own; null restores it.
    using tdNow = void (*)(std::int64_t& seconds, std::int64_t& microseconds);
    static void setNowSource(tdNow source);

    const boost::posix_time::ptime& ptime() const { return *time_; }

private:
    static int clampYear2(int y) { return y < 0 ? 0 : (y > 37 ? 37 : y); }
    std::int64_t ticks() const;

    std::unique_ptr<boost::posix_time::ptime> time_;
};

// The date library's own time output.
std::ostream& operator<<(std::ostream& os, const clDateTime& t);
