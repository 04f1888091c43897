#pragma once
#include <string>

#include "main/util/text/teBound.h"

// A player title number.
class clEffTitleType {
public:
    teBound<unsigned short, 0, 65535, 1, 65535> title_;

    clEffTitleType() = default;
    explicit clEffTitleType(int n) : title_(static_cast<unsigned short>(n)) {}

    int number() const { return title_.get(); }
    bool operator==(const clEffTitleType& o) const { return title_.get() == o.title_.get(); }

    // The title's text with its first "/" as a blank.
    operator std::wstring() const;
    // The text split at its first "/"; "~n" for a number without text.
    void get2(std::wstring& first, std::wstring& second) const;
};
