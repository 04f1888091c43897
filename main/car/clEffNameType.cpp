#include "main/car/clEffNameType.h"

#include <algorithm>

#include "main/car/CarTableRows.h"
#include "main/util/text/TextConvert.h"

using nsCarTables::kCardNameChars;

namespace {

constexpr char16_t kBlank = 0x3000;

// Stand-in for the card screens' word filter: the few words no card may carry
// (full-width, matched anywhere in the five characters).
constexpr const char16_t* kUnusableWords[] = {
    u"ＦＵＣＫ", u"ＳＨＩＴ", u"ＫＩＬＬ", u"ＤＩＥ", u"ばか", u"しね",
};

bool usableWord(const std::array<char16_t, 5>& word) {
    const std::u16string text(word.begin(), word.end());
    for (const char16_t* w : kUnusableWords)
        if (text.find(w) != std::u16string::npos)
            return false;
    return true;
}

bool inSet(char16_t c) {
    return std::find(std::begin(kCardNameChars), std::end(kCardNameChars), c) != std::end(kCardNameChars);
}

std::array<char16_t, 5> firstFive(const std::wstring& text) {
    std::array<char16_t, 5> w;
    w.fill(kBlank);
    for (size_t i = 0; i < w.size() && i < text.size(); ++i)
        w[i] = static_cast<char16_t>(text[i]);
    return w;
}

} // namespace

clEffNameType::clEffNameType() {
    name_.fill(kBlank);
}

clEffNameType::clEffNameType(const wchar_t* text) {
    name_.fill(kBlank);
    for (size_t i = 0; i < name_.size() && text && text[i]; ++i)
        name_[i] = static_cast<char16_t>(text[i]);
}

clEffNameType::clEffNameType(const std::wstring& text) : name_(firstFive(text)) {}

clEffNameType::clEffNameType(const std::string& codes) {
    name_.fill(kBlank);
    for (size_t i = 0; i < name_.size() && i < codes.size(); ++i)
        name_[i] = kCardNameChars[static_cast<unsigned char>(codes[i])];
}

std::wstring clEffNameType::getStrip() const {
    std::wstring w = *this;
    while (w.size() > 1 && w.back() == kBlank)
        w.pop_back();
    while (w.size() > 1 && w.front() == kBlank)
        w.erase(w.begin());
    return w;
}

bool clEffNameType::isLocaleOnly() const {
    return std::all_of(name_.begin(), name_.end(), inSet);
}

bool clEffNameType::isValidName() const {
    return isLocaleOnly() && usableWord(name_);
}

clEffNameType::operator std::wstring() const {
    std::wstring w;
    for (char16_t c : name_)
        w += static_cast<wchar_t>(c);
    return w;
}

std::string clEffNameType::utf8() const {
    return Unicode2Utf8(std::wstring(*this));
}

int GetWchar2CardNameChar(wchar_t c) {
    const char16_t c16 = static_cast<char16_t>(c);
    for (int i = 0; i < 256; ++i)
        if (kCardNameChars[i] == c16 && static_cast<wchar_t>(c16) == c)
            return i;
    return 255;
}

wchar_t GetCardNameChar(unsigned char n) {
    return kCardNameChars[n];
}

bool HasDismissName(const std::wstring& text) {
    const std::array<char16_t, 5> word = firstFive(text);
    if (!std::all_of(word.begin(), word.end(), inSet))
        return true;
    return !usableWord(word);
}
