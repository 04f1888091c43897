#pragma once
// A card holder's name: five 16-bit character codes, blanks (U+3000) at the
// end of a short name. A card stores each character as its index in the
// card-name character set.
#include <array>
#include <string>

class clEffNameType {
public:
    std::array<char16_t, 5> name_;

    // Five blanks.
    clEffNameType();
    // The characters up to the terminator, at most five.
    explicit clEffNameType(const wchar_t* text);
    explicit clEffNameType(const std::wstring& text);
    // Each of the first five bytes is a card-name character code.
    explicit clEffNameType(const std::string& codes);

    // The name without its outer blanks; never empty.
    std::wstring getStrip() const;
    // Every character is in the card-name character set.
    bool isLocaleOnly() const;
    // The character test, then the filter of unusable words.
    bool isValidName() const;

    bool operator==(const clEffNameType&) const = default;
    operator std::wstring() const;

    template <class Ar> void apply(Ar& ar) {
        ar("-- " + utf8());
        for (int i = 0; i < 5; ++i)
            ar(name_[i], "name" + std::to_string(i) + "_");
    }

private:
    std::string utf8() const;
};

// Position (0-255) of c in the card-name character set, 255 when absent.
int GetWchar2CardNameChar(wchar_t c);
// The character of card-name code n.
wchar_t GetCardNameChar(unsigned char n);
// True when a name must be refused: one of its first five characters lies
// outside the set, or the filter rejects the five-character word.
bool HasDismissName(const std::wstring& text);
