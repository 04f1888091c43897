#include "main/car/clEffTitleType.h"

#include <algorithm>

#include "main/title/WixTitle.h"

const wchar_t* const kDefaultTitleText = L"Kessunの新人";

namespace {
std::wstring textOf(int id) {
    std::wstring text;
    if (!WixTitle::GetTitleString(id, text))
        text = kDefaultTitleText;
    return text;
}
} // namespace

clEffTitleType::operator std::wstring() const {
    std::wstring text = textOf(number());
    if (const auto slash = text.find(L'/'); slash != std::wstring::npos)
        text[slash] = L' ';
    return text;
}

void clEffTitleType::get2(std::wstring& first, std::wstring& second) const {
    const std::wstring text = textOf(number());
    const auto slash = text.find(L'/');
    first = text.substr(0, slash);
    second = slash == std::wstring::npos ? std::wstring() : text.substr(slash + 1);
}

const char* GetClassStr(int cls) {
    const int s8 = static_cast<signed char>(static_cast<unsigned char>(cls & 0xFF));
    return kClassTable[std::clamp(s8, 0, kClassCount - 1)].text;
}
