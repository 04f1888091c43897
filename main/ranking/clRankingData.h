#pragma once
// One entry of the time-attack ranking store: a player's run on one course
// (owner, name, title, class, car style, official-car flag, total and section
// times in milliseconds). Its text form is the ranking file: one "key = value"
// line per field with comment lines for people, then seven pad lines.
#include "main/car/clEffIdType.h"
#include "main/car/clEffNameType.h"
#include "main/car/clEffTitleType.h"
#include "main/card/clCarStyle.h"
#include "main/util/text/teBound.h"

#include <array>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

class clLuaWriter;
class clLuaReader;
class clBitsCounter;

class clRankingData {
public:
    // Milliseconds; the top value means "no time".
    using teMilliseconds = teBound<int, 0, 1048575, 0, 1048575>;
    static constexpr int kNoTime = 1048575;
    // "No time" as it reads and sorts: 1199.999 s.
    static constexpr int kNoTimeRead = 1199999;
    static constexpr int kSections = 7;
    // Bits of the packed layout: 385 for the fields, padded to whole bytes.
    static constexpr int kFieldBits = 385;
    static constexpr int kPadLines = 7;

    teBound<signed char, 0, 12, 0, 12> course_;
    clEffIdType id_{0};
    clEffNameType name_;
    clEffTitleType title_;
    teBound<signed char, 0, 46, 0, 46> class_;
    clCarStyle car_style_;
    teBound<unsigned char, 0, 1, 0, 1> official_;
    teMilliseconds time_;
    std::array<teMilliseconds, kSections> section_{};
    // Set when reading or writing the entry's text failed; writable on a constant entry.
    mutable teBound<int, 0, 1, 0, 1> read_failure_;

    static int size_;
    static int assertion_;

    clRankingData() = default;

    // Seconds, stored as whole milliseconds (truncated, clamped to 0..no time).
    void setTime(float seconds);
    float getTime() const;
    void setSection(int index, float seconds);
    void setSection(const std::vector<float>& times);
    // The seven section times in seconds (a reader, despite its name).
    std::vector<float> setSection() const;
    float getSection(int index) const;

    // The style is kept with both tuning pairs holding the pair it selects;
    // its switch and the official flag move together.
    void setCarStyle(const clCarStyle& style);
    clCarStyle getCarStyle() const;
    void setOfficial(bool on) { official_ = on ? 1 : 0; }
    bool isOfficial() const { return official_.get() != 0; }

    bool isSameOwner(const clRankingData& other) const { return id_ == other.id_; }
    bool hasReadFailure() const { return read_failure_.get() != 0; }

    // "<course>-<owner id's file name>.rank".
    std::string getFileName() const;
    // Packed size in bytes (49); announced on standard output the first time.
    int size() const;
    std::vector<char> data() const;
    static int assertion() { return 1; }

    // A time in milliseconds read as seconds ("no time" reads 1199.999 s).
    static float toSeconds(int milliseconds);
    static int fromSeconds(float seconds);

    template <class Ar> void apply(Ar& ar);

    // The text form: the value lines, then the pad lines (no closing empty line).
    friend std::ostream& operator<<(std::ostream& out, const clRankingData& entry);
    // Reads the text form as data (never runs it); a failed read sets the
    // read-failure flag.
    friend std::istream& operator>>(std::istream& in, clRankingData& entry);
};

template <> void clRankingData::apply<clLuaWriter>(clLuaWriter& ar);
template <> void clRankingData::apply<clLuaReader>(clLuaReader& ar);
template <> void clRankingData::apply<clBitsCounter>(clBitsCounter& ar);
