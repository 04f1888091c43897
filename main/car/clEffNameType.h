#pragma once
// A card holder's name: five 16-bit character codes.
#include <array>
#include <string>

class clEffNameType {
public:
    std::array<char16_t, 5> name_;

    clEffNameType();
    // The first five characters; U+3000 after the terminator.
    explicit clEffNameType(const wchar_t* text);
    // Each of the first five bytes is a card-name character code.
    explicit clEffNameType(const std::string& codes);

    // Every character is in the card-name character set (or one of four kana).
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

// Position (0-255) of c in the card-name character table, 255 when absent.
int GetWchar2CardNameChar(wchar_t c);
// The character of card-name code n.
wchar_t GetCardNameChar(unsigned char n);
