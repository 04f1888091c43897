#include "main/car/clEffTitleType.h"

#include "main/title/WixTitle.h"

namespace {
constexpr const wchar_t* kDefaultTitle = L"名無し/ドライバー";
}

clEffTitleType::operator std::wstring() const {
    const wchar_t* t = WixTitle::TitleText(number());
    std::wstring text = t ? t : kDefaultTitle;
    const auto slash = text.find(L'/');
    if (slash != std::wstring::npos)
        text[slash] = L' ';
    return text;
}

void clEffTitleType::get2(std::wstring& first, std::wstring& second) const {
    const wchar_t* t = WixTitle::TitleText(number());
    if (!t) {
        first = L"~" + std::to_wstring(number());
        second.clear();
        return;
    }
    const std::wstring text = t;
    const auto slash = text.find(L'/');
    first = text.substr(0, slash);
    second = slash == std::wstring::npos ? std::wstring() : text.substr(slash + 1);
}
