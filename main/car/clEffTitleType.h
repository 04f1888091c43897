#pragma once
// A player title as a value, and the player classes ("N", "C9" ... "SSS").
#include <string>

#include "main/util/text/teBound.h"

class clEffTitleType {
public:
    teBound<unsigned short, 0, 65535, 1, 65535> title_;

    // Title 1.
    clEffTitleType() = default;
    // The low 16 bits of n.
    explicit clEffTitleType(int n) : title_(static_cast<unsigned short>(n)) {}

    int number() const { return title_.get(); }
    bool operator==(const clEffTitleType& o) const { return title_.get() == o.title_.get(); }

    // The title's text in one line: its first "/" becomes a blank; the
    // default title's text for an id without text.
    operator std::wstring() const;
    // The text before and after its first "/" (second empty without one).
    void get2(std::wstring& first, std::wstring& second) const;
};

// Text shown for a title id that has no text.
extern const wchar_t* const kDefaultTitleText;

// One row of the class table: the class's text and the counts from which a
// card's record scores it (target wins, versus stars, cleared story stages).
struct stClassRow {
    const char* text;
    int targetWins, versusStars, storyClears;
};
constexpr int kClassCount = 47;
extern const stClassRow kClassTable[kClassCount];

// The text of class cls taken as a signed 8-bit value and clamped to 0-46.
const char* GetClassStr(int cls);
